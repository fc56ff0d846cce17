#pragma once
// A window whose work runs on a server connection: once the connection to the server was
// lost, the user's next action (a click or a key anywhere in the program) opens it again
// at that action's first database step, in place, so that whatever the window holds
// (unsaved edits of a grid or a form) is saved by the same connection objects. A label of
// the window's status bar says that the connection was opened again, or that the server
// still does not answer (the action's own message gives the reason).
//
// Nothing is opened again in the middle of work: see db::Connection::reopenAtNextStep.

#include "shared/db/Database.h"

#include <QObject>

class QLabel;
class QStatusBar;

namespace att::shared {

class ReopenOnInput : public QObject {
    Q_OBJECT
public:
    // Watches the program's input for `conn`; adds the label lblConnection to `bar`.
    ReopenOnInput(db::Connection& conn, QStatusBar* bar);
    ~ReopenOnInput() override;

    // "เชื่อมต่อฐานข้อมูลใหม่แล้ว"
    static QString reopenedText();
    // The server still does not answer; the next action tries again.
    static QString stillLostText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& conn_;
    QLabel* label_ = nullptr;
};

}  // namespace att::shared
