#pragma once
// The server connection window: opens the terminal system server's catalogue with the
// typed address, port, login and password, keeps them in the settings file, and hands
// over to the export window in one of its two server modes.

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace att::terminaltool {

class MDIForm1;

class frmconnectsql : public QWidget {
    Q_OBJECT
public:
    explicit frmconnectsql(MDIForm1& shell, QWidget* parent = nullptr);

    // True: the server's logs go to a text file; false: into the attendance database.
    bool BlFrm = false;

    void btnconnect_Click();
    void btnExit_Click();

private:
    MDIForm1& shell_;
    QLineEdit* dxtxtIP = nullptr;
    QLineEdit* dxtxtport = nullptr;
    QLineEdit* dxtxtUser = nullptr;
    QLineEdit* dxtxtpass = nullptr;
    QLineEdit* dxtxtZofPass = nullptr;
    QPushButton* btnconnect = nullptr;
    QPushButton* btnExit = nullptr;
};

}  // namespace att::terminaltool
