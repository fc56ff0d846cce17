#pragma once
// The terminal connection window: connects to one networked terminal by address and
// port, downloads its punch log into the tool folder and the work database, erases the
// log and runs the key exchange the terminal asks for.

#include <QWidget>

#include <cstdint>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace att::terminaltool {

class MDIForm1;

class frmconnect : public QWidget {
    Q_OBJECT
public:
    explicit frmconnect(MDIForm1& shell, QWidget* parent = nullptr);
    ~frmconnect() override;

    std::uint32_t hTerminal() const { return hTerminal_; }
    // The shell shows the first button and hides the second each time it opens the window.
    void showConnectButton();

    void btnconnect_Click();
    void btnconnecten_Click();
    void btnGetlog_Click();
    void btnEraseLog_Click();
    void XPButton2_Click();
    void XPButton1_Click();
    void mnuexport_Click();
    void mnuabout_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Checks the typed values and connects; true when connected.
    bool connectTerminal();
    // Writes and converts a downloaded log; false when it could not.
    bool storeLog(const QByteArray& log);
    void terminate();

    MDIForm1& shell_;
    std::uint32_t hTerminal_ = 0;
    QGroupBox* XPFrame1 = nullptr;
    QGroupBox* XPFrame2 = nullptr;
    QLineEdit* txtIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QPushButton* btnconnect = nullptr;
    QPushButton* btnconnecten = nullptr;
    QPushButton* btnGetlog = nullptr;
    QPushButton* btnEraseLog = nullptr;
    QPushButton* XPButton2 = nullptr;
    QPushButton* XPButton1 = nullptr;
    QLabel* lblMsg = nullptr;
    QAction* mnucon = nullptr;
    QAction* mnuexit = nullptr;
    QAction* mnuexport = nullptr;
    QAction* mnuabout = nullptr;
};

}  // namespace att::terminaltool
