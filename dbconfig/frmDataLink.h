#pragma once
// The Data Link window: the first tab offers the drivers and data sources, the second
// takes the server, database, user and password; Test Connection tries them, OK builds
// the connection string.

#include "dbconfig/ConfigTexts.h"
#include "dbconfig/DbConfig.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace att::dbconfig {

class frmDataLink : public QDialog {
    Q_OBJECT
public:
    // Starts from `connectionString` (the stored or last built one; may be empty).
    // `clockFolder`: the time clock's folder, whose database is never the attendance one.
    frmDataLink(const ConfigTexts& texts, const QString& connectionString, const QString& clockFolder,
                QWidget* parent = nullptr);

    // The window's contents as the logic takes them.
    LinkForm form() const;
    // The connection string built by OK.
    QString connectionString() const { return built_; }

private:
    void fillList(const QString& dataSource, const QString& driver);
    void onEntryChosen();
    void onNext();
    void onCreateDsn();
    void onBrowse();
    void onTest();
    void onOK();
    bool entryChosen() const;

    const ConfigTexts& texts_;
    QString clockFolder_;
    QTabWidget* SSTab1 = nullptr;
    QListWidget* lstProvider = nullptr;
    QPushButton* BDsn = nullptr;
    QPushButton* Bnext = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtPort = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* BTestCon = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;
    QString built_;
};

}  // namespace att::dbconfig
