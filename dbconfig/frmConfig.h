#pragma once
// The Config window of the updater's configuration program: the language menu, the
// attendance database's Data Link (built in the Data Link window), the employee picture
// folder, and OK, which stores the updater's values.

#include "dbconfig/ConfigTexts.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace att::dbconfig {

class frmConfig : public QDialog {
    Q_OBJECT
public:
    // `clockFolder`: the time clock's folder (its language folder); `ownProgram`: this
    // program's file, stored as DBConfig when that names no program.
    frmConfig(QString clockFolder, QString ownProgram, QWidget* parent = nullptr);

    // Switches the captions; false (after telling the user) when the language has no file.
    bool setLanguage(const QString& language);
    // The connection string the window holds (stored or built), password included.
    QString connectionString() const { return connection_; }

private:
    void applyTexts();
    void showConnection();
    void onBuild();
    void onChooseImage();
    void onOK();

    QString clockFolder_;
    QString ownProgram_;
    ConfigTexts texts_;
    QString language_ = kEnglish;
    QString connection_;

    QMenu* MLang = nullptr;
    QAction* MLangEng = nullptr;
    QAction* MLangTha = nullptr;
    QGroupBox* XPFrame1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtDataLink = nullptr;
    QPushButton* UDBcon = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtImagePath = nullptr;
    QPushButton* cmdImagePath = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
};

}  // namespace att::dbconfig
