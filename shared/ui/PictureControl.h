#pragma once
// Showing a picture kept in a database field in a picture control.

#include <QString>

class QLabel;
class QSqlRecord;

namespace att::shared {

// Loads the picture of the current row (see ModPicture.h) into `control`; when it does
// not load, the control is emptied. True when the picture is shown.
bool LoadPictureFromField(const QSqlRecord& record, const QString& binaryField, const QString& sizeField,
                          QLabel* control);

}  // namespace att::shared
