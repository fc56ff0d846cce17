/*
 * Builds the login dialog, with a user name box and a password box, and checks them when Enter is
 * pressed in the password box by calling login with the held connection and privilege. A granted
 * login accepts the dialog. A user not found, or one without the right, gets a notice, and both
 * boxes are emptied for another try. A database error sets databaseFailed_, shows the reason and
 * rejects the dialog. Escape is swallowed, so only the close box or these outcomes end it.
 */
#include "shared/ui/frmlogin.h"

#include "platform/Prompt.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "shared/ui/WindowUtil.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace att::shared {

namespace {

// Bold label whose text is dark blue, set through the palette's WindowText role; it is parented to
// the dialog, which deletes it.
QLabel* navyLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(p);
    return label;
}

}  // namespace

// conn_ is a reference, so the connection must outlive the dialog; the tool flags keep the window
// on top with only a title and a close box.
frmlogin::frmlogin(db::Connection& conn, int privilege, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      conn_(conn),
      privilege_(privilege)
{
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(caption);
    setSizeGripEnabled(true);

    txtUser_ = new QLineEdit(this);
    txtUser_->setObjectName(QStringLiteral("txtUser"));
    txtPwd_ = new QLineEdit(this);
    txtPwd_->setObjectName(QStringLiteral("txtPwd"));
    txtPwd_->setEchoMode(QLineEdit::Password);
    txtPwd_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    for (QLineEdit* box : {txtUser_, txtPwd_})
        box->setFont(thaiFont(box->font()));

    auto* grid = new QGridLayout(this);
    grid->addWidget(navyLabel(QStringLiteral("User name"), this), 0, 0);
    grid->addWidget(txtUser_, 0, 1);
    grid->addWidget(navyLabel(QStringLiteral("Password"), this), 1, 0);
    grid->addWidget(txtPwd_, 1, 1);
    setTabOrder(txtUser_, txtPwd_);

    connect(txtPwd_, &QLineEdit::returnPressed, this, &frmlogin::txtPwd_returnPressed);

    resize(sizeHint().expandedTo(twips(3720, 1200)));
    centreOnScreen(this);
    txtUser_->setFocus();
}

void frmlogin::keyPressEvent(QKeyEvent* event)
{
    // Only the close box ends the window; Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmlogin::resetBoxes()
{
    txtUser_->clear();
    txtUser_->setFocus();
    txtPwd_->clear();
}

void frmlogin::txtPwd_returnPressed()
{
    LoginOutcome outcome;
    try {
        outcome = login(conn_, privilege_, txtUser_->text(), txtPwd_->text());
    } catch (const db::DbError& e) {
        databaseFailed_ = true;
        platform::message(QStringLiteral("ผิดพลาด"),
                          QStringLiteral("ตรวจสอบชื่อผู้ใช้และรหัสผ่านกับฐานข้อมูลไม่สำเร็จ\n") +
                              db::failureReason(conn_, e),
                          platform::Icon::Critical);
        // The caller tells this close apart from a plain one by databaseFailed().
        reject();
        return;
    }
    switch (outcome) {
    case LoginOutcome::Granted: accept(); return;
    case LoginOutcome::UserNotFound: platform::message(kNoticeTitle, kUserNotFound, platform::Icon::Critical); break;
    case LoginOutcome::NoRight: platform::message(kNoticeTitle, kNoRight, platform::Icon::Critical); break;
    }
    // Reached only for the two refused outcomes, since Granted returns before.
    resetBoxes();
}

}  // namespace att::shared
