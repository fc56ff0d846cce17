#pragma once
// The windows' save wait notice (shared::QtSaveWaitNotice) as a test sees it: it shows the
// wait as the programs do, and keeps what the program showed the moment the wait began
// (the wait cursor, and the text in the label at a window's foot or in a status bar) and
// once it ended. For tests that link the windows' library.

#include "shared/ui/QtSaveWaitNotice.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QString>

namespace att::test {

class ShownSaveWait : public db::SaveWaitNotice {
public:
    void waitBegins(int upToSeconds) override
    {
        shown_.waitBegins(upToSeconds);
        whileWaiting = look();
    }
    void stillWaiting() override { shown_.stillWaiting(); }
    void waitEnded() override
    {
        shown_.waitEnded();
        afterTheWait = look();
    }
    // "cursor: wait | shown: <text>" ("none", "nothing" when there is none).
    static QString look()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        QString text;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (const QLabel* label : top->findChildren<QLabel*>(QStringLiteral("lblSaveWait")))
                if (label->isVisible())
                    text = label->text();
            for (const QStatusBar* bar : top->findChildren<QStatusBar*>())
                if (bar->isVisible() && bar->currentMessage().startsWith(QStringLiteral("กำลังรอ")))
                    text = bar->currentMessage();
        }
        return QStringLiteral("cursor: %1 | shown: %2")
            .arg(!cursor ? QStringLiteral("none")
                         : cursor->shape() == Qt::WaitCursor ? QStringLiteral("wait") : QStringLiteral("another"),
                 text.isEmpty() ? QStringLiteral("nothing") : text);
    }
    // What the program shows while it waits at most `seconds`.
    static QString waiting(int seconds)
    {
        return QStringLiteral("cursor: wait | shown: ") + shared::QtSaveWaitNotice::waitingText(seconds);
    }

    QString whileWaiting = QStringLiteral("not told"), afterTheWait = QStringLiteral("not told");

private:
    shared::QtSaveWaitNotice shown_;
};

}  // namespace att::test
