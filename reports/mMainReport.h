#pragma once
// The report window: the report type chooser (or the special reports), the period, day or
// year, the side panels with the department, position and employee lists and their
// "แสดงรายงาน" buttons, the document window with the report grid, the print button and
// the company header menus. The logic lives in the catalogue, panels, builder and print
// modules; this window reads its controls, calls them and shows the outcome.

#include "records/UserScope.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportGrid.h"
#include "shared/db/Database.h"

#include <QMainWindow>
#include <QPointer>

#include <map>

class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QTableView;
class QTabWidget;
class QToolButton;

namespace att::reports {

class ReportViewer;

// The report document window: a child window whose client area is the report grid.
class frmDocument : public QWidget {
    Q_OBJECT
public:
    frmDocument(ReportGrid* grid, QWidget* parent = nullptr);
    QTableView* view() const { return vblReport_; }
    // Column widths and row height as the grid holds them.
    void applyColumns();

private:
    ReportGrid* grid_;
    QTableView* vblReport_;
};

class mMainReport : public QMainWindow {
    Q_OBJECT
public:
    mMainReport(db::Connection& conn, const records::UserScope& scope, QWidget* parent = nullptr);
    ~mMainReport() override;

    ReportGrid* grid() const { return grid_; }
    frmDocument* document() const { return document_; }
    int dayCount() const { return dayCount_; }
    bool busy() const { return busy_; }
    // The viewer window of that name, when one has been shown.
    ReportViewer* viewer(const QString& name) const;

    // Commands (the handlers of the controls).
    void chooseType(int index);        // Combo9
    void chooseSpecial(int index);     // Combo10
    void mnunew_Click();               // "รายงานพิเศษ"
    void chooseYear(const QString& y); // cmbYear
    void showReport(Tab tab);          // Command1, Command3, Command2
    void printReport();                // Image3
    void company_Click();
    void addcompany_Click();
    void Combo1_Click();
    void Combo7_Click();
    void Combo8_Click();

    void BeginReportBusy();
    void EndReportBusy();

private:
    void buildToolBar();
    void buildPanels();
    void buildMenus();
    void loadWindow();
    void NewReportDoc();
    void setInputs(Input input);
    void dateChanged();
    QStringList checkedItems(QListWidget* list) const;
    void fillList(QListWidget* list, const QStringList& items);
    void reportFailure(const QString& what, const QString& reason);

    db::Connection& conn_;
    records::UserScope scope_;
    ReportGrid* grid_;
    ReportBuilder builder_;
    int dayCount_ = 0;
    bool busy_ = false;

    QMdiArea* mdi_ = nullptr;
    QPointer<QMdiSubWindow> docWindow_;
    frmDocument* document_ = nullptr;
    QComboBox* Combo9_ = nullptr;
    QComboBox* Combo10_ = nullptr;
    QFrame* Frame2_ = nullptr;
    QFrame* Frame3_ = nullptr;
    QDateEdit* dtpBegin_ = nullptr;
    QDateEdit* dtpEnd_ = nullptr;
    QDateEdit* dtpWork_ = nullptr;
    QLabel* lbSumDate_ = nullptr;
    QComboBox* cmbYear_ = nullptr;
    QToolButton* Image3_ = nullptr;
    QAction* mnunew_ = nullptr;
    QAction* company_ = nullptr;
    QAction* addcompany_ = nullptr;
    QTabWidget* tabLeft_ = nullptr;
    QTabWidget* tabRight_ = nullptr;
    QComboBox* Combo1_ = nullptr;
    QComboBox* Combo7_ = nullptr;
    QComboBox* Combo8_ = nullptr;
    QListWidget* List1_ = nullptr;
    QListWidget* lstResults_ = nullptr;
    QListWidget* List2_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* Command2_ = nullptr;
    QPushButton* Command3_ = nullptr;
    std::map<QString, QPointer<ReportViewer>> viewers_;
};

}  // namespace att::reports
