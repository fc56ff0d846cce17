/*
 * Implements the two picture lists and the drawing they share. cVBALImageList keeps its pictures
 * in images_ and their keys in keys_, two parallel lists indexed alike, with an empty key for an
 * unkeyed picture; find maps a position from 1 or a key text to an index from 0. cVBALSysImageList
 * keeps only MIME type names in types_, treats a number as a position in that list, and renders
 * each type's theme icon on demand. Both lists draw through drawStyled and build strips through
 * strip.
 */
#include "shared/app/ImageList.h"

#include "platform/OpenFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPalette>
#include <QPainter>
#include <QScreen>

namespace att::shared {

ImageListError::ImageListError(int number, const QString& source, const QString& text)
    : std::runtime_error(text.toStdString()), number_(number), source_(source)
{
}

namespace {

QString sourceOf(const char* className)
{
    return QCoreApplication::applicationName() + QLatin1Char('.') + QLatin1String(className);
}

[[noreturn]] void raise(int number, const char* className)
{
    // The message follows the number: 457 gets the key-in-use text and every other number gets the
    // out-of-range text.
    throw ImageListError(number, sourceOf(className),
                         number == kErrKeyInUse ? QStringLiteral("This key is already associated with an element")
                                                : QStringLiteral("Subscript out of range"));
}

// Only these numeric variant types count as positions; a string such as "3" is looked up as a key.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double: return true;
    default: return false;
    }
}

QImage masked(const QImage& image, ImageType type, const QColor& backColour, QSize size)
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (type == ImageType::Bitmap && !img.isNull()) {
        // The mask colour is forced opaque, and each pixel is compared with its alpha forced the
        // same way, so only RGB decides a match. Matching pixels become fully transparent.
        const QRgb mask = (backColour.isValid() ? backColour.rgb() : img.pixel(0, 0)) | 0xFF000000;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] | 0xFF000000) == mask)
                    line[x] = 0;
        }
    }
    // Masking runs before scaling, so the comparison sees the original pixels rather than colours
    // smoothed toward their neighbours.
    if (img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

QImage blended(const QImage& image, const QColor& colour, qreal opacity)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceAtop paints the colour only where the picture already has alpha, so transparent areas
    // stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setOpacity(opacity);
    p.fillRect(out.rect(), colour);
    return out;
}

QImage greyed(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int g = qGray(line[x]);
            // Each pixel becomes its grey value with half its alpha, which draws the picture
            // faded.
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return out;
}

QImage strip(const QList<QImage>& images, QSize cell, const QColor& backColour)
{
    // One cell per picture, side by side: three 16-by-16 pictures give a 48-by-16 image. Each
    // picture is drawn at its own size from its cell's left edge.
    QImage out(cell.width() * int(images.size()), cell.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(backColour.isValid() ? backColour : QColor(Qt::transparent));
    QPainter p(&out);
    for (int i = 0; i < images.size(); ++i)
        p.drawImage(i * cell.width(), 0, images[i]);
    return out;
}

}  // namespace

int SystemColourDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

void drawStyled(QPainter& painter, int x, int y, const QImage& image, const DrawStyle& style)
{
    QImage img = image;
    // Only one effect applies, checked in the order disabled, cut, selected.
    if (style.disabled)
        img = greyed(img);
    else if (style.cut)
        img = blended(img, style.cutColour.isValid() ? style.cutColour : QGuiApplication::palette().color(QPalette::Base),
                      0.25);
    else if (style.selected)
        img = blended(img, QGuiApplication::palette().color(QPalette::Highlight), 0.5);
    painter.drawImage(x, y, img);
}

// ------------------------------------------------------------------ cVBALImageList

bool cVBALImageList::Create()
{
    Destroy();
    if (sizeX_ <= 0 || sizeY_ <= 0)
        return false;
    created_ = true;
    return true;
}

void cVBALImageList::Destroy()
{
    // Clearing both lists together keeps images_ and keys_ the same length.
    images_.clear();
    keys_.clear();
    created_ = false;
}

int cVBALImageList::find(const QVariant& key) const
{
    if (isNumber(key)) {
        const int position = key.toInt();
        // Numeric positions count from 1: 1 gives index 0 and the count gives the last index. 0,
        // or anything beyond the count, gives -1.
        return position >= 1 && position <= images_.size() ? position - 1 : -1;
    }
    const QString text = key.toString();
    // Unkeyed pictures store an empty key, so an empty text must not match them.
    if (text.isEmpty())
        return -1;
    return int(keys_.indexOf(text));
}

int cVBALImageList::indexOrThrow(const QVariant& key) const
{
    const int i = find(key);
    if (i < 0)
        raise(kErrBadIndex, "cVBALImageList");
    return i;
}

bool cVBALImageList::KeyExists(const QString& key) const
{
    return !key.isEmpty() && keys_.contains(key);
}

int cVBALImageList::ItemIndex(const QVariant& key) const
{
    return indexOrThrow(key);
}

QString cVBALImageList::ItemKey(int position) const
{
    if (position < 1 || position > images_.size())
        raise(kErrBadIndex, "cVBALImageList");
    return keys_[position - 1];
}

void cVBALImageList::setItemKey(int position, const QString& key)
{
    if (position < 1 || position > images_.size())
        raise(kErrBadIndex, "cVBALImageList");
    // An empty key never conflicts, and giving a picture the key it already has is allowed.
    const qsizetype used = key.isEmpty() ? -1 : keys_.indexOf(key);
    if (used >= 0 && used != position - 1)
        raise(kErrKeyInUse, "cVBALImageList");
    keys_[position - 1] = key;
}

bool cVBALImageList::AddFromImage(const QImage& image, ImageType type, const QString& key, const QColor& backColour,
                                  const QVariant& keyAfter)
{
    if (!created_ || image.isNull())
        return false;
    if (KeyExists(key))
        raise(kErrKeyInUse, "cVBALImageList");
    const QImage img = masked(image, type, backColour, QSize(sizeX_, sizeY_));
    // A keyAfter that is not found appends the picture at the end.
    const int after = keyAfter.isValid() ? find(keyAfter) : -1;
    const qsizetype at = after >= 0 ? after + 1 : images_.size();
    // Both lists are inserted at the same index, which keeps each key beside its picture.
    images_.insert(at, img);
    keys_.insert(at, key);
    return true;
}

bool cVBALImageList::AddFromFile(const QString& fileName, ImageType type, const QString& key,
                                 const QColor& backColour, const QVariant& keyAfter)
{
    const QImage image(fileName);
    return AddFromImage(image, type, key, backColour, keyAfter);
}

int cVBALImageList::AddFromPictureBox(const QImage& source, const QString& key, int left, int top,
                                      const QColor& backColour)
{
    if (!created_ || source.isNull())
        return 0;
    const QColor back = backColour.isValid() ? backColour : QColor(source.pixel(0, 0));
    QImage square(sizeX_, sizeY_, QImage::Format_ARGB32);
    square.fill(back);
    {
        QPainter p(&square);
        // The source rectangle is icon-sized at (left, top). Parts outside the source keep the
        // back colour, which the bitmap masking in AddFromImage then turns transparent.
        p.drawImage(QPoint(0, 0), source, QRect(left, top, sizeX_, sizeY_));
    }
    if (!AddFromImage(square, ImageType::Bitmap, key, back))
        return 0;
    // No keyAfter is passed, so the picture was appended and the new count is its position from 1.
    return int(images_.size());
}

void cVBALImageList::RemoveImage(const QVariant& key)
{
    const int i = indexOrThrow(key);
    images_.removeAt(i);
    keys_.removeAt(i);
}

void cVBALImageList::SwapOrCopyImage(const QVariant& sourceKey, const QVariant& targetKey, bool swap)
{
    const int s = find(sourceKey);
    const int t = find(targetKey);
    if (s < 0 || t < 0)
        return;
    if (swap)
        images_.swapItemsAt(s, t);
    else
        images_[t] = images_[s];
    // Keys swap in both modes; after a copy, both positions hold the same picture.
    keys_.swapItemsAt(s, t);
}

void cVBALImageList::DrawImage(const QVariant& key, QPainter& painter, int x, int y, const DrawStyle& style,
                               const cVBALImageList* other) const
{
    // With `other`, both the key lookup and the picture come from that list.
    const cVBALImageList& list = other ? *other : *this;
    drawStyled(painter, x, y, list.images_[list.indexOrThrow(key)], style);
}

QImage cVBALImageList::ItemPicture(const QVariant& key) const
{
    return images_[indexOrThrow(key)];
}

QIcon cVBALImageList::ItemCopyOfIcon(const QVariant& key) const
{
    const int i = find(key);
    return i < 0 ? QIcon() : QIcon(QPixmap::fromImage(images_[i]));
}

QImage cVBALImageList::ImagePictureStrip(const QVariant& firstKey, const QVariant& lastKey,
                                         const QColor& backColour) const
{
    const int first = indexOrThrow(firstKey);
    const int last = indexOrThrow(lastKey);
    // Keys given in reverse order produce a null image.
    if (last < first)
        return {};
    return strip(images_.mid(first, last - first + 1), QSize(sizeX_, sizeY_), backColour);
}

// ------------------------------------------------------------------ cVBALSysImageList

bool cVBALSysImageList::Create()
{
    // Position 0 holds the generic binary type, which is where unknown types map. Create forgets
    // every type added before it.
    types_ = QStringList{QStringLiteral("application/octet-stream")};
    return sizeX_ > 0 && sizeY_ > 0;
}

void cVBALSysImageList::Destroy()
{
    types_ = QStringList{QStringLiteral("application/octet-stream")};
}

int cVBALSysImageList::ItemIndex(const QVariant& key, bool forceLoad)
{
    // A number is returned without a range check; ItemCopyOfIcon checks it against types_.
    if (isNumber(key))
        return key.toInt();
    QString name = key.toString();
    if (name.isEmpty())
        return 0;
    // Bare extensions get a file name: "txt" and ".txt" both become "file.txt".
    if (!name.contains(QLatin1Char('.')))
        name.prepend(QLatin1String("file."));
    else if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1String("file"));
    static const QMimeDatabase mimes;
    QMimeType type;
    // The content is read only from a file this program does not hold open: opening and
    // closing its database here would release the database's locks.
    if (forceLoad && QFileInfo(name).isFile() && !platform::isOpenInThisProcess(name))
        type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchContent);
    // Content matching is tried first. When it is not used, or finds only the default type, the
    // name's extension decides.
    if (!type.isValid() || type.isDefault())
        type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return 0;
    // Each new type is appended once, so a type keeps its position until Create or Destroy resets
    // the list.
    qsizetype at = types_.indexOf(type.name());
    if (at < 0) {
        types_ << type.name();
        at = types_.size() - 1;
    }
    return int(at);
}

QIcon cVBALSysImageList::ItemCopyOfIcon(const QVariant& key)
{
    const int i = ItemIndex(key);
    if (i < 0 || i >= types_.size())
        raise(kErrBadIndex, "cVBALSysImageList");
    const QMimeType type = QMimeDatabase().mimeTypeForName(types_[i]);
    // Uses the type's own theme icon, else its generic icon, else the plain text icon.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

QImage cVBALSysImageList::ItemPicture(const QVariant& key)
{
    const QIcon icon = ItemCopyOfIcon(key);
    // size() is 16 when IconSizeX is below 32 and 32 otherwise, whatever IconSizeY says.
    QImage image(size(), size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter p(&image);
        icon.paint(&p, image.rect());
    }
    return image;
}

void cVBALSysImageList::DrawImage(const QVariant& key, QPainter& painter, int x, int y, const DrawStyle& style)
{
    drawStyled(painter, x, y, ItemPicture(key), style);
}

QImage cVBALSysImageList::ImagePictureStrip(const QVariantList& keys, const QColor& backColour, bool forceLoad)
{
    QList<QImage> images;
    for (const QVariant& k : keys)
        images << ItemPicture(ItemIndex(k, forceLoad));
    return strip(images, QSize(size(), size()), backColour);
}

}  // namespace att::shared
