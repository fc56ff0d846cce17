#pragma once
// The text-file import dialog ("Find text File") and the import it starts.

#include "records/PunchImport.h"
#include "shared/db/Database.h"

#include <functional>

#include <QDialog>

class QLineEdit;

namespace att::records {

class frmtextfile : public QDialog {
    Q_OBJECT
public:
    explicit frmtextfile(const QString& path = {}, QWidget* parent = nullptr);
    // The file chosen when OK closed the dialog.
    QString path() const { return path_; }

private:
    void bltBrowse_Click();
    void bltOk_Click();

    QLineEdit* txtDataPath_;
    QString path_;
};

// What the please-wait window says while an import waits, at most `upToSeconds`, for
// another import into the same database to end.
QString otherImportWaitText(int upToSeconds);

// Imports the punches of a text file while the please-wait window shows. A failure is
// told in a message box (title "Error") that says how many punches went in before it.
// `ok` of the outcome: every line was imported or skipped.
FileImportOutcome ImportPunchTextFile(db::Connection& conn, const QString& path, QWidget* parent = nullptr);

// The whole command: the dialog, the import, and the dialog again after a failure so
// that another file can be chosen. `imported` is called after each import with its
// outcome.
void runTextFileImport(db::Connection& conn, QWidget* parent = nullptr,
                       const std::function<void(const FileImportOutcome&)>& imported = {});

}  // namespace att::records
