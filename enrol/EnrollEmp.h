#pragma once
// The employee window, Pellisar's main window. It holds the employee code box, the
// finger panel with enrolment, verification, saving and deleting of fingers.

#include "records/UserScope.h"

#include <QMainWindow>

class QLineEdit;
class QPushButton;

namespace att::db {
class Connection;
}
namespace att::platform {
class ScannerSdk;
}

namespace att::enrol {

class FingerPanel;
class FingerSession;
class TemplateStore;

class EnrollEmp : public QMainWindow {
    Q_OBJECT
public:
    EnrollEmp(db::Connection& conn, TemplateStore& store, platform::ScannerSdk& sdk, records::UserScope scope,
              QWidget* parent = nullptr);
    ~EnrollEmp() override;

    // Shows the fingers of the employee `code`: unsaved enrolments leave the store, the
    // panel is refilled from DataFinger2, and from now on deleting a finger deletes its
    // row and its store entry.
    void ShowEmployee(const QString& code);
    // Writes the fingers enrolled since the employee was shown; returns the rows written.
    int StoreFingerTemplates();
    void DeleteCheckedFingers();
    FingerSession& session() { return *session_; }
    FingerPanel& panel() { return *panel_; }

    // For tests: the delay before an enrolment window starts its capture.
    void setEnrolStartDelay(int ms) { enrolStartDelay_ = ms; }

private:
    void enrolFinger(int index);
    void verify();
    void ApplyUserRights();

    db::Connection& conn_;
    platform::ScannerSdk& sdk_;
    records::UserScope scope_;
    std::unique_ptr<FingerSession> session_;
    FingerPanel* panel_;
    QLineEdit* code_;
    QPushButton* btnverifile_;
    QPushButton* btnsave_;
    QPushButton* exit_;
    bool savedMessage_ = true;
    int enrolStartDelay_ = 500;
};

}  // namespace att::enrol
