/*
 * Builds the clock window's panels from Qt widgets. makeLabel gives every text label the same
 * white font setup, and GlassPanel paints either a stored backdrop image or a flat dark grey.
 * MessageLine and UserPanel are glass panels holding labels that their show, fill and clear calls
 * rewrite. KeypadPanel creates the ID box and twelve buttons that take no focus, and turns both
 * the R button and Enter in the box into one recordPressed signal. Geometry comes from outside:
 * place takes window rectangles and converts each control's rectangle to coordinates inside the
 * frame.
 */
#include "timeclock/ClockPanels.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace att::timeclock {

QLabel* makeLabel(QWidget* parent, const char* name, int pointSize)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(pointSize);
    l->setFont(f);
    // White is set through a style sheet, so a later style sheet on the same label
    // (MessageLine::show, UserPanel::fill) replaces it rather than adding to it.
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

GlassPanel::GlassPanel(QWidget* parent, const char* name) : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void GlassPanel::setBackdrop(const QImage& backdrop)
{
    backdrop_ = backdrop;
    // update only schedules a repaint, so the new backdrop appears on the next paint event.
    update();
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A null image, as after default construction, takes the grey branch; otherwise drawImage
    // scales the backdrop to fill rect(), whatever the image's own size.
    if (backdrop_.isNull())
        painter.fillRect(rect(), QColor(32, 32, 32));
    else
        painter.drawImage(rect(), backdrop_);
}

MessageLine::MessageLine(QWidget* parent) : GlassPanel(parent, "picStatus")
{
    msgDisplay_ = makeLabel(this, "msgDisplay", 20);
    msgDisplay_->setAlignment(Qt::AlignCenter);
}

void MessageLine::show(const QString& text, const QColor& colour)
{
    // The colour goes in as its #rrggbb name and replaces the white style from makeLabel, so every
    // call has to pass the colour it wants.
    msgDisplay_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    msgDisplay_->setText(text);
    // repaint paints at once instead of waiting for the event loop, so the text shows even if the
    // caller blocks before returning to it.
    msgDisplay_->repaint();
}

QString MessageLine::text() const
{
    return msgDisplay_->text();
}

UserPanel::UserPanel(QWidget* parent) : GlassPanel(parent, "picUserInfo")
{
    imgUser = new QLabel(this);
    imgUser->setObjectName(QStringLiteral("imgUser"));
    // Scaled contents stretch any photo to the label's size without keeping its proportions.
    imgUser->setScaledContents(true);
    lbUserID = makeLabel(this, "lbUserID", 14);
    lbUserID->setAlignment(Qt::AlignCenter);
    lbName = makeLabel(this, "lbName", 24);
    lbPosName = makeLabel(this, "lbPosName", 16);
    lbDepName = makeLabel(this, "lbDepName", 16);
    lbStat = makeLabel(this, "lbStat", 20);
}

void UserPanel::fill(const Shown& s, const QColor& statusColour)
{
    lbUserID->setText(s.humanId);
    lbName->setText(s.name);
    lbPosName->setText(s.position);
    lbDepName->setText(s.department);
    // Only the status label takes the passed colour; the other labels keep white.
    lbStat->setStyleSheet(QStringLiteral("color: %1;").arg(statusColour.name()));
    lbStat->setText(s.status);
}

void UserPanel::clear()
{
    // The texts are emptied, but the photo and lbStat's last colour stay as they were.
    for (QLabel* l : {lbUserID, lbName, lbPosName, lbDepName, lbStat})
        l->clear();
}

void UserPanel::setPhoto(const QImage& photo)
{
    // A null image clears the label, so the previous employee's photo does not stay on show.
    if (photo.isNull())
        imgUser->clear();
    else
        imgUser->setPixmap(QPixmap::fromImage(photo));
}

KeypadPanel::KeypadPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("lbKeyPad"));
    setStyleSheet(QStringLiteral("#lbKeyPad { background: rgba(0, 0, 0, 120); border-radius: 6px; }"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    QFont f = txtUserID->font();
    f.setPointSize(18);
    txtUserID->setFont(f);
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // With NoFocus, clicking a button does not take keyboard focus from txtUserID, so typing
        // and Enter keep going to the ID box.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // digit[d] is the button named btnd and labelled d; only R and Enter in the box are connected
    // in this constructor.
    for (int d = 0; d < 10; ++d)
        digit[d] = button(QStringLiteral("btn%1").arg(d), QString::number(d));
    btnC = button(QStringLiteral("btnC"), QStringLiteral("C"));
    btnR = button(QStringLiteral("btnR"), QStringLiteral("R"));
    // R and Enter both emit recordPressed, so a listener handles one signal for either way of
    // confirming.
    connect(btnR, &QPushButton::clicked, this, &KeypadPanel::recordPressed);
    connect(txtUserID, &QLineEdit::returnPressed, this, &KeypadPanel::recordPressed);
}

void KeypadPanel::place(const KeypadPlaces& k)
{
    // KeypadPlaces holds window coordinates. For example, a frame at (100,50) and txtUserID at
    // (110,60) put the box at (10,10) inside the frame.
    const QPoint origin = k.frame.topLeft();
    setGeometry(k.frame);
    txtUserID->setGeometry(k.txtUserID.translated(-origin));
    for (int d = 0; d < 10; ++d)
        digit[d]->setGeometry(k.digit[d].translated(-origin));
    btnC->setGeometry(k.btnC.translated(-origin));
    btnR->setGeometry(k.btnR.translated(-origin));
}

}  // namespace att::timeclock
