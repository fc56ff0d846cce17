#pragma once
// The employee window, Pellisar's main window: the tree of departments, positions and
// employees under the login scope; the employee form with the finger panel; the weekly
// work times of the chosen position on a second tab; the department, move and holiday
// windows from the "Select detail" list. The logic lives in EmployeeRecords,
// FingerSession, Positions and WeekSchedule; this window reads and fills controls.

#include "enrol/EmployeeRecords.h"
#include "enrol/WeekSchedule.h"
#include "records/UserScope.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableWidget;
class QTreeView;
class QGroupBox;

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

    // Rebuilds the tree (also after the department and move windows).
    void setUpDataNewTree();
    // Fills the department and position lists of both tabs.
    void LoadMainDepPos();
    // Shows the employee `code` (by code only): unsaved enrolments leave the store, the
    // form, the work times and the fingers are filled. An unknown code empties the form.
    void ShowEmployee(const QString& code);
    void NewEmployee();
    // Asks, checks, writes; true when the employee was saved.
    bool SaveEmployee();
    void DeleteEmployee();
    // Writes the fingers enrolled since the employee was shown; returns the rows written.
    int StoreFingerTemplates();
    void DeleteCheckedFingers();
    void SaveWorkTimes();

    FingerSession& session() { return *session_; }
    FingerPanel& panel() { return *panel_; }
    // For tests: the delay before an enrolment window starts its capture.
    void setEnrolStartDelay(int ms) { enrolStartDelay_ = ms; }

private:
    void buildEmployeeTab(QWidget* tab);
    void buildWorkTimeTab(QWidget* tab);
    void buildMenus();
    void enrolFinger(int index);
    void verify();
    void ApplyUserRights();
    void ClearEmpForm();
    void fillForm(const EmployeeForm& form);
    // The employee the form holds: what the clerk gave, and for each field the clerk left
    // as it showed the loaded employee, the stored value itself (a box may show it in
    // another form: a mask, a list without its choice).
    EmployeeForm readForm() const;
    // The fields as the controls hold them.
    EmployeeForm readControls() const;
    void setWorkStatus(const QString& stored);
    void updateWorkStatusOptions();
    void nodeSelected(const QModelIndex& index);
    void departmentChosen(const QString& department);
    void positionChosen(const QString& position, bool fromWorkTab);
    void loadSchedule(const QString& department, const QString& position);
    // Shows `department` and `position` in both tabs, each position list holding that
    // department's positions.
    void showDepartmentAndPosition(const QString& department, const QString& position);
    // After another window may have changed the loaded employee: shows it again from the
    // database when it changed, else shows its department and position again.
    void refreshLoadedEmployee();
    std::vector<ScheduleRow> readSchedule() const;
    void showSchedule(const std::vector<ScheduleRow>& rows);
    void listRecordChosen(int index);
    void choosePhoto();
    void showPhoto(const QByteArray& bytes);
    void openDepartments();

    db::Connection& conn_;
    platform::ScannerSdk& sdk_;
    records::UserScope scope_;
    std::unique_ptr<FingerSession> session_;

    // A date box and the stored text it was filled from: an unchanged box writes that
    // text back (an empty date stays empty).
    struct LoadedDate {
        QString text;
        QDate shown;
    };
    void showDate(QDateEdit* box, LoadedDate& loaded, const QString& stored);
    QString dateText(const QDateEdit* box, const LoadedDate& loaded) const;

    // State of the form.
    bool newEmp_ = false;
    QString pxEmpID_;
    std::optional<EmployeeForm> loaded_;  // the employee as loaded from the database
    std::optional<EmployeeForm> shownLoaded_;  // the controls as they showed loaded_
    LoadedDate loadedBirthDay_, loadedWorkStart_;
    std::optional<QByteArray> loadedPhoto_;  // the stored photo shown with loaded_
    std::optional<QByteArray> chosenPhoto_;  // the picture chosen since the employee was shown
    // The position whose schedule the work-time tab shows, and the names it was shown by.
    QString schedulePosId_, scheduleDepartment_, schedulePosition_;
    std::vector<ScheduleRow> scheduleShown_;  // the week's rows as loaded, with their stored columns
    bool savedMessage_ = true;
    // The last save was refused because the employee changed since the form was filled.
    bool staleForm_ = false;
    int enrolStartDelay_ = 500;

    QTreeView* tree_;
    QStandardItemModel* model_;
    FingerPanel* panel_;
    QLineEdit* code_;
    QComboBox* titleTh_;
    QLineEdit* name_;
    QComboBox* titleEn_;
    QLineEdit* nameEn_;
    QPlainTextEdit* address_;
    QComboBox* province_;
    QLineEdit* post_;
    QLineEdit* tel_;
    QLineEdit* idCard_;
    QDateEdit* birthDay_;
    QComboBox* blood_;
    QDateEdit* workStart_;
    QCheckBox* useKeys_;
    QLineEdit* bank_;
    QComboBox* department_;
    QComboBox* position_;
    QComboBox* cmbTimeWork_;
    QLineEdit* amount_;
    QComboBox* payType_;
    QLineEdit* hours_;
    QLineEdit* relax_;
    QLabel* photo_;
    QPushButton* photoButton_;
    QGroupBox* workStatusBox_;
    QCheckBox* check1_;
    QRadioButton* option1_;
    QRadioButton* option2_;
    QRadioButton* option3_;
    QDateEdit* d2_;
    QPushButton* xbtnNEW_;
    QPushButton* btnsave_;
    QPushButton* xbtnDel_;
    QPushButton* exit_;
    QPushButton* cmdDep_;
    QComboBox* cmbListRecord_;
    QPushButton* btnverifile_;
    QAction* menuNew_;
    QAction* menuSave_;

    // Work-time tab.
    QComboBox* department2_;
    QComboBox* position2_;
    QRadioButton* optAdd_;
    QRadioButton* optEdit_;
    QPushButton* saveTime_;
    QPushButton* copy_;
    QPushButton* clear_;
    QTableWidget* timeGrid_;
};

}  // namespace att::enrol
