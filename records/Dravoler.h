#pragma once
// The records manager window, the back office's main window: the employee tree and the
// employee panel, the date range, the day-record and raw-punch tabs, the tool bar and the
// menus from which the processing run, the reports, the time windows, the text-file
// import and the other programs are reached.

#include "records/ProcessRuns.h"
#include "records/RawPunches.h"
#include "records/UserScope.h"
#include "shared/db/Database.h"

#include <QMainWindow>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QTreeView;

namespace att::records {

class DayRecordView;

// What the window reaches beyond itself; each has a default but the report window,
// which the program sets.
struct DravolerServices {
    ProcessRuns* runs = nullptr;  // default: the engine's runs
    // Starts a program of the suite's folder ("Drubex.exe"); false when it cannot.
    std::function<bool(const QString& fileName)> startProgram;
    std::function<void(QWidget* window)> showReports;      // the report window, modeless
    std::function<void(QWidget* window)> showTimeWindows;  // the time windows dialog, modal
    std::function<void(QWidget* window)> showAbout;        // the About box, modal
    int clientUpdatePassMs = 3000;                         // the client-update progress bar
};

class Dravoler : public QMainWindow {
    Q_OBJECT
public:
    Dravoler(db::Connection& conn, const UserScope& scope, DravolerServices services = {},
             QWidget* parent = nullptr);
    ~Dravoler() override;

    // Recomputes the work types and builds the tree afresh.
    void setUpDataNewTree();
    // Recomputes nPosition.WorkID from the schedules.
    void ImportRoundTime();
    // Appends the punches of an employee on a day (a day key) to the raw-punch grid, of
    // the chosen terminal when "เลือกเครื่องลงเวลา" is selected.
    void pRecordTimeIN_OUT(const QString& humanId, const QString& dayKey);

    // The employee shown in the panel; empty when the chosen node is no employee.
    const QString& nid() const { return nid_; }
    bool chkupdate() const { return chkupdate_; }
    QStandardItemModel* treeModel() const { return treeModel_; }
    // The status bar's line on the last import or processing run; empty before one.
    QString outcomeText() const;
    RawPunchModel* rawPunchModel() const { return rawModel_; }

signals:
    // The window was closed (the user's edits were settled): the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar(QWidget* parent, QBoxLayout* into);
    QWidget* buildLeft(QWidget* parent);
    QWidget* buildPanel(QWidget* parent);
    QWidget* buildDateRange(QWidget* parent);
    QWidget* buildDayTab(QWidget* parent);
    QWidget* buildRawTab(QWidget* parent);
    void buildMenus();
    void applyRight();
    void loadWindow();

    // Commands.
    void btnExit_Click();
    void XPButton4_Click();
    void btnProcess_Click();
    void btnReport_Click();
    void btnexport_Click();
    void btnSetting_Click();
    void mnuinput_Click();
    void mnuUpdate_Click();
    void mnuabout_Click();
    void BtnSearch_Click();
    void cmdRecordTime_Click();
    void XPButton2_Click();
    void XPButton3_Click();
    void chkPos_Click();
    void opCom_Click();
    void dateChanged();
    void nodeChosen(const class QModelIndex& current);
    // Makes `node` the tree's current node again without choosing it.
    void returnToNode(const QModelIndex& node);

    // Writes the grid's punches through `write` on a copy of its rows: on success the
    // grid shows the rows as written and `done` is said; on a failure `failed` and the
    // reason, and the grid stays as it was (nothing was written).
    void writeRawPunches(std::vector<RawPunch> rows, const std::function<void(std::vector<RawPunch>&)>& write,
                         const QString& failed, const QString& nothingWritten, const QString& done);
    void showOutcome(const QString& text);
    // After a run of this window over `selection` and first..last: the day records on
    // screen that the run rewrote are shown again, unless the grid holds unsaved edits
    // (the next save then judges what the run changed).
    void refreshAfterRun(const engine::Selection& selection, const QDate& first, const QDate& last);
    int defaultTreeWidth() const;
    void showDefaultPicture();
    void resetPanel();
    bool writable() const;
    void reportDbError(const QString& what, const db::DbError& e);

    db::Connection& conn_;
    UserScope scope_;
    DravolerServices services_;
    std::unique_ptr<ProcessRuns> ownRuns_;

    QString nid_;
    bool revertingNode_ = false;         // the tree goes back to the node whose rows stay
    QPersistentModelIndex shownNode_;  // the node the panel and the grids show
    bool chkupdate_ = false;
    bool ChSpec_ = false;

    QStandardItemModel* treeModel_ = nullptr;
    RawPunchModel* rawModel_ = nullptr;
    QTreeView* tvwColumns_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    QLabel* imgEmp_ = nullptr;
    QLabel* lbDetailEmp_[4] = {};
    QDateEdit* dtpBegin_ = nullptr;
    QDateEdit* dtpEnd_ = nullptr;
    QLabel* lbDateTotal_ = nullptr;
    QRadioButton* opRawData_ = nullptr;
    QRadioButton* opAllProcess_ = nullptr;
    QCheckBox* chkPos_ = nullptr;
    DayRecordView* dayView_ = nullptr;  // the day-record tab
    QTableView* igTimeInOut_ = nullptr;
    QRadioButton* opComAll_ = nullptr;
    QRadioButton* opComSelect_ = nullptr;
    QComboBox* cmbComSelect_ = nullptr;
    QLabel* lblOutcome_ = nullptr;
    QList<QWidget*> rightWidgets_;
    QList<QAction*> rightActions_;
};

}  // namespace att::records
