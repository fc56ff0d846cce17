#pragma once
// The pieces of the clock window, each a widget of its own: the message line, the user
// panel with the photo, and the ID keypad.

#include "timeclock/ClockLayout.h"

#include <QFrame>
#include <QImage>
#include <QLabel>

class QLineEdit;
class QPushButton;

namespace att::timeclock {

// A white label of the clock window in the given size.
QLabel* makeLabel(QWidget* parent, const char* name, int pointSize);

// A dark "glass" panel: it paints the darkened copy of the background under it, so the
// wallpaper shows through dimmed. Without a copy it paints a plain dark grey.
class GlassPanel : public QFrame {
    Q_OBJECT
public:
    explicit GlassPanel(QWidget* parent = nullptr, const char* name = nullptr);
    void setBackdrop(const QImage& backdrop);
    const QImage& backdrop() const { return backdrop_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage backdrop_;
};

// `picStatus` with the message line `msgDisplay`.
class MessageLine : public GlassPanel {
    Q_OBJECT
public:
    explicit MessageLine(QWidget* parent = nullptr);
    void show(const QString& text, const QColor& colour);
    QString text() const;
    QLabel* label() const { return msgDisplay_; }

private:
    QLabel* msgDisplay_;
};

// `picUserInfo`: the photo `imgUser` and the labels of the employee who punched.
class UserPanel : public GlassPanel {
    Q_OBJECT
public:
    explicit UserPanel(QWidget* parent = nullptr);
    struct Shown {
        QString humanId, name, position, department, status;
    };
    void fill(const Shown& shown, const QColor& statusColour);
    void clear();
    // Shows `photo`; a null picture shows nothing.
    void setPhoto(const QImage& photo);

    QLabel* imgUser;
    QLabel* lbUserID;
    QLabel* lbName;
    QLabel* lbPosName;
    QLabel* lbDepName;
    QLabel* lbStat;
};

// `lbKeyPad`: the ID box `txtUserID` and the buttons btn0..btn9, btnC, btnR.
class KeypadPanel : public QFrame {
    Q_OBJECT
public:
    explicit KeypadPanel(QWidget* parent = nullptr);
    QLineEdit* txtUserID;
    QPushButton* digit[10];
    QPushButton* btnC;
    QPushButton* btnR;
    // Puts the frame and its controls where the keypad's places say.
    void place(const KeypadPlaces& places);

signals:
    void recordPressed();
};

}  // namespace att::timeclock
