#include "shared/ui/WindowUtil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace att::shared {

QFont thaiFont(const QFont& base)
{
    QFont f = base;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Loma"), QStringLiteral("Garuda"),
                   QStringLiteral("Norasi"), base.family()});
    return f;
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

void centreOnOwner(QWidget* window)
{
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner) {
        centreOnScreen(window);
        return;
    }
    QRect r = window->frameGeometry();
    r.moveCenter(owner->frameGeometry().center());
    window->move(r.topLeft());
}

}  // namespace att::shared
