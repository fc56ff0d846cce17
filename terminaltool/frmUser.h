#pragma once
// The user details dialog before an enrolment ("Enroll Finger") or a verification
// ("Verify Finger").

#include "terminaltool/UserDetails.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace att::terminaltool {

class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(bool enrol, QWidget* parent = nullptr);

    // After OK with valid details: the request; nullopt otherwise.
    const std::optional<UserRequest>& request() const { return request_; }

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    bool enrol_;
    std::optional<UserRequest> request_;
    QLineEdit* txtUID = nullptr;
    QLineEdit* txtGID = nullptr;
    QComboBox* comboFID = nullptr;
    QComboBox* comboSL = nullptr;
    QComboBox* comboVO = nullptr;
};

}  // namespace att::terminaltool
