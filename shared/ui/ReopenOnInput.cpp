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
    conn_.setReopenNotice([this](bool reopened, const QString& reason) {
        label_->setText(reopened ? reopenedText() : stillLostText());
        label_->setToolTip(reason);
    });
    QCoreApplication::instance()->installEventFilter(this);
}

ReopenOnInput::~ReopenOnInput()
{
    conn_.setReopenNotice({});
}

QString ReopenOnInput::reopenedText()
{
    return QStringLiteral("เชื่อมต่อฐานข้อมูลใหม่แล้ว");
}

QString ReopenOnInput::stillLostText()
{
    return QStringLiteral("เซิร์ฟเวอร์ฐานข้อมูลยังไม่ตอบ จะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป");
}

bool ReopenOnInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        conn_.reopenAtNextStep();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace att::shared
