#pragma once
// Small helpers shared by the windows of this folder.

#include <QFont>
#include <QIcon>
#include <QSize>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace att::shared {

// The program's own icon, or an empty one where it has none: a child window's icon
// (shown in its title bar and, maximised, in the menu bar's corner) is never the
// toolkit's logo.
QIcon programIcon();

// A size given in twips (15 to the pixel).
inline QSize twips(int width, int height) { return QSize(width / 15, height / 15); }
// `base` with font families that carry Thai letters first.
QFont thaiFont(const QFont& base);
// Centres a top-level window on the screen it is on (the primary screen at first).
void centreOnScreen(QWidget* window);
// Centres a window on its parent, or on the screen without one. A window not shown yet and
// given no size of its own (resize) first takes its layout's size.
void centreOnOwner(QWidget* window);

// The buttons "ตกลง" (cmdOK) and "ยกเลิก" (cmdCancel) of `owner`, at the right end of a
// row added to `layout`.
struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancel addOkCancelRow(QBoxLayout* layout, QWidget* owner);

}  // namespace att::shared
