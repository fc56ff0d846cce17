/*
 * Two modal dialogs work over the company list. objCompany reads its three boxes into one entry
 * and hands it to saveCompanyEntry. objCompanyReport loads the entries with companyEntries, keeps
 * them in entries_ in row order and shows them through a ReportGrid model in a single-selection
 * table view. Choosing and deleting both go through onCurrentEntry, which maps the selected row
 * back to its stored copy in entries_ and passes that copy to chooseCompany or deleteCompanyEntry.
 * A database error becomes a message box and stops the action, and a refused outcome reloads the
 * grid so the rows and entries_ match the stored list again.
 */
#include "reports/objCompany.h"

#include "platform/Prompt.h"
#include "reports/CompanyHeader.h"
#include "reports/WidgetNames.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/ColumnTextBox.h"
#include "shared/ui/WindowUtil.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace att::reports {

namespace {

const QString kResult = QStringLiteral("ผลการทำงาน");
const QString kWarning = QStringLiteral("คำเตือน");

}  // namespace

// ---------------------------------------------------------------- editor

objCompany::objCompany(db::Connection& conn, QWidget* parent) : QDialog(parent), conn_(conn)
{
    setObjectName(QStringLiteral("objCompany"));
    setWindowTitle(QStringLiteral("การบันทึกข้อมูลบริษัท"));
    setFont(shared::thaiFont(font()));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* frame = named(new QGroupBox(QStringLiteral("ข้อมูลเกี่ยวกับบริษัท"), this), QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    txtCompany_Name_ = named(new QLineEdit(frame), QStringLiteral("txtCompany_Name"));
    txtCompany_Address_ = named(new QPlainTextEdit(frame), QStringLiteral("txtCompany_Address"));
    txtCompany_Address_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCompany_Address_->setFixedHeight(80);
    txtCompany_Tel_ = named(new QLineEdit(frame), QStringLiteral("txtCompany_Tel"));
    // What is typed or pasted stops at the width of the column it is saved to.
    shared::limitToColumn(txtCompany_Name_, QStringLiteral("CompanyList"), QStringLiteral("com_Name"));
    shared::limitToColumn(txtCompany_Address_, QStringLiteral("CompanyList"), QStringLiteral("com_Address"));
    shared::limitToColumn(txtCompany_Tel_, QStringLiteral("CompanyList"), QStringLiteral("com_Tel"));
    grid->addWidget(new QLabel(kCompanyNameField, frame), 0, 0);
    grid->addWidget(txtCompany_Name_, 0, 1);
    grid->addWidget(new QLabel(kCompanyAddressField, frame), 1, 0, Qt::AlignTop);
    grid->addWidget(txtCompany_Address_, 1, 1);
    grid->addWidget(new QLabel(kCompanyTelField, frame), 2, 0);
    grid->addWidget(txtCompany_Tel_, 2, 1);

    auto* save = named(new QPushButton(QStringLiteral("บันทึก"), this), QStringLiteral("Command1"));
    auto* close = named(new QPushButton(QStringLiteral("จบการทำงาน"), this), QStringLiteral("Command2"));
    // With auto-default off, neither button becomes the dialog's default, so pressing Enter in a
    // box does not save or close.
    save->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &objCompany::Command1_Click);
    // Closing goes through accept, so this dialog ends as Accepted whether or not anything was
    // saved.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addLayout(buttons);
    resize(420, 230);
}

void objCompany::Command1_Click()
{
    try {
        // The entry takes name, address and telephone in that order; no box is checked here, so
        // empty text is passed on as it is.
        saveCompanyEntry(conn_, {txtCompany_Name_->text(), txtCompany_Address_->toPlainText(), txtCompany_Tel_->text()});
    } catch (const db::DbError& e) {
        // The boxes keep what was typed, for a save again.
        platform::message(QStringLiteral("ผิดพลาด"),
                          QStringLiteral("บันทึกข้อมูลบริษัทไม่สำเร็จ\n") + db::saveFailureText(conn_, e),
                          platform::Icon::Critical);
        return;
    }
    platform::message(kResult, QStringLiteral("บันทึกข้อมูลบริษัทเรียบร้อยแล้ว"), platform::Icon::Information);
    // The boxes are emptied only after a save that did not throw, so the next entry starts blank.
    txtCompany_Name_->clear();
    txtCompany_Address_->clear();
    txtCompany_Tel_->clear();
}

// ---------------------------------------------------------------- chooser

objCompanyReport::objCompanyReport(db::Connection& conn, QWidget* parent) : QDialog(parent), conn_(conn)
{
    setObjectName(QStringLiteral("objCompanyReport"));
    setWindowTitle(QStringLiteral("เลือกหัวข้อรายงาน"));
    setFont(shared::thaiFont(font()));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    grid_ = new ReportGrid(this);
    grid_->setDrawing(false);
    // The keys info1 to info4 are the ones addgird fills with setValue, and the widths 50, 200,
    // 200 and 100 are copied to the view's columns after each reload.
    grid_->addColumn({QStringLiteral("info1"), QStringLiteral(" ลำดับที่"), 50});
    grid_->addColumn({QStringLiteral("info2"), QStringLiteral("ชื่อบริษัท"), 200});
    grid_->addColumn({QStringLiteral("info3"), QStringLiteral(" ที่อยู่"), 200});
    grid_->addColumn({QStringLiteral("info4"), QStringLiteral(" เบอร์โทรศัพท์"), 100});
    grid_->setDrawing(true);

    iGrid1_ = named(new QTableView(this), QStringLiteral("iGrid1"));
    iGrid1_->setModel(grid_);
    iGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    iGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    iGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    iGrid1_->verticalHeader()->hide();
    // The lambda ignores the clicked index, so the row used is the one in the selection model, the
    // same path cmdChoose takes.
    connect(iGrid1_, &QTableView::doubleClicked, this, [this] { SumitData(); });

    auto* del = named(new QPushButton(QStringLiteral("ลบรายชื่อ"), this), QStringLiteral("cmdDel"));
    auto* choose = named(new QPushButton(QStringLiteral("ตกลง"), this), QStringLiteral("cmdChoose"));
    auto* close = named(new QPushButton(QStringLiteral("จบการทำงาน"), this), QStringLiteral("cmdExit"));
    for (QPushButton* b : {del, choose, close})
        b->setAutoDefault(false);
    connect(del, &QPushButton::clicked, this, &objCompanyReport::cmdDel_Click);
    connect(choose, &QPushButton::clicked, this, &objCompanyReport::SumitData);
    // Closing rejects, so the dialog ends as Accepted only through SumitData after a choice
    // succeeded.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(choose);
    buttons->addWidget(close);
    auto* top = new QVBoxLayout(this);
    top->addWidget(iGrid1_);
    top->addLayout(buttons);
    resize(600, 320);
    // The reload runs last because it needs both grid_ and iGrid1_ to exist.
    addgird();
}

void objCompanyReport::addgird()
{
    // entries_ is emptied first so that when the read throws, the grid is rebuilt with no rows
    // rather than the old ones, and rows and entries_ stay in step.
    entries_.clear();
    try {
        entries_ = companyEntries(conn_);
    } catch (const db::DbError& e) {
        platform::message(kWarning, QStringLiteral("อ่านรายชื่อบริษัทไม่สำเร็จ\n") + db::failureReason(conn_, e), platform::Icon::Critical);
    }
    grid_->setDrawing(false);
    grid_->clear();
    grid_->setAlternateColour(QColor(255, 240, 255));
    for (const CompanyEntry& e : entries_) {
        const int row = grid_->addRow();
        grid_->setValue(row, QStringLiteral("info1"), e.index);
        grid_->setValue(row, QStringLiteral("info2"), e.company.name);
        grid_->setValue(row, QStringLiteral("info3"), e.company.address);
        grid_->setValue(row, QStringLiteral("info4"), e.company.tel);
    }
    grid_->setDrawing(true);
    // The view's widths come from the grid's column definitions after every reload, for example
    // column 1 gets 200.
    for (int c = 0; c < grid_->columnCountOf(); ++c)
        iGrid1_->setColumnWidth(c, grid_->columnDefs()[size_t(c)].width);
}

int objCompanyReport::currentRow() const
{
    const QModelIndexList rows = iGrid1_->selectionModel()->selectedRows();
    // Single selection means at most one selected row; the result is 1-based so 0 can mean none,
    // e.g. the third row gives 3.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

bool objCompanyReport::onCurrentEntry(const QString& noChoice, const QString& failed,
                                      EntryOutcome (*action)(db::Connection&, const CompanyEntry&))
{
    const int row = currentRow();
    if (row == 0) {
        platform::message(kWarning, noChoice, platform::Icon::Critical);
        return false;
    }
    // The entry as the row shows it, as it was read.
    const CompanyEntry shown = entries_.at(size_t(row - 1));
    EntryOutcome outcome;
    try {
        outcome = action(conn_, shown);
    } catch (const db::DbError& e) {
        platform::message(kWarning, failed + QLatin1Char('\n') + db::saveFailureText(conn_, e),
                          platform::Icon::Critical);
        return false;
    }
    if (!outcome.done) {
        // The list is shown again as stored, for the user to choose again.
        addgird();
        platform::message(kWarning,
                          outcome.refusal + QStringLiteral("\nรายชื่อบริษัทแสดงตามข้อมูลล่าสุดแล้ว กรุณาเลือกอีกครั้ง"),
                          platform::Icon::Warning);
        return false;
    }
    return true;
}

void objCompanyReport::SumitData()
{
    // Passing the operation as a function pointer lets one routine serve both choosing and
    // deleting, with only the messages differing.
    if (!onCurrentEntry(QStringLiteral("กรุณาเลือกข้อมูลที่ต้องการ"), QStringLiteral("เลือกข้อมูลบริษัทไม่สำเร็จ"),
                        &chooseCompany))
        return;
    platform::message(kResult, QStringLiteral("เลือกข้อมูลบริษัทเรียบร้อยแล้ว"), platform::Icon::Information);
    // The dialog closes as Accepted only after chooseCompany reported the entry done.
    accept();
}

void objCompanyReport::cmdDel_Click()
{
    if (!onCurrentEntry(QStringLiteral("กรุณาเลือกข้อมูลที่ต้องการจะลบก่อน"), QStringLiteral("ลบข้อมูลบริษัทไม่สำเร็จ"),
                        &deleteCompanyEntry))
        return;
    platform::message(QStringLiteral("การประมวลผล"), QStringLiteral("ลบข้อมูลบริษัทที่ต้องการเสร็จสมบูรณ์"),
                      platform::Icon::Information);
    // After a delete the grid is rebuilt so the removed entry's row and its place in entries_
    // disappear together.
    addgird();
}

}  // namespace att::reports
