/*
 * Asks for the path of a punch text file and imports it. runTextFileImport opens the frmtextfile
 * dialog, which closes with OK only once its path box holds text. ImportPunchTextFile then runs
 * importPunchFile while the please-wait window shows, and reports the outcome in a message box.
 * After a failure the dialog opens again with the last path filled in, so that another file can be
 * tried.
 */
#include "records/frmtextfile.h"

#include "engine/objProcess.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "records/PunchImport.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/WindowUtil.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace att::records {

frmtextfile::frmtextfile(const QString& path, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmtextfile"));
    setWindowTitle(QStringLiteral("Find text File"));
    txtDataPath_ = new QLineEdit(path, this);
    txtDataPath_->setObjectName(QStringLiteral("txtDataPath"));
    txtDataPath_->setMinimumWidth(320);
    auto* bltBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    bltBrowse->setObjectName(QStringLiteral("bltBrowse"));
    auto* bltOk = new QPushButton(QStringLiteral("OK"), this);
    bltOk->setObjectName(QStringLiteral("bltOk"));
    bltOk->setDefault(true);
    auto* bltCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bltCancel->setObjectName(QStringLiteral("bltCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Text File Path:"), this), 0, 0, 1, 2);
    grid->addWidget(txtDataPath_, 1, 0);
    grid->addWidget(bltBrowse, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bltOk);
    buttons->addWidget(bltCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    shared::centreOnOwner(this);

    connect(bltBrowse, &QPushButton::clicked, this, &frmtextfile::bltBrowse_Click);
    connect(bltOk, &QPushButton::clicked, this, &frmtextfile::bltOk_Click);
    connect(bltCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmtextfile::bltBrowse_Click()
{
    // An empty result, as when the chooser is cancelled, leaves the path already in the box.
    const QString file = platform::chooseOpenFile(QString(), txtDataPath_->text(), QStringLiteral("Text File (*.txt)"));
    if (!file.isEmpty())
        txtDataPath_->setText(file);
}

void frmtextfile::bltOk_Click()
{
    // OK with an empty box does nothing and the dialog stays open. Whether the file exists is not
    // checked here.
    if (txtDataPath_->text().isEmpty())
        return;
    path_ = txtDataPath_->text();
    accept();
}

QString otherImportWaitText(int upToSeconds)
{
    return QStringLiteral("กำลังรอให้การนำเข้าข้อมูลลงเวลาอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน %1)...")
        .arg(engine::waitBound(upToSeconds));
}

FileImportOutcome ImportPunchTextFile(db::Connection& conn, const QString& path, QWidget* parent)
{
    FileImportOutcome out;
    {
        // The wait window and the wait for another import live only inside this block, so both are
        // gone before any message box appears.
        engine::ProcessWindowScope wait(parent);
        const engine::PleaseWaitForOther otherImport(wait.window(), otherImportWaitText);
        // The first callback keeps the window painting during the import while it drops keyboard
        // and mouse input. The second callback turns a database error into the failure text that
        // the outcome carries.
        out = importPunchFile(
            conn, path, [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
            [&conn](const db::DbError& e) { return db::saveFailureText(conn, e); });
    }
    // A failure shows a critical box. A success shows a box only when the outcome carries a
    // message.
    if (!out.ok)
        platform::message(QStringLiteral("Error"), out.message, platform::Icon::Critical);
    else if (!out.message.isEmpty())  // lines after an empty line were left unread
        platform::message(QStringLiteral("นำเข้าข้อมูล"), out.message, platform::Icon::Information);
    return out;
}

void runTextFileImport(db::Connection& conn, QWidget* parent,
                       const std::function<void(const FileImportOutcome&)>& imported)
{
    QString path;
    // Each pass opens a fresh dialog that starts from the previous path. The loop ends on Cancel
    // or after an import whose outcome is ok.
    for (;;) {
        frmtextfile dialog(path, parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        path = dialog.path();
        const FileImportOutcome outcome = ImportPunchTextFile(conn, path, parent);
        // The callback runs for failed imports too, before the dialog reappears.
        if (imported)
            imported(outcome);
        if (outcome.ok)
            return;
    }
}

}  // namespace att::records
