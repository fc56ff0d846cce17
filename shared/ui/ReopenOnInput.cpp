#include "shared/ui/ReopenOnInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>

namespace att::shared {

ReopenOnInput::ReopenOnInput(db::Connection& conn, QStatusBar* bar) : QObject(bar), conn_(conn)
{
    label_ = new QLabel(bar);
    label_->setObjectName(QStringLiteral("lblConnection"));
    bar->addPermanentWidget(label_);
    conn_.setNotice([this](db::Connection::Event event, const QString& reason) {
        using Event = db::Connection::Event;
        switch (event) {
        case Event::Reopened: label_->setText(reopenedText()); break;
        case Event::NotReopened: label_->setText(stillLostText()); break;
        case Event::Lost: label_->setText(lostText()); break;
        case Event::NoAnswer: label_->setText(noAnswerText()); break;
        }
        label_->setToolTip(reason);
    });
    QCoreApplication::instance()->installEventFilter(this);
}

ReopenOnInput::~ReopenOnInput()
{
    conn_.setNotice({});
}

QString ReopenOnInput::reopenedText()
{
    return QStringLiteral("เชื่อมต่อฐานข้อมูลใหม่แล้ว");
}

QString ReopenOnInput::stillLostText()
{
    return QStringLiteral("เซิร์ฟเวอร์ฐานข้อมูลยังไม่ตอบ จะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป");
}

QString ReopenOnInput::lostText()
{
    return QStringLiteral("การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป จะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป");
}

QString ReopenOnInput::noAnswerText()
{
    return QStringLiteral("เซิร์ฟเวอร์ฐานข้อมูลไม่ตอบภายในเวลาที่กำหนด จะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป");
}

bool ReopenOnInput::eventFilter(QObject* watched, QEvent* event)
{
    // Only what the user does begins an action: a press of a mouse button or a key that
    // came from the window system, not one the program sends itself, nor a move, a
    // release, a paint or a timer.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        if (event->spontaneous())
            conn_.reopenAtNextStep();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace att::shared
