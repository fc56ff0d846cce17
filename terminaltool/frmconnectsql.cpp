/*
 * Builds the server connection window, fills its five fields from the settings file, and on
 * Connect opens the server catalogue through the shell's connections before saving anything.
 * Settings are written back only after ConnectZOF succeeds: address, port and user as typed, and
 * both passwords after ProtectServerPassword seals them. The shell is held by reference for the
 * window's whole life and supplies the settings file, the connections and the export host. BlFrm
 * must be set by the caller before Connect is clicked, because it picks the export mode.
 */
#include "terminaltool/frmconnectsql.h"

#include "platform/Prompt.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/ToolHelpers.h"
#include "terminaltool/ToolWindows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace att::terminaltool {

frmconnectsql::frmconnectsql(MDIForm1& shell, QWidget* parent) : QWidget(parent), shell_(shell)
{
    setObjectName(QStringLiteral("frmconnectsql"));
    setWindowTitle(QStringLiteral("Conect ZFOSQL"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each field is a child of the window with the given object name and is added to the form
    // under its caption. The pointer is returned so the members can keep it.
    auto field = [this, form](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(180);
        form->addRow(caption, e);
        return e;
    };
    dxtxtIP = field("dxtxtIP", QStringLiteral("ZOF ServerIP :"));
    dxtxtport = field("dxtxtport", QStringLiteral("Port :"));
    dxtxtUser = field("dxtxtUser", QStringLiteral("User :"));
    dxtxtpass = field("dxtxtpass", QStringLiteral("Password :"));
    dxtxtpass->setEchoMode(QLineEdit::Password);
    dxtxtpass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The server's own login, used to have it collect its controllers' logs.
    dxtxtZofPass = field("dxtxtZofPass", QStringLiteral("ZOF Password :"));
    dxtxtZofPass->setEchoMode(QLineEdit::Password);
    dxtxtZofPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnconnect = new QPushButton(QStringLiteral("Connect"), this);
    btnconnect->setObjectName(QStringLiteral("btnconnect"));
    btnExit = new QPushButton(QStringLiteral("Exit"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(btnconnect);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    connect(btnconnect, &QPushButton::clicked, this, &frmconnectsql::btnconnect_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmconnectsql::btnExit_Click);

    // Load.
    const QString settings = shell_.folder().settingsFile();
    // A key that is missing from the settings file gives an empty field, because the default
    // passed is an empty string.
    dxtxtIP->setText(ReadIniValue(kSection, key::IPSQL, QString(), settings));
    dxtxtport->setText(ReadIniValue(kSection, key::PORTSQL, QString(), settings));
    dxtxtUser->setText(ReadIniValue(kSection, key::USERSQL, QString(), settings));
    // The stored server password is passed through ServerPasswordFrom rather than shown as stored.
    // The ZOF password comes from zofPassword, read from the same settings file.
    dxtxtpass->setText(ServerPasswordFrom(ReadIniValue(kSection, key::PASSSQL, QString(), settings)));
    dxtxtZofPass->setText(zofPassword(settings));
}

void frmconnectsql::btnconnect_Click()
{
    // The check stops only when address and port are both empty. If either one is typed, the
    // connection is tried with the values as they are.
    if (dxtxtIP->text().isEmpty() && dxtxtport->text().isEmpty()) {
        platform::message(kProgramTitle, QStringLiteral("Please fill in the server address and port."),
                          platform::Icon::Question);
        dxtxtIP->setFocus();
        return;
    }
    const ServerLogin login{dxtxtIP->text(), dxtxtport->text(), dxtxtUser->text(), dxtxtpass->text()};
    // A DbError from ConnectZOF shows its text and returns before any setting is written, so a
    // failed attempt leaves the settings file as it was.
    try {
        shell_.connections().ConnectZOF(login);
    } catch (const db::DbError& e) {
        platform::message(kProgramTitle, e.text(), platform::Icon::None);
        return;
    }
    const QString settings = shell_.folder().settingsFile();
    WriteIniValue(kSection, key::IPSQL, login.address, settings);
    WriteIniValue(kSection, key::PORTSQL, login.port, settings);
    WriteIniValue(kSection, key::USERSQL, login.user, settings);
    // If either password cannot be sealed, neither one is written and a warning is shown. By then
    // the address, port and user are already saved, and the window still goes on to the export
    // view and closes.
    const QString sealed = ProtectServerPassword(login.password);
    const QString sealedZof = ProtectServerPassword(dxtxtZofPass->text());
    if (sealed.isEmpty() || sealedZof.isEmpty()) {
        platform::message(kProgramTitle, QStringLiteral("The password could not be stored."), platform::Icon::Warning);
    } else {
        WriteIniValue(kSection, key::PASSSQL, sealed, settings);
        WriteIniValue(kSection, key::PASSZOF, sealedZof, settings);
    }
    // With no export host the window just closes. Otherwise the export view opens in text or
    // server mode, chosen by BlFrm, and then the editor and this child window close.
    if (ExportHost* host = shell_.exportHost()) {
        host->showExport(BlFrm ? ExportMode::ServerText : ExportMode::ServerHv);
        host->closeEditor();
    }
    closeChild(this);
}

void frmconnectsql::btnExit_Click() { closeChild(this); }

}  // namespace att::terminaltool
