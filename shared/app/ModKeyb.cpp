/*
 * Turns virtual key codes into Qt key events and posts them to whatever object of this program has
 * focus. Each call goes through send, which maps the code with keyFromVirtualKey and keeps Shift
 * and Ctrl in heldModifiers between calls. textOf then derives the event's text from the key and
 * those modifiers. So ShiftKeyDown, TapKey(0x41), ShiftKeyUp posts an "A", while TapKey(0x41)
 * alone posts an "a"; a modifier stays held until its matching up call.
 */
#include "shared/app/ModKeyb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace att::shared {

namespace {

// Shift and Ctrl held down by earlier calls; later presses carry them.
Qt::KeyboardModifiers heldModifiers;

QString textOf(Qt::Key key, Qt::KeyboardModifiers mods)
{
    // Any Ctrl combination carries no text.
    if (mods & Qt::ControlModifier)
        return {};
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    if (key == Qt::Key_Tab)
        return QStringLiteral("\t");
    // Qt::Key_0 to Key_9 and Key_A to Key_Z have the values of the characters '0'-'9' and 'A'-'Z',
    // so the key itself is the character.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(char16_t(key)));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c{char16_t(key)};
        // Key_A is upper case, so a letter is lowered unless Shift is held.
        return QString(mods & Qt::ShiftModifier ? c : c.toLower());
    }
    return {};
}

void send(QEvent::Type type, qint32 virtualKey)
{
    const Qt::Key key = keyFromVirtualKey(virtualKey);
    // A modifier is added before the snapshot and removed after it, so both the Shift press and
    // its release carry ShiftModifier.
    if (type == QEvent::KeyPress) {
        if (key == Qt::Key_Shift)
            heldModifiers |= Qt::ShiftModifier;
        else if (key == Qt::Key_Control)
            heldModifiers |= Qt::ControlModifier;
    }
    const Qt::KeyboardModifiers mods = heldModifiers;
    if (type == QEvent::KeyRelease) {
        if (key == Qt::Key_Shift)
            heldModifiers &= ~Qt::ShiftModifier;
        else if (key == Qt::Key_Control)
            heldModifiers &= ~Qt::ControlModifier;
    }
    // The modifier state above is updated even when the event is then dropped for lack of a focus
    // object or a known key.
    QObject* target = QGuiApplication::focusObject();
    if (!target || key == Qt::Key_unknown)
        return;
    // postEvent takes ownership of the heap event and delivers it later from the event queue, in
    // posting order.
    QCoreApplication::postEvent(target, new QKeyEvent(type, key, mods, textOf(key, mods)));
}

}  // namespace

Qt::Key keyFromVirtualKey(qint32 virtualKey)
{
    // Only the low byte counts: 0x141 becomes 0x41, which maps to Key_A.
    const int vk = virtualKey & 0xFF;
    if (vk >= 0x30 && vk <= 0x39)
        return Qt::Key(Qt::Key_0 + (vk - 0x30));
    if (vk >= 0x41 && vk <= 0x5A)
        return Qt::Key(Qt::Key_A + (vk - 0x41));
    // 0x70 to 0x87 covers 24 codes, F1 to F24; for example 0x72 maps to F3.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key(Qt::Key_F1 + (vk - 0x70));
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x10: return Qt::Key_Shift;
    case 0x11: return Qt::Key_Control;
    case 0x12: return Qt::Key_Alt;
    case 0x13: return Qt::Key_Pause;
    case 0x14: return Qt::Key_CapsLock;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
    }
}

void SendKeyDown(qint32 virtualKey) { send(QEvent::KeyPress, virtualKey); }
void SendKeyUp(qint32 virtualKey) { send(QEvent::KeyRelease, virtualKey); }

void TapKey(qint32 virtualKey)
{
    SendKeyDown(virtualKey);
    SendKeyUp(virtualKey);
}

// 0x10 and 0x11 are the codes that keyFromVirtualKey maps to Shift and Control.
void ShiftKeyDown() { SendKeyDown(0x10); }
void ShiftKeyUp() { SendKeyUp(0x10); }
void CtrlKeyDown() { SendKeyDown(0x11); }
void CtrlKeyUp() { SendKeyUp(0x11); }

}  // namespace att::shared
