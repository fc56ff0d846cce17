#pragma once
// Lists of small pictures drawn by index or by text key: cVBALImageList holds pictures
// of its own, cVBALSysImageList the desktop's icons of file types.
//
// Positions given as numbers count from 1; ItemIndex gives the position from 0. A bad
// position or key throws ImageListError 9; a key given to a second picture throws 457.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class QPainter;

namespace att::shared {

class ImageListError : public std::runtime_error {
public:
    ImageListError(int number, const QString& source, const QString& text);
    int number() const { return number_; }
    const QString& source() const { return source_; }  // "<program>.<class>"

private:
    int number_;
    QString source_;
};

inline constexpr int kErrBadIndex = 9;
inline constexpr int kErrKeyInUse = 457;

enum class ImageType { Bitmap, Icon, Cursor };

// How a picture is drawn (DrawImage).
struct DrawStyle {
    bool selected = false;  // blended half and half with the highlight colour
    bool cut = false;       // blended with `cutColour` (the window colour when invalid)
    bool disabled = false;  // in grey
    QColor cutColour;
};

// The display's bits per pixel (32 without a screen).
int SystemColourDepth();

// The icon size of a list, in pixels; 16 by 16 when created. It takes effect at the
// next Create.
class IconSized {
public:
    int IconSizeX() const { return sizeX_; }
    int IconSizeY() const { return sizeY_; }
    void setIconSizeX(int px) { sizeX_ = px; }
    void setIconSizeY(int px) { sizeY_ = px; }

protected:
    int sizeX_ = 16;
    int sizeY_ = 16;
};

class cVBALImageList : public IconSized {
public:
    // Empties the list and makes it ready for pictures of the icon size; false when the
    // size is not positive.
    bool Create();
    // Drops the list and every key.
    void Destroy();
    // Create again.
    void Clear() { Create(); }
    bool created() const { return created_; }

    int ImageCount() const { return int(images_.size()); }
    bool KeyExists(const QString& key) const;
    // The position from 0 of the picture given by a number from 1 or by its key.
    int ItemIndex(const QVariant& key) const;
    QString ItemKey(int position) const;
    void setItemKey(int position, const QString& key);

    // Adds a picture, scaled to the icon size. A bitmap is masked: its pixels of
    // `backColour` (invalid: the colour of its top-left pixel) become transparent. With
    // `keyAfter`, the picture moves to just after the picture of that key. False when
    // the list is not created, the picture is null or the key is in use.
    bool AddFromImage(const QImage& image, ImageType type, const QString& key = {},
                      const QColor& backColour = {}, const QVariant& keyAfter = {});
    bool AddFromFile(const QString& fileName, ImageType type, const QString& key = {},
                     const QColor& backColour = {}, const QVariant& keyAfter = {});
    // Copies one icon-sized square at (left, top) of `source` onto a square of
    // `backColour` (invalid: the source's top-left pixel) and adds it; its position from
    // 1, or 0 when nothing was added.
    int AddFromPictureBox(const QImage& source, const QString& key, int left, int top,
                          const QColor& backColour = {});
    // Removes the picture; the later ones move down by one.
    void RemoveImage(const QVariant& key);
    // Copies the source picture onto the target, or swaps the two, and swaps their keys;
    // nothing when either is not found.
    void SwapOrCopyImage(const QVariant& sourceKey, const QVariant& targetKey, bool swap);

    // Draws the picture with its top-left corner at (x, y), from `other` when given.
    void DrawImage(const QVariant& key, QPainter& painter, int x, int y, const DrawStyle& style = {},
                   const cVBALImageList* other = nullptr) const;
    QImage ItemPicture(const QVariant& key) const;
    // A null icon when the key is not found.
    QIcon ItemCopyOfIcon(const QVariant& key) const;
    // The pictures from `firstKey` to `lastKey` side by side on `backColour`.
    QImage ImagePictureStrip(const QVariant& firstKey, const QVariant& lastKey, const QColor& backColour) const;

private:
    int find(const QVariant& key) const;  // -1 when not found
    int indexOrThrow(const QVariant& key) const;

    bool created_ = false;
    QList<QImage> images_;
    QStringList keys_;
};

class cVBALSysImageList : public IconSized {
public:

    // Small icons when IconSizeX is below 32, large ones otherwise.
    bool Create();
    void Destroy();
    void Clear() { Create(); }

    // A number is returned as it is; a text names a file or an extension ("a.txt",
    // ".txt", "txt") and gives the position of its file type, 0 for an unknown type.
    // With `forceLoad` the file's content decides the type, else its name alone.
    int ItemIndex(const QVariant& key, bool forceLoad = false);
    QImage ItemPicture(const QVariant& key);
    QIcon ItemCopyOfIcon(const QVariant& key);
    void DrawImage(const QVariant& key, QPainter& painter, int x, int y, const DrawStyle& style = {});
    QImage ImagePictureStrip(const QVariantList& keys, const QColor& backColour, bool forceLoad = false);

private:
    int size() const { return sizeX_ < 32 ? 16 : 32; }

    QStringList types_{QStringLiteral("application/octet-stream")};  // position -> MIME type
};

// Draws `image` at (x, y) in `style`.
void drawStyled(QPainter& painter, int x, int y, const QImage& image, const DrawStyle& style);

}  // namespace att::shared
