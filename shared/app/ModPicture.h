#pragma once
// Pictures kept in database fields: the bytes of a picture file in a binary column and
// their count in a second column (tbl_Userimage: USR_Image, Image_Size).

#include <QImage>
#include <QString>

class QSqlRecord;

namespace att::shared {

// The full path of a new, empty file in the temporary folder whose name begins with
// "per"; only the current user may read it. Empty text when no file can be made.
QString NewTempFileName();

// Loads the picture of the current row from memory: the bytes of `binaryField`, of
// which `sizeField` gives the count. True with the picture in `picture` when it worked;
// false (and a null picture) when a column is missing, the count does not match the
// bytes, or the bytes are no picture.
bool LoadPictureFromField(const QSqlRecord& record, const QString& binaryField, const QString& sizeField,
                          QImage& picture);

// The same from bytes and a count as read from the two columns.
bool LoadPictureFromBytes(const QByteArray& bytes, qint64 size, QImage& picture);

}  // namespace att::shared
