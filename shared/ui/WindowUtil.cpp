/*
 * Small helpers for the windows: the program's icon, a font with Thai families first, centring a
 * window, and an OK/Cancel row.
 */
#include "shared/ui/WindowUtil.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace att::shared {

QIcon programIcon()
{
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) {
        // A transparent 16×16 pixmap gives a non-null icon, so the window does not take the
        // toolkit's default one.
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        icon = QIcon(none);
    }
    return icon;
}

QFont thaiFont(const QFont& base)
{
    QFont f = base;
    // Families are tried in this order. The base's own family comes last as the fallback.
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Loma"), QStringLiteral("Garuda"),
                   QStringLiteral("Norasi"), base.family()});
    return f;
}

namespace {

// A window not shown yet and given no size of its own takes its layout's size first, so
// that its centre, not its corner, lands on the centre point.
void sizeBeforeShown(QWidget* window)
{
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
}

}  // namespace

void centreOnScreen(QWidget* window)
{
    sizeBeforeShown(window);
    // Without any screen the window is left where it is. availableGeometry leaves out the task
    // bar.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Frame geometry includes the title bar, so the whole window is centred, not just its inside.
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

void centreOnOwner(QWidget* window)
{
    // The owner is the parent's top-level window, not the parent widget itself.
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner) {
        centreOnScreen(window);
        return;
    }
    sizeBeforeShown(window);
    QRect r = window->frameGeometry();
    r.moveCenter(owner->frameGeometry().center());
    window->move(r.topLeft());
}

OkCancel addOkCancelRow(QBoxLayout* layout, QWidget* owner)
{
    // Both buttons belong to `owner`. Nothing is connected here; the caller wires their clicks.
    auto* ok = new QPushButton(QStringLiteral("ตกลง"), owner);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("ยกเลิก"), owner);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    return {ok, cancel};
}

}  // namespace att::shared
