/*
 * Makes temporary file names and loads pictures stored as bytes plus a byte count taken from a
 * database row.
 */
#include "shared/app/ModPicture.h"

#include <QDir>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryFile>

namespace att::shared {

QString NewTempFileName()
{
    // QTemporaryFile replaces the XXXXXX with characters that make the name unique.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("perXXXXXX")));
    // The file outlives this object, so the caller has to remove it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

bool LoadPictureFromBytes(const QByteArray& bytes, qint64 size, QImage& picture)
{
    picture = QImage();
    // A count of 0, or one that differs from the bytes actually read (a cut-off value), fails
    // before any decoding.
    if (size <= 0 || size != bytes.size())
        return false;
    return picture.loadFromData(bytes) && !picture.isNull();
}

bool LoadPictureFromField(const QSqlRecord& record, const QString& binaryField, const QString& sizeField,
                          QImage& picture)
{
    picture = QImage();
    if (!record.contains(binaryField) || !record.contains(sizeField))
        return false;
    bool ok = false;
    // A count that is not a number also fails.
    const qint64 size = record.value(sizeField).toLongLong(&ok);
    if (!ok)
        return false;
    return LoadPictureFromBytes(record.value(binaryField).toByteArray(), size, picture);
}

}  // namespace att::shared
