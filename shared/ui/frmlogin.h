#pragma once
// The login window: a user name and a password checked against Admin when Enter is
// pressed in the password box. It closes itself after a successful login (gLoginOK);
// closing it otherwise leaves gLoginOK false.

#include "shared/app/Login.h"

#include <QDialog>

class QLineEdit;

namespace att::shared {

class frmlogin : public QDialog {
    Q_OBJECT
public:
    // `caption` "Login Horvane" with privilege 2, "Login Pellisar" with privilege 0.
    // Adds the scope columns to Admin when they are missing.
    frmlogin(db::Connection& conn, int privilege = kPrivilegeBackOffice,
             const QString& caption = QStringLiteral("Login Horvane"), QWidget* parent = nullptr);

    // True when the database failed during the login; the window has then closed after
    // saying so, and the program ends.
    bool databaseFailed() const { return databaseFailed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void txtPwd_returnPressed();
    void resetBoxes();

    db::Connection& conn_;
    int privilege_;
    QLineEdit* txtUser_;
    QLineEdit* txtPwd_;
    bool databaseFailed_ = false;
};

}  // namespace att::shared
