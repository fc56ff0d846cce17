#pragma once
// Synthesised key presses, given by the window system's virtual key codes (32 space,
// 13 Enter, 16 Shift, 17 Ctrl, 65-90 letters, ...). Each press goes to this program's
// own focused widget through its event queue, never to other programs; with no widget
// in focus nothing happens. The low byte of a code is used.

#include <Qt>

namespace att::shared {

void SendKeyDown(qint32 virtualKey);
void SendKeyUp(qint32 virtualKey);
// SendKeyDown, then SendKeyUp.
void TapKey(qint32 virtualKey);
void ShiftKeyDown();
void ShiftKeyUp();
void CtrlKeyDown();
void CtrlKeyUp();

// The key of a virtual key code; Qt::Key_unknown for codes without one.
Qt::Key keyFromVirtualKey(qint32 virtualKey);

}  // namespace att::shared
