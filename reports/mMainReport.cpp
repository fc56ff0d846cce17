/*
 * Runs the report window: an MDI area holding one document window whose table shows the shared
 * ReportGrid, a toolbar that chooses the report type and its dates or year, and two docked panels
 * whose checked list items pick who a report covers. Choosing a type resets the grid's columns and
 * rows. A show button builds rows into the grid through builder_ while the window is marked busy.
 * The print button copies the grid into the type's work table, then opens or reuses one
 * ReportViewer per viewer name with the document loaded from that table. Database failures are
 * caught at each step and shown in a message.
 */
#include "reports/mMainReport.h"

#include "engine/Calendar.h"
#include "engine/objProcess.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "records/WindowParts.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPanels.h"
#include "reports/ReportPrint.h"
#include "reports/ReportViewer.h"
#include "reports/objCompany.h"
#include "reports/WidgetNames.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/WindowUtil.h"
#include "shared/ui/WrappingHeader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace att::reports {

namespace {

// The title of every failure message this window shows.
const QString kError = QStringLiteral("ผิดพลาด");
// The caption of the three show buttons.
const QString kShow = QStringLiteral("แสดงรายงาน");

// The please-wait window of a build, kept while the busy state lasts.
std::unique_ptr<engine::ProcessWindowScope> gBusyWindow;

}  // namespace

// ---------------------------------------------------------------- document window


frmDocument::frmDocument(ReportGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    // The table shows grid_ directly, so every grid change appears at once. Cells cannot be
    // edited, and clicking selects whole rows.
    setObjectName(QStringLiteral("frmDocument"));
    vblReport_ = named(new QTableView(this), QStringLiteral("vblReport"));
    vblReport_->setHorizontalHeader(new shared::WrappingHeader(vblReport_));
    vblReport_->setModel(grid_);
    vblReport_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vblReport_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vblReport_->setWordWrap(false);
    vblReport_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    // The grid sits 120 and 240 twips from the corner and leaves 2 pixels at the far sides.
    layout->setContentsMargins(8, 16, 2, 2);
    layout->addWidget(vblReport_);
    // A model reset can bring new column definitions, so the widths are applied again each time.
    connect(grid_, &QAbstractItemModel::modelReset, this, &frmDocument::applyColumns);
    applyColumns();
}

// A width of 0 hides a column and a positive width sets it. A negative width leaves the column
// visible at its current width. Every row takes the grid's row height.
void frmDocument::applyColumns()
{
    vblReport_->verticalHeader()->setDefaultSectionSize(grid_->rowHeight());
    const auto& cols = grid_->columnDefs();
    for (int c = 0; c < int(cols.size()); ++c) {
        vblReport_->setColumnHidden(c, cols[size_t(c)].width == 0);
        if (cols[size_t(c)].width > 0)
            vblReport_->setColumnWidth(c, cols[size_t(c)].width);
    }
}

// ---------------------------------------------------------------- window

mMainReport::mMainReport(db::Connection& conn, const records::UserScope& scope, QWidget* parent)
    : QMainWindow(parent), conn_(conn), scope_(scope), grid_(new ReportGrid(this)), builder_(conn, *grid_)
{
    setObjectName(QStringLiteral("mMainReport"));
    setWindowTitle(QStringLiteral("รายงาน"));
    setFont(shared::thaiFont(font()));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The builder calls this during a build, so events can reach the window mid-build. That is why
    // showReport, printReport and chooseYear check busy_.
    builder_.setYield([] { QApplication::processEvents(); });

    mdi_ = named(new QMdiArea(this), QStringLiteral("mdiReport"));
    setCentralWidget(mdi_);
    buildMenus();
    buildToolBar();
    buildPanels();
    auto* status = named(new QStatusBar(this), QStringLiteral("sbrMain"));
    status->addWidget(new QLabel(QStringLiteral("Reports "), status));
    setStatusBar(status);
    // Runs last, once every widget it fills exists.
    loadWindow();
}

mMainReport::~mMainReport()
{
    // Viewers have no parent, so they are deleted here. A viewer already closed has deleted
    // itself, which leaves its QPointer null, and deleting null does nothing.
    for (auto& [name, viewer] : viewers_)
        delete viewer.data();
}

void mMainReport::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&ไฟล์ข้อมูล"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // Closing only hides this window, because deletion on close is switched off.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* general = menuBar()->addMenu(QStringLiteral("รายงานทั่วไป"));
    mnunew_ = general->addAction(QStringLiteral("รายงานพิเศษ"));
    mnunew_->setObjectName(QStringLiteral("mnunew"));
    // The checked state switches between the normal type list (Combo9) and the special one
    // (Combo10). Show and print read it as the special flag.
    mnunew_->setCheckable(true);
    connect(mnunew_, &QAction::triggered, this, &mMainReport::mnunew_Click);
    company_ = general->addAction(QStringLiteral("เลือกหัวข้อบริษัทในรายงาน"));
    company_->setObjectName(QStringLiteral("company"));
    connect(company_, &QAction::triggered, this, &mMainReport::company_Click);
    addcompany_ = general->addAction(QStringLiteral("เพิ่มรายชื่อบริษัท"));
    addcompany_->setObjectName(QStringLiteral("addcompany"));
    connect(addcompany_, &QAction::triggered, this, &mMainReport::addcompany_Click);
    menuBar()->addMenu(QStringLiteral("ช่วยเหลือ"));
}

void mMainReport::buildToolBar()
{
    auto* bar = named(new QToolBar(QStringLiteral("Picture1"), this), QStringLiteral("Picture1"));
    bar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, bar);
    auto* box = new QWidget(bar);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(named(new QLabel(QStringLiteral("ประเภทรายงาน"), box), QStringLiteral("Label3")));
    Combo9_ = named(new QComboBox(box), QStringLiteral("Combo9"));
    Combo9_->setMinimumWidth(260);
    Combo10_ = named(new QComboBox(box), QStringLiteral("Combo10"));
    Combo10_->setMinimumWidth(260);
    // Combo10 starts hidden and disabled. After that, mnunew_Click and EndReportBusy keep exactly
    // one of the two type combos enabled.
    Combo10_->hide();
    Combo10_->setEnabled(false);
    row->addWidget(Combo9_);
    row->addWidget(Combo10_);
    // activated fires only on a user's choice, not on setCurrentIndex, so loadWindow's reset to -1
    // does not run these handlers.
    connect(Combo9_, &QComboBox::activated, this, &mMainReport::chooseType);
    connect(Combo10_, &QComboBox::activated, this, &mMainReport::chooseSpecial);

    Frame2_ = named(new QFrame(box), QStringLiteral("Frame2"));
    auto* f2 = new QHBoxLayout(Frame2_);
    f2->setContentsMargins(0, 0, 0, 0);
    dtpBegin_ = records::dayKeyPicker(Frame2_, QStringLiteral("dtpBegin"));
    dtpEnd_ = records::dayKeyPicker(Frame2_, QStringLiteral("dtpEnd"));
    // Holds the period's day count; showReport reads this text back as the request's day count.
    lbSumDate_ = named(new QLabel(QStringLiteral("0"), Frame2_), QStringLiteral("lbSumDate"));
    f2->addWidget(named(new QLabel(QStringLiteral("วันที่"), Frame2_), QStringLiteral("Label1")));
    f2->addWidget(dtpBegin_);
    f2->addWidget(named(new QLabel(QStringLiteral("ถึง"), Frame2_), QStringLiteral("Label2")));
    f2->addWidget(dtpEnd_);
    f2->addWidget(named(new QLabel(QStringLiteral("จำนวนวันรวม"), Frame2_), QStringLiteral("Label7")));
    f2->addWidget(lbSumDate_);
    f2->addWidget(named(new QLabel(QStringLiteral("วัน"), Frame2_), QStringLiteral("Label8")));
    // The period frame, the single-day frame and the year combo all start hidden until a chosen
    // type's input shows one of them.
    Frame2_->hide();
    row->addWidget(Frame2_);
    connect(dtpBegin_, &QDateEdit::dateChanged, this, &mMainReport::dateChanged);
    connect(dtpEnd_, &QDateEdit::dateChanged, this, &mMainReport::dateChanged);

    Frame3_ = named(new QFrame(box), QStringLiteral("Frame3"));
    auto* f3 = new QHBoxLayout(Frame3_);
    f3->setContentsMargins(0, 0, 0, 0);
    dtpWork_ = records::dayKeyPicker(Frame3_, QStringLiteral("dtpWork"));
    f3->addWidget(named(new QLabel(QStringLiteral("วันที่"), Frame3_), QStringLiteral("Label4")));
    f3->addWidget(dtpWork_);
    Frame3_->hide();
    row->addWidget(Frame3_);

    cmbYear_ = named(new QComboBox(box), QStringLiteral("cmbYear"));
    cmbYear_->hide();
    row->addWidget(cmbYear_);
    // Choosing a year fills the grid with that year's holidays at once.
    connect(cmbYear_, &QComboBox::textActivated, this, &mMainReport::chooseYear);

    Image3_ = named(new QToolButton(box), QStringLiteral("Image3"));
    Image3_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Image3_->setText(QStringLiteral("พิมพ์"));
    Image3_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Image3_->setToolTip(QStringLiteral("พิมพ์รายงาน"));
    Image3_->setCursor(Qt::PointingHandCursor);
    Image3_->setAutoRaise(true);  // lit while the mouse is over it
    connect(Image3_, &QToolButton::clicked, this, &mMainReport::printReport);
    row->addWidget(Image3_);
    row->addStretch();
    bar->addWidget(box);
}

void mMainReport::buildPanels()
{
    // Pages are named picTab_0 to picTab_3 across both panels, by the index each call passes.
    auto page = [](QTabWidget* tabs, int index, const QString& caption) {
        auto* p = named(new QWidget(tabs), QStringLiteral("picTab_%1").arg(index));
        tabs->addTab(p, caption);
        return p;
    };
    auto list = [](QWidget* parent, const QString& name) { return named(new QListWidget(parent), name); };
    // Each show button builds for its own tab. The tab decides which list's checked items go into
    // the request.
    auto button = [this](QWidget* parent, const QString& name, Tab tab) {
        auto* b = named(new QPushButton(kShow, parent), name);
        connect(b, &QPushButton::clicked, this, [this, tab] { showReport(tab); });
        return b;
    };
    QFont tabFont(QStringLiteral("Tahoma"), 9, QFont::Bold);

    // The two docked panels of tabs, each pinnable to its side.
    auto panel = [this, &tabFont](const QString& dockName, const QString& tabsName, Qt::DockWidgetArea area) {
        auto* dock = named(new QDockWidget(this), dockName);
        // The panels can be moved and floated but not closed.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        auto* tabs = named(new QTabWidget(dock), tabsName);
        tabs->tabBar()->setFont(tabFont);
        dock->setWidget(tabs);
        addDockWidget(area, dock);
        return tabs;
    };
    // Left: positions and departments.
    tabLeft_ = panel(QStringLiteral("dockLeft"), QStringLiteral("tabLeft"), Qt::LeftDockWidgetArea);
    QWidget* pos = page(tabLeft_, 0, QStringLiteral("ตำแหน่ง"));
    {
        auto* l = new QVBoxLayout(pos);
        l->setContentsMargins(2, 4, 2, 4);
        l->addWidget(named(new QLabel(QStringLiteral("แผนก/ฝ่าย"), pos), QStringLiteral("lblInfo_0")));
        Combo1_ = named(new QComboBox(pos), QStringLiteral("Combo1"));
        l->addWidget(Combo1_);
        lstResults_ = list(pos, QStringLiteral("lstResults"));
        l->addWidget(lstResults_);
        Command3_ = button(pos, QStringLiteral("Command3"), Tab::Position);
        l->addWidget(Command3_, 0, Qt::AlignHCenter);
        connect(Combo1_, &QComboBox::activated, this, &mMainReport::Combo1_Click);
    }
    QWidget* dep = page(tabLeft_, 1, QStringLiteral("แผนก/ฝ่าย"));
    {
        auto* l = new QVBoxLayout(dep);
        l->setContentsMargins(2, 4, 2, 4);
        List1_ = list(dep, QStringLiteral("List1"));
        l->addWidget(List1_);
        Command1_ = button(dep, QStringLiteral("Command1"), Tab::Department);
        l->addWidget(Command1_, 0, Qt::AlignHCenter);
    }
    // The department page is shown first.
    tabLeft_->setCurrentIndex(1);

    // Right: employees and the "Qivrane" page.
    tabRight_ = panel(QStringLiteral("dockRight"), QStringLiteral("tabRight"), Qt::RightDockWidgetArea);
    QWidget* emp = page(tabRight_, 2, QStringLiteral("พนักงาน"));
    {
        auto* l = new QVBoxLayout(emp);
        l->setContentsMargins(2, 4, 2, 4);
        l->addWidget(named(new QLabel(QStringLiteral("แผนก/ฝ่าย"), emp), QStringLiteral("lblInfo_1")));
        Combo7_ = named(new QComboBox(emp), QStringLiteral("Combo7"));
        l->addWidget(Combo7_);
        l->addWidget(named(new QLabel(QStringLiteral("ตำแหน่ง"), emp), QStringLiteral("lblInfo_2")));
        Combo8_ = named(new QComboBox(emp), QStringLiteral("Combo8"));
        l->addWidget(Combo8_);
        List2_ = list(emp, QStringLiteral("List2"));
        l->addWidget(List2_);
        Command2_ = button(emp, QStringLiteral("Command2"), Tab::Employee);
        l->addWidget(Command2_, 0, Qt::AlignHCenter);
        connect(Combo7_, &QComboBox::activated, this, &mMainReport::Combo7_Click);
        connect(Combo8_, &QComboBox::activated, this, &mMainReport::Combo8_Click);
    }
    QWidget* about = page(tabRight_, 3, QStringLiteral("Qivrane"));
    {
        auto* l = new QVBoxLayout(about);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(named(new QGroupBox(QStringLiteral("Comment"), about), QStringLiteral("Frame1")));
    }
}

void mMainReport::NewReportDoc()
{
    // Every action calls this first. While a document window is set, it does nothing.
    if (docWindow_)
        return;
    // The document window shares grid_, so rows built earlier stay visible in it.
    document_ = new frmDocument(grid_);
    docWindow_ = mdi_->addSubWindow(document_);
    docWindow_->setObjectName(QStringLiteral("frmDocumentWindow"));
    docWindow_->setAttribute(Qt::WA_DeleteOnClose);
    // The title is the chosen type's text, which is empty while no type is chosen.
    docWindow_->setWindowTitle(Combo9_ ? Combo9_->currentText() : QString());
    // Maximised, the window's icon stands in the menu bar's corner.
    docWindow_->setWindowIcon(shared::programIcon());
    docWindow_->showMaximized();
}

// Replaces the items with checkable, unchecked ones, so a refill drops any earlier checks.
void mMainReport::fillList(QListWidget* list, const QStringList& items)
{
    list->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void mMainReport::reportFailure(const QString& what, const QString& reason)
{
    // When there is a reason, it goes on a second line under the text saying what failed.
    platform::message(kError, reason.isEmpty() ? what : what + QLatin1Char('\n') + reason, platform::Icon::Critical);
}

void mMainReport::loadWindow()
{
    // The company actions follow the user's write access; their handlers check it again.
    company_->setEnabled(scope_.readWrite);
    addcompany_->setEnabled(scope_.readWrite);
    NewReportDoc();
    // The startup columns stand until a type is chosen.
    grid_->setColumns(startupColumns());
    document_->applyColumns();

    Combo1_->addItem(allPositionsItem());
    Combo7_->addItem(allEmployeesItem());
    // On failure, whatever was filled before the error stays, next to the "all" items added above.
    // Loading then goes on with the type lists and dates.
    try {
        const QStringList departments = panelDepartments(conn_, scope_);
        fillList(List1_, departments);
        Combo1_->addItems(departments);
        Combo7_->addItems(departments);
        const QStringList positions = panelPositions(conn_, scope_);
        fillList(lstResults_, positions);
        Combo8_->addItems(positions);
        // No position is preselected.
        Combo8_->setCurrentIndex(-1);
    } catch (const db::DbError& e) {
        reportFailure(QStringLiteral("อ่านรายการแผนกและตำแหน่งไม่สำเร็จ"), db::failureReason(conn_, e));
    }
    for (const ReportType& t : specialReports())
        Combo10_->addItem(t.name);
    for (const ReportType& t : reportTypes())
        Combo9_->addItem(t.name);
    // Neither type list starts with a choice, so the user must pick one.
    Combo9_->setCurrentIndex(-1);
    Combo10_->setCurrentIndex(-1);

    const QDate today = platform::now().date();
    cmbYear_->addItems(yearList(today, engine::systemCalendar()));
    cmbYear_->setCurrentIndex(-1);
    dtpWork_->setDate(today);
    dtpBegin_->setDate(today);
    // The end date starts one day after the begin date. The direct call sets the day count even
    // when setDate changed nothing and emitted no signal.
    dtpEnd_->setDate(today.addDays(1));
    dateChanged();
}

void mMainReport::dateChanged()
{
    // showReport reads the label's text rather than dayCount_.
    dayCount_ = periodDayCount(dtpBegin_->date(), dtpEnd_->date());
    lbSumDate_->setText(QString::number(dayCount_));
}

void mMainReport::setInputs(Input input)
{
    // At most one of the three inputs is visible, and none is visible for other input kinds.
    Frame2_->setVisible(input == Input::Period);
    Frame3_->setVisible(input == Input::SingleDay);
    cmbYear_->setVisible(input == Input::Year);
}

void mMainReport::chooseType(int index)
{
    // An index with no type does nothing.
    const ReportType* t = reportType(index);
    if (!t)
        return;
    NewReportDoc();
    docWindow_->setWindowTitle(t->name);
    // Drawing is off while columns, inputs and rows change, and is switched on again before the
    // view's column widths are applied.
    grid_->setDrawing(false);
    cmbYear_->hide();
    // Normal types set a row height of 20. Special types keep whatever height was set last.
    grid_->setRowHeight(20);
    grid_->setColumns(t->columns);
    setInputs(t->input);
    // Rows of another type would stand under the wrong headings.
    grid_->clear();
    grid_->setDrawing(true);
    document_->applyColumns();
}

void mMainReport::chooseSpecial(int index)
{
    const ReportType* t = reportType(index, true);
    if (!t)
        return;
    NewReportDoc();
    docWindow_->setWindowTitle(t->name);
    grid_->setDrawing(false);
    cmbYear_->hide();
    grid_->setColumns(t->columns);
    setInputs(t->input);
    grid_->clear();
    grid_->setDrawing(true);
    document_->applyColumns();
}

void mMainReport::mnunew_Click()
{
    // Switching swaps which type combo is visible and enabled, and empties the rows. The previous
    // type's columns stay.
    const bool special = mnunew_->isChecked();
    Combo10_->setVisible(special);
    Combo10_->setEnabled(special);
    Combo9_->setVisible(!special);
    Combo9_->setEnabled(!special);
    NewReportDoc();
    grid_->clear();
}

void mMainReport::chooseYear(const QString& y)
{
    // Empty text (no year chosen) or a running build leaves the grid as it is.
    if (y.isEmpty() || busy_)
        return;
    NewReportDoc();
    std::vector<HolidayRow> rows;
    try {
        rows = holidaysOfYear(conn_, y, engine::systemCalendar());
    } catch (const db::DbError& e) {
        // On failure the grid is emptied before the message is shown.
        grid_->clear();
        reportFailure(QStringLiteral("อ่านวันหยุดประจำปีไม่สำเร็จ"), db::failureReason(conn_, e));
        return;
    }
    grid_->clear();
    // Each holiday fills rpt1 to rpt3 and leaves rpt4 empty.
    for (const HolidayRow& h : rows) {
        grid_->setDrawing(false);
        const int row = grid_->addRow();
        grid_->setValue(row, QStringLiteral("rpt1"), h.number);
        grid_->setValue(row, QStringLiteral("rpt2"), h.date);
        grid_->setValue(row, QStringLiteral("rpt3"), h.name);
        grid_->setValue(row, QStringLiteral("rpt4"), QString());
        grid_->setDrawing(true);
    }
}

// Returns the text of the checked items in list order; the list is empty when nothing is checked.
QStringList mMainReport::checkedItems(QListWidget* list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

void mMainReport::BeginReportBusy()
{
    busy_ = true;
    // The please-wait window stays in gBusyWindow until EndReportBusy resets it.
    gBusyWindow = std::make_unique<engine::ProcessWindowScope>(this);
    for (QWidget* w : std::initializer_list<QWidget*>{dtpWork_, dtpEnd_, dtpBegin_, Combo9_, Combo10_, Image3_,
                                                      Command1_, Command2_, Command3_, cmbYear_})
        w->setEnabled(false);
    // Processing events lets the disabled controls and the wait window paint before the build
    // takes over.
    QApplication::processEvents();
}

void mMainReport::EndReportBusy()
{
    gBusyWindow.reset();
    // The two type combos are left out here and re-enabled by mnunew's state, so only the active
    // type list comes back.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpWork_, dtpEnd_, dtpBegin_, Image3_, Command1_, Command2_,
                                                      Command3_, cmbYear_})
        w->setEnabled(true);
    Combo9_->setEnabled(!mnunew_->isChecked());
    Combo10_->setEnabled(mnunew_->isChecked());
    busy_ = false;
}

void mMainReport::showReport(Tab tab)
{
    if (busy_)
        return;  // no build inside another
    NewReportDoc();
    BuildRequest req;
    // Both type indexes are sent, together with mnunew's state.
    req.type = Combo9_->currentIndex();
    req.special = mnunew_->isChecked();
    req.specialType = Combo10_->currentIndex();
    req.tab = tab;
    // The department tab uses List1, the position tab uses lstResults and the employee tab uses
    // List2.
    req.checkedItems = checkedItems(tab == Tab::Department ? List1_ : tab == Tab::Position ? lstResults_ : List2_);
    // A single-day type, shown by its visible frame, starts at the work date; every other type
    // starts at the period's begin date.
    req.firstDay = Frame3_->isVisible() ? dtpWork_->date() : dtpBegin_->date();
    // The day count is taken from the label's text, as dateChanged wrote it.
    req.dayCount = lbSumDate_->text().toInt();
    req.scope = scope_;
    req.calendar = engine::systemCalendar();
    BeginReportBusy();
    const BuildResult r = builder_.build(req);
    EndReportBusy();
    // A database error is worded through failureReason; otherwise the builder's own failure text
    // is shown.
    if (!r.ok)
        reportFailure(QStringLiteral("สร้างรายงานไม่สำเร็จ"), r.error ? db::failureReason(conn_, *r.error) : r.failure);
}

ReportViewer* mMainReport::viewer(const QString& name) const
{
    const auto it = viewers_.find(name);
    // Null for a name never opened, or for a viewer that has since closed and deleted itself.
    return it == viewers_.end() ? nullptr : it->second.data();
}

void mMainReport::printReport()
{
    if (busy_)
        return;
    NewReportDoc();
    const PrintRequest req{Combo9_->currentIndex(), mnunew_->isChecked(), Combo10_->currentIndex()};
    const PrintResult r = reports::printReport(conn_, *grid_, req,
                                               [this](const db::DbError& e) { return db::saveFailureText(conn_, e); });
    if (!r.ok) {
        reportFailure(QStringLiteral("พิมพ์รายงานไม่สำเร็จ"), r.failure);
        return;
    }
    // A type with no viewer stops after writing its table.
    if (r.viewer.isEmpty())
        return;
    ViewerContext ctx;
    ctx.begin = dtpBegin_->date();
    ctx.end = dtpEnd_->date();
    ctx.work = dtpWork_->date();
    ctx.yearText = cmbYear_->currentText();
    // The title follows the normal type index even when a special report was printed.
    ctx.nameReport = dailyTitle(req.type);
    ctx.calendar = engine::systemCalendar();
    ReportDocument doc;
    try {
        doc = loadReportDocument(conn_, r.viewer, ctx);
    } catch (const db::DbError& e) {
        reportFailure(QStringLiteral("เปิดรายงานไม่สำเร็จ"), db::failureReason(conn_, e));
        return;
    } catch (const std::invalid_argument&) {
        reportFailure(QStringLiteral("เปิดรายงานไม่สำเร็จ"), typeNotAvailableMessage());
        return;
    }
    // operator[] makes an empty slot for a new name. A viewer that closed and deleted itself
    // leaves a null pointer here, so a new one is made.
    QPointer<ReportViewer>& v = viewers_[r.viewer];
    if (!v) {
        v = new ReportViewer(r.viewer);
        // Viewers have no parent and delete themselves when closed.
        v->setAttribute(Qt::WA_DeleteOnClose);
    }
    // One viewer per name is reused; it is redrawn with each new print of its name and brought to
    // the front.
    v->setDocument(doc);
    v->showMaximized();
    v->raise();
    v->activateWindow();
}

void mMainReport::company_Click()
{
    // Checked again here even though the action is disabled without write access.
    if (!scope_.readWrite)
        return;
    objCompanyReport dialog(conn_, this);
    dialog.exec();
}

void mMainReport::addcompany_Click()
{
    if (!scope_.readWrite)
        return;
    objCompany dialog(conn_, this);
    dialog.exec();
}

void mMainReport::Combo1_Click()
{
    // Empty text does nothing.
    const QString text = Combo1_->currentText();
    if (text.isEmpty())
        return;
    try {
        // Replaces the position list with that department's positions. On failure the list is
        // emptied.
        fillList(lstResults_, positionsForChoice(conn_, scope_, text));
    } catch (const db::DbError& e) {
        lstResults_->clear();
        reportFailure(QStringLiteral("อ่านรายการตำแหน่งไม่สำเร็จ"), db::failureReason(conn_, e));
    }
}

void mMainReport::Combo7_Click()
{
    const QString text = Combo7_->currentText();
    if (text.isEmpty())
        return;
    try {
        const EmployeeTabLists lists = employeeTabForDepartment(conn_, scope_, text);
        // The department's positions replace Combo8's items with none selected, and its employees
        // replace List2.
        Combo8_->clear();
        Combo8_->addItems(lists.positions);
        Combo8_->setCurrentIndex(-1);
        fillList(List2_, lists.employees);
    } catch (const db::DbError& e) {
        List2_->clear();
        reportFailure(QStringLiteral("อ่านรายชื่อพนักงานไม่สำเร็จ"), db::failureReason(conn_, e));
    }
}

void mMainReport::Combo8_Click()
{
    const QString text = Combo8_->currentText();
    if (text.isEmpty())
        return;
    QString department;
    try {
        // The call fills department, which is then chosen in Combo7 when any names came back.
        const QStringList names = employeesForPosition(conn_, scope_, text, Combo7_->currentText(), &department);
        fillList(List2_, names);
        if (!names.isEmpty()) {
            // Combo7 follows the position's department without emitting change signals.
            const QSignalBlocker block(Combo7_);
            const int at = Combo7_->findText(department);
            if (at >= 0)
                Combo7_->setCurrentIndex(at);
            else
                Combo7_->setCurrentText(department);
        }
    } catch (const db::DbError& e) {
        // On failure the employee list is emptied before the message is shown.
        List2_->clear();
        reportFailure(QStringLiteral("อ่านรายชื่อพนักงานไม่สำเร็จ"), db::failureReason(conn_, e));
    }
}

}  // namespace att::reports
