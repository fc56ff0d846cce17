#pragma once
// A window whose work runs on a server connection: the user's next action (a click or a
// key anywhere in the program) makes sure at that action's first database step that the
// connection is there, and opens it again in place when it was lost (a server restarted
// meanwhile), so that whatever the window holds (unsaved edits of a grid or a form) is
// saved by the same connection objects. A label of the window's status bar tells the
// state of the connection as soon as it changes: lost or not answering, opened again, or
// still not answering (the action's own message gives the reason). It stays empty while
// nothing happened to the connection.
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
    // A step met a lost connection; the next action opens it again.
    static QString lostText();
    // A step gave up waiting for the server's answer; the next action opens it again.
    static QString noAnswerText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& conn_;
    QLabel* label_ = nullptr;
};

}  // namespace att::shared
