/*
 * Holds the password dialog with a one-second countdown that rejects it when it runs out, and the
 * change-password dialog. In options mode, a right password opens the options window and keeps its
 * outcome. In window mode, it only records acceptance. A wrong password is handled differently by
 * mode.
 */
#include "timeclock/frmPassword.h"

#include "platform/Prompt.h"
#include "timeclock/frmOptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace att::timeclock {

frmPassword::frmPassword(ClockEnv& env, Mode mode, QWidget* parent) : QDialog(parent), env_(env), mode_(mode)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(env_.texts(202));
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    lbCount = new QLabel(QString::number(countdown_), this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    QFont f = lbCount->font();
    f.setPointSize(28);
    lbCount->setFont(f);
    lbCount->setAlignment(Qt::AlignCenter);
    cmdBack = new QPushButton(env_.texts(334), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdConfirm = new QPushButton(env_.texts(335), this);
    cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
    cmdConfirm->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdConfirm);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lbCount);
    lay->addWidget(txtPwd);
    lay->addLayout(buttons);

    connect(cmdConfirm, &QPushButton::clicked, this, &frmPassword::confirm);
    connect(cmdBack, &QPushButton::clicked, this, [this] {
        accepted_ = false;
        reject();
    });
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    // Each timeout counts down by one; see tick for when the dialog gives up.
    connect(timer_, &QTimer::timeout, this, &frmPassword::tick);
    timer_->start();
}

void frmPassword::tick()
{
    // The label reaches 0 on the twentieth tick and the dialog rejects on the next, so from 20 it
    // closes after about 21 seconds.
    if (countdown_ <= 0) {
        timer_->stop();
        accepted_ = false;
        reject();
        return;
    }
    --countdown_;
    lbCount->setText(QString::number(countdown_));
}

void frmPassword::confirm()
{
    if (checkAppPassword(env_.options.appPwd, txtPwd->text())) {
        timer_->stop();
        // Hidden before the options window opens, so only that window is visible; it is parented
        // to this dialog's parent, not to the hidden dialog.
        hide();
        if (mode_ == Mode::Window) {
            accepted_ = true;
            accept();
            return;
        }
        frmOptions options(env_, parentWidget());
        options.exec();
        outcome_ = options.outcome();
        accept();
        return;
    }
    // In window mode a wrong entry keeps its text and the countdown keeps running.
    if (mode_ == Mode::Window) {
        accepted_ = false;
        return;
    }
    txtPwd->clear();
    txtPwd->setFocus();
    // In options mode a wrong entry clears the box and gives a fresh 20 seconds.
    countdown_ = 20;
    lbCount->setText(QString::number(countdown_));
}

frmChgPassword::frmChgPassword(ClockEnv& env, QWidget* parent) : QDialog(parent), env_(env)
{
    setObjectName(QStringLiteral("frmChgPassword"));
    setWindowTitle(env_.texts(204));
    txtNew = new QLineEdit(this);
    txtNew->setObjectName(QStringLiteral("txtNew"));
    txtConfirm = new QLineEdit(this);
    txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
    for (QLineEdit* e : {txtNew, txtConfirm})
        e->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(env_.texts(336), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(env_.texts(337), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* lay = new QGridLayout(this);
    lay->addWidget(txtNew, 0, 0, 1, 2);
    lay->addWidget(txtConfirm, 1, 0, 1, 2);
    lay->addWidget(cmdOK, 2, 0);
    lay->addWidget(cmdCancel, 2, 1);
    connect(cmdOK, &QPushButton::clicked, this, &frmChgPassword::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmChgPassword::ok()
{
    // Mismatched entries clear both boxes, so the user has to type the new password twice again.
    if (txtNew->text() != txtConfirm->text()) {
        platform::message(env_.texts(905), env_.texts(108), platform::Icon::Warning);
        txtNew->clear();
        txtConfirm->clear();
        txtNew->setFocus();
        return;
    }
    QString failure;
    const QString stored = storeAppPassword(txtNew->text(), &failure);
    // An empty result from storeAppPassword means failure, with the reason in failure; the options
    // keep the old password.
    if (stored.isEmpty()) {
        platform::message(env_.texts(905), QStringLiteral("The password was not saved.\n") + failure,
                          platform::Icon::Warning);
        return;
    }
    // Only the returned value goes into the shared options, not the typed text.
    env_.options.appPwd = stored;
    accept();
}

}  // namespace att::timeclock
