/*
 * Builds the holiday window and its description dialog, and passes their edits to the holiday
 * functions. A calendar click opens frmdis, and only an accepted description is kept in picked_
 * and the two labels; saveHoliday hands these to addHoliday and clears them after a save. showRows
 * fills the grid from listHolidays, for all years or for one system-calendar year, and each tick
 * cell holds its stored row under kStoredRole. editDescriptions and deleteChecked collect every
 * grid row with that stored row and pass them to updateHolidays or deleteHolidays. They change the
 * grid only when the outcome is Saved. readWrite_ decides which buttons can be used and goes to
 * each write call.
 */
#include "enrol/objHoliday.h"

#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "enrol/FingerSession.h"
#include "enrol/Holidays.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/ColumnTextBox.h"
#include "shared/ui/QtThaiTexts.h"
#include "shared/ui/WindowUtil.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace att::enrol {

using namespace att::platform;

namespace {
// Title of the message that reports a finished grid edit; only editDescriptions uses it.
const QString kResultTitle = QStringLiteral("ผลการทำงาน");
// The tick cell keeps the stored row it shows (Holiday::stored): an edit or a delete is
// compared with, and written to, that row.
constexpr int kStoredRole = Qt::UserRole + 1;
// A save or a read that failed, after its headline, in Thai.
void reportSaveError(const db::Connection& conn, const QString& headline, const db::DbError& e)
{
    message(QStringLiteral("ข้อผิดพลาด"), headline + QLatin1Char('\n') + db::saveFailureText(conn, e), Icon::Critical);
}
void reportReadError(const db::Connection& conn, const QString& headline, const db::DbError& e)
{
    // A read failure puts failureReason after the headline, where a save failure puts
    // saveFailureText.
    message(QStringLiteral("ข้อผิดพลาด"), headline + QLatin1Char('\n') + db::failureReason(conn, e), Icon::Critical);
}

// The grid's description cells: what is typed or pasted in one stops at the width of
// hType, and a longer description stored is edited whole.
class DescriptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line-edit editor gets the hType limit, the same limit frmdis puts on its own box;
        // any other editor is returned as it was created.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            shared::limitToColumn(line, QStringLiteral("HolidayType"), QStringLiteral("hType"));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // A line edit gets the cell's EditRole text through showWhole; any other editor kind loads
        // the cell's data the default way.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            shared::showWhole(line, index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
};

}  // namespace

// Shows the picked date read-only and a description box that starts with a preset text and is held
// to the hType width. Only OK with a non-empty description accepts.
frmdis::frmdis(const QString& date, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmdis"));
    setWindowTitle(QStringLiteral("วันหยุด"));
    auto* frame = new QGroupBox(QStringLiteral("รายระเอียดวันหยุด"), this);
    auto* dateBox = new QLineEdit(date, frame);
    dateBox->setObjectName(QStringLiteral("txtDate"));
    dateBox->setReadOnly(true);
    desc_ = new QLineEdit(QStringLiteral("วันแม่"), frame);
    desc_->setObjectName(QStringLiteral("txtDesc"));
    shared::limitToColumn(desc_, QStringLiteral("HolidayType"), QStringLiteral("hType"));
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("วันหยุด"), frame), 0, 0);
    grid->addWidget(dateBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("รายละเอียด"), frame), 1, 0);
    grid->addWidget(desc_, 1, 1);
    auto* col = new QVBoxLayout(this);
    col->addWidget(frame);
    const auto [ok, cancel] = shared::addOkCancelRow(col, this);
    connect(ok, &QPushButton::clicked, this, [this] {
        // An empty description keeps the dialog open, warns and puts the focus back in the box, so
        // an Accepted result always comes with a description.
        if (desc_->text().isEmpty()) {
            message(QStringLiteral("เตือน"), QStringLiteral(" กรอกรายระเอียดวันหยุด "), Icon::Warning);
            desc_->setFocus();
            return;
        }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmdis::description() const { return desc_->text(); }

objHoliday::objHoliday(db::Connection& conn, bool readWrite, QWidget* parent)
    : QDialog(parent), conn_(conn), readWrite_(readWrite)
{
    setObjectName(QStringLiteral("objHoliday"));
    setWindowTitle(QStringLiteral("กำหนดวันหยุด"));
    auto* head1 = new QLabel(QStringLiteral("Holiday v.I"), this);
    auto* head2 = new QLabel(QStringLiteral("การบันทึกและแก้ไขข้อมูลวันหยุด"), this);
    QFont f = head1->font();
    f.setBold(true);
    head1->setFont(f);

    auto* pickFrame = new QGroupBox(QStringLiteral("เลือกวันหยุด"), this);
    picker_ = new QCalendarWidget(pickFrame);
    picker_->setObjectName(QStringLiteral("DTPicker1"));
    // Only the years whose days the day keys hold, as every date entry of the suite.
    picker_->setDateRange(QDate(engine::kFirstKeyedYear, 1, 1), QDate(engine::kLastKeyedYear, 12, 31));
    // Today is selected at start; the labels stay empty until a date is clicked and its
    // description is accepted.
    picker_->setSelectedDate(platform::now().date());
    // Thai month and day names; the year in the era of the system calendar.
    shared::thaiCalendar(picker_, engine::ToSystemYear(2000, engine::systemCalendar()).toInt() - 2000);
    date_ = new QLabel(pickFrame);
    date_->setObjectName(QStringLiteral("lblDate"));
    desc_ = new QLabel(pickFrame);
    desc_->setObjectName(QStringLiteral("lblDesc"));
    auto* pickCol = new QVBoxLayout(pickFrame);
    pickCol->addWidget(picker_);
    pickCol->addWidget(date_);
    pickCol->addWidget(desc_);

    auto* showFrame = new QGroupBox(QStringLiteral("แสดงวันหยุด"), this);
    show_ = new QCheckBox(QStringLiteral("แสดงข้อมูลวันหยุด"), showFrame);
    show_->setObjectName(QStringLiteral("chkShow"));
    all_ = new QRadioButton(QStringLiteral("ทั้งหมด"), showFrame);
    all_->setObjectName(QStringLiteral("optAll"));
    byYear_ = new QRadioButton(QStringLiteral("เลือก พ.ศ"), showFrame);
    byYear_->setObjectName(QStringLiteral("optYear"));
    years_ = new QComboBox(showFrame);
    years_->setObjectName(QStringLiteral("cmbYear"));
    // The year list starts with nothing selected and stays hidden until the by-year option is
    // checked.
    years_->addItems(holidayYears(platform::now().date(), engine::systemCalendar()));
    years_->setCurrentIndex(-1);
    years_->hide();
    auto* showRow = new QHBoxLayout(showFrame);
    for (QWidget* w : {static_cast<QWidget*>(show_), static_cast<QWidget*>(all_), static_cast<QWidget*>(byYear_),
                       static_cast<QWidget*>(years_)})
        showRow->addWidget(w);
    showRow->addStretch(1);

    save_ = new QPushButton(QStringLiteral("บันทึก"), this);
    save_->setObjectName(QStringLiteral("cmdSave"));
    edit_ = new QPushButton(QStringLiteral("แก้ไข"), this);
    edit_->setObjectName(QStringLiteral("cmdEdit"));
    delete_ = new QPushButton(QStringLiteral("ลบข้อมูล"), this);
    delete_->setObjectName(QStringLiteral("cmdDelete"));
    auto* close = new QPushButton(QStringLiteral("จบการทำงาน"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Save and delete start disabled; setShowing and datePicked enable them later.
    save_->setEnabled(false);
    delete_->setEnabled(false);
    edit_->setEnabled(readWrite_);

    // Column 0 is the tick cell, column 1 the shown date and column 2 the description; only column
    // 2 uses the description delegate.
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("lvHoliday"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("   สถานะ"), QStringLiteral("วันที่"), QStringLiteral("วันหยุด")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 70);
    grid_->setColumnWidth(1, 120);
    grid_->setColumnWidth(2, 180);
    grid_->setItemDelegateForColumn(2, new DescriptionDelegate(grid_));

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(save_), static_cast<QWidget*>(edit_), static_cast<QWidget*>(delete_)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* right = new QVBoxLayout;
    right->addWidget(showFrame);
    right->addWidget(grid_, 1);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(pickFrame);
    body->addLayout(right, 1);
    auto* col = new QVBoxLayout(this);
    col->addWidget(head1);
    col->addWidget(head2);
    col->addLayout(body, 1);
    // Starts in the state of an unchecked show box: both options disabled and the grid empty.
    setShowing(false);

    connect(picker_, &QCalendarWidget::clicked, this, &objHoliday::datePicked);
    connect(save_, &QPushButton::clicked, this, &objHoliday::saveHoliday);
    connect(edit_, &QPushButton::clicked, this, &objHoliday::editDescriptions);
    connect(delete_, &QPushButton::clicked, this, &objHoliday::deleteChecked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(show_, &QCheckBox::toggled, this, &objHoliday::setShowing);
    // Only the checking side of the toggle reloads. Unchecking "all" when the by-year option is
    // picked changes nothing until a year is chosen.
    connect(all_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showAll();
    });
    connect(byYear_, &QRadioButton::toggled, this, [this](bool on) { years_->setVisible(on); });
    // activated fires on each user choice, even a second choice of the same year, so that year's
    // rows are read again.
    connect(years_, &QComboBox::activated, this, [this] { showYear(years_->currentText()); });
}

void objHoliday::setShowing(bool on)
{
    all_->setEnabled(on);
    byYear_->setEnabled(on);
    save_->setEnabled(false);
    // Delete needs rows on show and write rights; edit depends only on write rights.
    delete_->setEnabled(on && readWrite_);
    edit_->setEnabled(readWrite_);
    // Auto-exclusive is turned off around setChecked(false) because Qt does not uncheck the
    // checked button of an exclusive set that way. With both buttons cleared, the next show starts
    // with neither option chosen.
    if (!on) {
        for (QRadioButton* o : {all_, byYear_}) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
        years_->hide();
        grid_->setRowCount(0);
    }
}

void objHoliday::datePicked(const QDate& date)
{
    // Day and month are zero-padded and the year is the system-calendar year of the date; for 5
    // March 2024 this gives "05/03/" followed by that year.
    const QString shown = QStringLiteral("%1/%2/%3")
                              .arg(date.day(), 2, 10, QLatin1Char('0'))
                              .arg(date.month(), 2, 10, QLatin1Char('0'))
                              .arg(engine::ToSystemYear(date.year(), engine::systemCalendar()));
    // Save is enabled before the dialog answers. A cancelled pick leaves picked_ and the labels as
    // they were, so a later save uses the earlier accepted pick or returns at once if there is
    // none.
    save_->setEnabled(readWrite_);
    frmdis detail(shown, this);
    // Only a description confirmed with "ตกลง" replaces the date and description the
    // labels show; a cancelled pick is forgotten.
    if (detail.exec() == QDialog::Accepted) {
        picked_ = date;
        date_->setText(QStringLiteral("วันที่  ") + shown);
        desc_->setText(detail.description());
    }
}

void objHoliday::saveHoliday()
{
    // An invalid picked_ or an empty label means no description has been accepted since the last
    // save.
    if (!picked_.isValid() || desc_->text().isEmpty())
        return;
    try {
        const HolidayResult r = addHoliday(conn_, readWrite_, picked_, desc_->text());
        // NoDescription ends quietly. Any other outcome is shown with its own title and text, as a
        // warning unless it is Saved.
        if (r.outcome == HolidayOutcome::NoDescription)
            return;
        message(r.title, r.text, r.outcome == HolidayOutcome::Saved ? Icon::Information : Icon::Warning);
        if (r.outcome != HolidayOutcome::Saved)
            return;
        save_->setEnabled(false);
        delete_->setEnabled(readWrite_);
        // After a save the grid shows the holidays of the picked date's system year, whatever
        // filter was chosen before.
        showRows(engine::ToSystemYear(picked_.year(), engine::systemCalendar()));
    } catch (const db::DbError& e) {
        reportSaveError(conn_, QStringLiteral("บันทึกวันหยุดไม่สำเร็จ"), e);
        return;
    }
    // The pick is cleared only after Saved; a refused save or one that threw keeps it for another
    // try.
    date_->clear();
    desc_->clear();
    picked_ = QDate();
}

void objHoliday::showRows(const std::optional<QString>& year)
{
    // The grid is emptied first, so a reload never adds to rows already shown.
    grid_->setRowCount(0);
    try {
        for (const Holiday& h : listHolidays(conn_, engine::systemCalendar(), year)) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            auto* tick = new QTableWidgetItem;
            // The tick cell can be checked but not edited. The date cell is made read-only below,
            // so only the description cell can be edited, through the delegate.
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tick->setCheckState(Qt::Unchecked);
            tick->setData(kStoredRole, h.stored);
            grid_->setItem(row, 0, tick);
            auto* shown = new QTableWidgetItem(h.shown);
            shown->setFlags(shown->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(row, 1, shown);
            grid_->setItem(row, 2, new QTableWidgetItem(h.description));
        }
    } catch (const db::DbError& e) {
        reportReadError(conn_, QStringLiteral("อ่านรายการวันหยุดไม่สำเร็จ"), e);
    }
}

void objHoliday::showAll()
{
    years_->hide();
    showRows(std::nullopt);
}

void objHoliday::showYear(const QString& year) { showRows(year); }

void objHoliday::editDescriptions()
{
    // If the show box was off, checking it runs setShowing(true). The grid was emptied when the
    // box was turned off, so rows is then empty and no done message follows.
    show_->setChecked(true);
    std::vector<HolidayEdit> rows;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* tick = grid_->item(row, 0);
        // Each row gives its shown date, the stored row it came from and the description now in
        // the cell. This relies on showRows having filled all three columns.
        rows.push_back({grid_->item(row, 1)->text(), tick->data(kStoredRole).toList(), grid_->item(row, 2)->text()});
    }
    try {
        const HolidayResult r = updateHolidays(conn_, readWrite_, rows);
        if (r.outcome != HolidayOutcome::Saved) {
            // The rows keep what was typed in them.
            message(r.title, r.text, Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        reportSaveError(conn_, QStringLiteral("แก้ไขวันหยุดไม่สำเร็จ"), e);
        return;
    }
    // What is stored now is what the rows show.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].changed())
            continue;
        rows[i].stored[2] = rows[i].text;
        grid_->item(int(i), 0)->setData(kStoredRole, rows[i].stored);
    }
    if (grid_->rowCount() > 0)
        message(kResultTitle, QStringLiteral("บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว"));
}

void objHoliday::deleteChecked()
{
    // With no rows there is nothing to delete, so no confirmation is asked.
    if (grid_->rowCount() == 0)
        return;
    if (!question(QStringLiteral("ยืนยัน"), QStringLiteral("ต้องการลบข้อมูลวันหยุดประจำปีใช่หรือไม่")))
        return;
    // Every row goes to deleteHolidays with its tick state, not only the ticked ones, in grid
    // order.
    std::vector<HolidayTick> rows;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* tick = grid_->item(row, 0);
        rows.push_back({grid_->item(row, 1)->text(), tick->data(kStoredRole).toList(), tick->checkState() == Qt::Checked});
    }
    try {
        const HolidayResult r = deleteHolidays(conn_, readWrite_, rows);
        if (r.outcome != HolidayOutcome::Saved) {
            message(r.title, r.text, Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        reportSaveError(conn_, QStringLiteral("ลบวันหยุดไม่สำเร็จ"), e);
        return;
    }
    // Rows are removed from the bottom up so the rows not yet visited keep their indexes. With
    // rows 1 and 3 of 4 ticked, row 3 goes first and row 1 is still at index 1. rows[row] matches
    // grid row row because both follow the same order.
    for (int row = grid_->rowCount() - 1; row >= 0; --row)
        if (rows[size_t(row)].ticked)
            grid_->removeRow(row);
}

}  // namespace att::enrol
