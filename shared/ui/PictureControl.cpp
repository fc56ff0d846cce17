/*
 * Shows a database field's picture in a label: the QImage overload does the loading, and this one
 * sets the pixmap, or clears the label when loading fails.
 */
#include "shared/ui/PictureControl.h"

#include "shared/app/ModPicture.h"

#include <QLabel>
#include <QPixmap>

namespace att::shared {

bool LoadPictureFromField(const QSqlRecord& record, const QString& binaryField, const QString& sizeField,
                          QLabel* control)
{
    QImage image;
    const bool ok = LoadPictureFromField(record, binaryField, sizeField, image);
    if (ok)
        control->setPixmap(QPixmap::fromImage(image));
    else
        control->clear();
    return ok;
}

}  // namespace att::shared
