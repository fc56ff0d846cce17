#pragma once
// The terminal enrolment window: connects to one terminal and shows a finger's image,
// enrols a finger (five samples stored as one template), verifies and identifies fingers,
// opens the door and runs the key exchange.

#include "terminaltool/UserDetails.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace att::shared {
class GreyImageView;
}

namespace att::terminaltool {

class MDIForm1;

class frmEnroll : public QWidget {
    Q_OBJECT
public:
    explicit frmEnroll(MDIForm1& shell, QWidget* parent = nullptr);
    ~frmEnroll() override;

    // Asks the user's details (default: the modal frmUser); tests answer it.
    using AskUser = std::function<std::optional<UserRequest>(bool enrol)>;
    void setAskUser(AskUser ask) { askUser_ = std::move(ask); }

    std::uint32_t hTerminal() const { return hTerminal_; }
    bool busy() const { return busy_; }
    const shared::GreyImageView* image() const { return picImage; }

    void btnconnect_Click();
    void cmdCapture_Click();
    void cmdVerify_Click();
    void cmdEnroll_Click();
    void cmdIdentify_Click();
    void cmdOpenDoor_Click();
    void cmdExchangeKey_Click();
    void cmdStop_Click();
    // Idle: the four finger commands and the door on, Stop off; busy: the other way.
    void EnableCommands(bool idle);

signals:
    // An operation that waited has ended (tests wait for it).
    void operationEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Wait { Done, Stopped };
    // Polls until a finger lies on the sensor (or until it is lifted).
    Wait waitForFinger(bool lifted);
    // Starts and ends an operation that waits; `body` returns the status text.
    void runBusy(const std::function<QString()>& body);
    // Downloads the last capture and draws it; the result code.
    int showImage();
    // Waits for a finger, captures, shows and processes its image (with
    // `againWithoutImage`, a capture that found no image waits for the finger again): the
    // status text of a stop or a failure, nothing when the image is processed.
    std::optional<QString> captureAndProcess(bool againWithoutImage);
    void terminate();

    MDIForm1& shell_;
    AskUser askUser_;
    std::uint32_t hTerminal_ = 0;
    bool StopRequested = false;
    bool busy_ = false;
    bool closeAfterOperation_ = false;
    bool prepared_ = false;

    QLineEdit* txtIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QPushButton* btnconnect = nullptr;
    QPushButton* cmdCapture = nullptr;
    QPushButton* cmdVerify = nullptr;
    QPushButton* cmdEnroll = nullptr;
    QPushButton* cmdIdentify = nullptr;
    QPushButton* cmdOpenDoor = nullptr;
    QPushButton* cmdExchangeKey = nullptr;
    QPushButton* cmdStop = nullptr;
    shared::GreyImageView* picImage = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblMsg = nullptr;
    QProgressBar* barEnroll = nullptr;
    QLabel* lblProgress = nullptr;
};

}  // namespace att::terminaltool
