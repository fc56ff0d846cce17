/*
 * Shows a PromptRequest as a modal QMessageBox. kButtons pairs each of our buttons with Qt's
 * standard button. Requested buttons are added in that table's order with the effective default
 * marked, and after the run the clicked Qt button is mapped back to ours.
 */
#include "platform/QtPrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace att::platform {

namespace {

struct ButtonPair {
    Button ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonPair kButtons[] = {
    {Button::Ok, QMessageBox::Ok},       {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},     {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort}, {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},
};

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Button QtPrompt::ask(const PromptRequest& request)
{
    QMessageBox box(qtIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Computed before any button is added, so the button Enter presses is the one marked. It is
    // also the last-resort answer when the box closes without a click.
    const Button defaultButton = effectiveDefault(request);
    for (const ButtonPair& b : kButtons) {
        // Only requested buttons are added, so box.button finds only these afterwards.
        if (!request.buttons.testFlag(b.ours))
            continue;
        QPushButton* button = box.addButton(b.qt);
        if (b.ours == defaultButton)
            box.setDefaultButton(button);
    }
    box.exec();
    // clickedButton is null when no button was pressed, and the null check keeps that from
    // matching a missing button. Escape with Yes|No answers No, and with Ok alone answers Ok.
    for (const ButtonPair& b : kButtons)
        if (box.clickedButton() && box.clickedButton() == box.button(b.qt))
            return b.ours;
    // Closed without a button (Escape or the close box): the box's escape answer.
    return request.buttons.testFlag(Button::Cancel) ? Button::Cancel
           : request.buttons.testFlag(Button::No)   ? Button::No
                                                    : defaultButton;
}

}  // namespace att::platform
