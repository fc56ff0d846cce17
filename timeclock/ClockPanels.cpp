#include "timeclock/ClockPanels.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace att::timeclock {

QLabel* makeLabel(QWidget* parent, const char* name, int pointSize)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(pointSize);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

MessageLine::MessageLine(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("picStatus"));
    setStyleSheet(QStringLiteral("#picStatus { background: rgba(0, 0, 0, 150); }"));
    msgDisplay_ = makeLabel(this, "msgDisplay", 20);
    msgDisplay_->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(msgDisplay_);
}

void MessageLine::show(const QString& text, const QColor& colour)
{
    msgDisplay_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    msgDisplay_->setText(text);
    msgDisplay_->repaint();
}

QString MessageLine::text() const
{
    return msgDisplay_->text();
}

UserPanel::UserPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("picUserInfo"));
    setStyleSheet(QStringLiteral("#picUserInfo { background: rgba(0, 0, 0, 150); }"));
    imgUser = new QLabel(this);
    imgUser->setObjectName(QStringLiteral("imgUser"));
    imgUser->setFixedSize(150, 200);
    imgUser->setScaledContents(true);
    lbUserID = makeLabel(this, "lbUserID", 14);
    lbUserID->setAlignment(Qt::AlignCenter);
    lbName = makeLabel(this, "lbName", 24);
    lbPosName = makeLabel(this, "lbPosName", 16);
    lbDepName = makeLabel(this, "lbDepName", 16);
    lbStat = makeLabel(this, "lbStat", 20);
    auto* grid = new QGridLayout(this);
    grid->addWidget(imgUser, 0, 0, 4, 1);
    grid->addWidget(lbUserID, 4, 0);
    grid->addWidget(lbName, 0, 1);
    grid->addWidget(lbPosName, 1, 1);
    grid->addWidget(lbDepName, 2, 1);
    grid->addWidget(lbStat, 3, 1);
    grid->setColumnStretch(1, 1);
}

void UserPanel::fill(const Shown& s, const QColor& statusColour)
{
    lbUserID->setText(s.humanId);
    lbName->setText(s.name);
    lbPosName->setText(s.position);
    lbDepName->setText(s.department);
    lbStat->setStyleSheet(QStringLiteral("color: %1;").arg(statusColour.name()));
    lbStat->setText(s.status);
}

void UserPanel::clear()
{
    for (QLabel* l : {lbUserID, lbName, lbPosName, lbDepName, lbStat})
        l->clear();
}

void UserPanel::setPhoto(const QImage& photo)
{
    if (photo.isNull())
        imgUser->clear();
    else
        imgUser->setPixmap(QPixmap::fromImage(photo));
}

KeypadPanel::KeypadPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("lbKeyPad"));
    setStyleSheet(QStringLiteral("#lbKeyPad { background: rgba(0, 0, 0, 120); }"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    QFont f = txtUserID->font();
    f.setPointSize(18);
    txtUserID->setFont(f);
    auto* grid = new QGridLayout(this);
    grid->addWidget(txtUserID, 0, 0, 1, 3);
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFixedSize(56, 48);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    for (int d = 0; d < 10; ++d)
        digit[d] = button(QStringLiteral("btn%1").arg(d), QString::number(d));
    btnC = button(QStringLiteral("btnC"), QStringLiteral("C"));
    btnR = button(QStringLiteral("btnR"), QStringLiteral("R"));
    const int rows[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {-1, 0, -2}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const int d = rows[r][c];
            grid->addWidget(d == -1 ? btnC : d == -2 ? btnR : digit[d], r + 1, c);
        }
    connect(btnR, &QPushButton::clicked, this, &KeypadPanel::recordPressed);
    connect(txtUserID, &QLineEdit::returnPressed, this, &KeypadPanel::recordPressed);
}

}  // namespace att::timeclock
