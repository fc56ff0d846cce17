#pragma once
// The day-record grid igEditRecordTime of the records window, without widgets: one row
// per day of a range for one employee, loaded from wDravoleEmp (raw) or wDravole
// (processed) with the weekly schedule and the holidays; edited by cell, through the
// edit panel and by the overtime columns OT1..OT6; summarised; saved into wDravole.
//
// Cells are held by column key ("info1" .. "info20", "OT1" .. "OT6"). The overtime
// columns exist only while their box (chkOT 0..5) is checked and sit just before the IN
// column of their pair. Messages and questions go through platform::ask.

#include "engine/Calendar.h"
#include "engine/DayWords.h"
#include "shared/db/Database.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace att::db {
class LockedSave;
struct UnkeyedRow;
}

namespace att::records {

// ---- Words, colours and time texts of the grid

using engine::kDayOff;
using engine::kDayWorking;

// The short Thai weekday shown in the grid, Sunday first (day 1): "อา." .. "ส.".
const QString& shortWeekdayName(int sundayBasedDay);

// Row colours.
inline const QColor kRowGreen{244, 255, 244};
inline const QColor kRowLightYellow{255, 255, 202};
inline const QColor kRowPink{255, 221, 255};
inline const QColor kRowGrey{224, 224, 224};
// A status word without a usable colour of its own.
inline const QColor kRowPlain{255, 255, 255};
// Text of a late IN or an early OUT.
inline const QColor kLateText{192, 0, 0};

// A stored or scheduled time written "hh:mm"; an empty or blank text stays empty, and a
// text that is no time is kept as it is (the lateness test then counts it as met).
QString storedTimeText(const QVariant& stored);

// A time typed into a cell, as the commit leaves it: ";", "," and "." read as ":";
// "h:mm", "hh:m", "h:mm:ss" and three or four digits ("930", "0930") give "hh:mm" when
// they name a time of day; anything else gives an empty text.
QString normaliseTypedTime(const QString& text);
// A time of the edit panel: "hh:mm" or "hh:mm:ss" after trimming (hours 0 to 23, minutes
// and seconds 0 to 59; ":", ".", ";" or "," between them), written with ":"; nullopt
// when the text is no such time.
std::optional<QString> panelTime(const QString& text);
// Whether a character may be typed into a time cell: control characters and
// "0123456789.;:," pass.
bool timeKeyAllowed(QChar c);

// Minutes from begin forward to end: 0 for equal times, across midnight when end is
// earlier. "24:mm" reads as "00:mm"; seconds are dropped. nullopt when a text is no time.
std::optional<int> TimeDiff(const QString& begin, const QString& end);
// The span of one IN/OUT pair as "hh:mm" (an overnight pair 22:00 to 06:00 is 08:00);
// nullopt when a time can't be read.
std::optional<QString> SumINOUT(const QString& in, const QString& out);
// Minutes as "hh:mm" with at least two hour digits and no wrap at 24 hours ("80:00").
QString durationText(int minutes);

// ---- The grid

// What cmdRecordTime takes from the window.
struct DayLoadRequest {
    bool conditionChecked = true;  // chkPos " เงื่อนไขการแสดงข้อมูล"
    bool processed = false;        // opAllProcess "ผ่านการประมวลผล"; else opRawData "ข้อมูลดิบ"
    QString humanId;               // nid: the employee chosen in the tree
    QDate begin, end;              // dtpBegin, dtpEnd (by their day)
    engine::Calendar calendar = engine::systemCalendar();
};

// The edit panel Frame5: the status box Combo1 and the twelve boxes Text1(0..11) for
// IN1, OUT1 .. IN6, OUT6.
struct EditPanel {
    QString status;
    std::array<QString, 12> times;
};

class DayRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPairs = 6;

    // Keys of the fixed columns and of a pair's columns (pair 1 to 6).
    static QString infoKey(int n);  // "info1" .. "info20"
    static QString inKey(int pair);   // "info6", "info8", ..
    static QString outKey(int pair);  // "info7", "info9", ..
    static QString otKey(int pair);   // "OT1" .. "OT6"
    static bool isTimeKey(const QString& key);  // info6 .. info17
    // The column of wDravole that a save writes a cell into (info4 .. info19); empty for
    // the other columns.
    static QString savedColumn(const QString& key);
    // The number of days from begin to end, both included (lbDateTotal).
    static int dayCount(const QDate& begin, const QDate& end);

    explicit DayRecordModel(db::Connection& conn, QObject* parent = nullptr);

    // ---- Commands

    // cmdRecordTime: fills the grid afresh. Shows "กรุณาเลือกเงื่อนไข" and changes nothing
    // when the condition box is clear; reports a database failure and leaves the grid
    // empty. Returns true when the rows were loaded.
    bool load(const DayLoadRequest& request);
    // Empties the grid (another node of the employee tree was chosen).
    void clearRows();
    // Commits a typed cell value: recolours the row by its work-status word and
    // normalises time cells. False for the weekday and date columns, which take no edit,
    // and for a time cell given a text that is no time: that is refused with the edit
    // panel's format message and the cell keeps its value.
    bool commitEdit(int row, const QString& key, const QString& text);
    // Ticks or clears a check-box cell (info1, or an overtime cell made by its column).
    void setChecked(int row, const QString& key, bool checked);
    // Check1 " Select All": ticks or clears info1 of every row.
    void selectAll(bool checked);
    // XPButton1 "แก้ไข": writes the panel into the ticked rows. Refuses the whole panel,
    // with the format message, when a filled time box holds no valid time.
    bool applyPanel(const EditPanel& panel);
    // imgDel1 "ลบข้อมูล": asks, then drops the ticked rows from the grid (not from the
    // database). Returns the number of rows dropped.
    int dropCheckedRows();
    // chkOT(index) clicked: adds or removes the overtime column of pair index + 1.
    void setOvertime(int index, bool checked);
    // imgEdit1 "สรุปเวลา": the day totals into info18/info19 and the range total.
    void summarise();
    // imgSave1 "บันทึก": writes the rows into wDravole in one transaction, each checked
    // against what is stored for its day now (another window's save, a processing run of
    // this window or another program, a deletion may have changed it since the load):
    // - an edited day whose statuses or times changed is not written: the save names it
    //   and the grid keeps the edit; a change to its totals alone is no conflict, its
    //   totals are worked out again and it is written;
    // - a day not edited that changed in any way is left as stored, and counted;
    // - a day not edited and not changed is written only when that changes what is
    //   stored (a new day, totals of a summary, the rows of a raw load).
    // wDravole has no key: each written day goes to exactly the stored row it shows, found
    // as stored (of rows alike in every column, one); a day that shows none (a raw load,
    // no processed row) goes to its only row or is added. When a day that shows none has
    // several rows, or a write does not write exactly one row, nothing is written and the
    // days are named. A text of a day that is longer than its column refuses the save
    // before anything is written, naming the day, unless the day showed it so when it was
    // read (a file may keep a longer text): that one is written back as it was shown and
    // stops nothing.
    // Rows whose times changed since the last summary get their totals first; wSumtime
    // gets the total of the grid's days. The check and the write are one locked unit
    // (db::runLockedSave): a unit that the server ended to break a deadlock (with a
    // processing run, which rewrites the same days without the save lock) runs again
    // from its start and is judged against what the other stored; the grid takes over
    // only what the run that committed found. Reports the outcome; returns false when an
    // edited day was not written or the write failed.
    bool save();
    // Shows the rows again as the last load asked (raw or processed as the grid shows
    // them now). False when there was no load, or when it failed.
    bool reload();
    // Whether the grid shows any day of first..last.
    bool showsAnyDay(const QDate& first, const QDate& last) const;

    // ---- State

    int rowCountOf() const { return static_cast<int>(rows_.size()); }
    const QStringList& columnKeys() const { return columns_; }
    int columnOf(const QString& key) const { return columns_.indexOf(key); }
    bool hasColumn(const QString& key) const { return columns_.contains(key); }
    QString value(int row, const QString& key) const;
    // Sets a cell as it is, without the commit's normalisation.
    void setValue(int row, const QString& key, const QString& value);
    bool isCheckBox(int row, const QString& key) const;
    bool isChecked(int row, const QString& key) const;
    QColor rowColour(int row) const;
    QColor textColour(int row, const QString& key) const;
    const QString& dayKey(int row) const;

    const QString& humanId() const { return humanId_; }
    bool overtime(int index) const { return chkOT_[index]; }
    bool FagSum() const { return FagSum_; }
    bool processedShown() const { return processedShown_; }
    // The grid holds changes that a save would write and that were not saved: edited
    // cells, the edit panel's writes, overtime marks. A load, a save or emptying the
    // grid clears it.
    bool modified() const { return modified_; }
    const QString& rangeTotal() const { return rangeTotal_; }
    // The words of the status list (LeaveState in LeaveID order), as the last load read.
    const QStringList& statusWords() const { return statusWords_; }
    // The items of a drop-down column (info4, info5); empty for other columns.
    QStringList dropDownItems(const QString& key) const;
    // The width in pixels of a column; 0 hides it.
    int columnWidth(const QString& key) const;
    // Whether the columns of a pair are shown (pairs 1 to 3 always).
    bool pairShown(int pair) const { return pairShown_[pair - 1]; }
    // The overtime boxes that the frame shows: 3 to 6.
    int overtimeBoxesShown() const { return otBoxes_; }

    // ---- QAbstractTableModel

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A load began: the raw-punch grid and "Select All" are to be cleared.
    void loadStarted();
    // A day of a load was added: its raw punches are to be shown (pRecordTimeIN_OUT).
    void dayLoaded(const QString& humanId, const QString& dayKey);
    void overtimeChanged(int index, bool checked);
    void statusWordsChanged(const QStringList& words);
    // The shown pairs or the overtime frame changed.
    void pairsShownChanged();
    // A save wrote days, or found nothing it had to write or to leave: the window selects
    // "ผ่านการประมวลผล".
    void saved();

private:
    struct Cell {
        QString value;
        bool checkBox = false;
        QColor text = Qt::black;
    };
    struct DayRow {
        QString dayKey;
        QHash<QString, Cell> cells;
        QColor back = kRowPlain;
        bool edited = false;      // holds a change that a save writes
        bool timesDirty = false;  // times or overtime marks changed since the last summary
        // The wDravole row the day shows, every column of it as read (NULL kept); empty
        // when the day shows none (rows of wDravoleEmp, or a day without a processed row).
        db::Row stored;
        // Of the columns wDateStatus .. wTotalOT of that row, the text the grid shows of each
        // stored value (a time "hh:mm", a blob that holds a text as that text, NULL empty);
        // empty when the day shows no row.
        QStringList storedShown;
        // The cells a save writes (savedTexts) as the load showed them, or as the last
        // save wrote them.
        QStringList shown;
    };
    struct DayLoad;

    bool loadRows(const DayLoadRequest& request);
    void readStatusColours();
    // The colour of a work-status word; loading knows five colour words, the edits six.
    QColor statusColour(const QString& word, bool editing) const;
    void recolourByStatus(int row);
    void rowChanged(int row);
    QString& cellValue(int row, const QString& key);
    void insertOvertimeColumn(int pair);
    void removeOvertimeColumn(int pair);
    bool isOvertimePair(const DayRow& r, int pair) const;
    // Marks a row as changed by the user; `times` when its totals need a new summary.
    void markEdited(DayRow& r, bool times);
    // The worked and overtime minutes of one row's times.
    std::pair<int, int> dayTotals(const DayRow& r) const;
    // The day totals of one row; returns the minutes it adds to the range total.
    int summariseRow(DayRow& r) const;
    // The minutes of every day of `rows`: its totals, or for a day not summarised yet (no
    // worked total) the span of its times.
    int rangeMinutes(const std::vector<DayRow>& rows) const;
    // Summarises the rows whose times changed since the last summary.
    void summariseChangedRows();
    // What is stored for one day: its rows of wDravole (and of wDravoleEmp when the rows
    // came from it), each row as its table and values, the rows sorted.
    struct DayState {
        QString shown;  // the statuses, times and processed marks
        QString all;    // every column read, the totals and the range total included
        // Each wDravole row: its texts in the columns a save sets.
        std::vector<QStringList> processed;
    };
    // The wDravole rows of the loaded range, every column the save knows of: read locked
    // in a save's unit (on an SQLite file with their row ids), or plainly without one.
    std::vector<db::UnkeyedRow> dayRows(db::LockedSave* unit) const;
    // What is stored for each day of the loaded range (no entry for a day without rows),
    // from its wDravole rows `processed` and, for a raw load, its wDravoleEmp rows: read
    // locked in a save's unit, or plainly without one.
    QHash<QString, DayState> storedState(const std::vector<db::UnkeyedRow>& processed, db::LockedSave* unit) const;
    // Whether writing an unedited day would change what is stored for it: the row it shows,
    // or for a day that shows none, any of its rows.
    bool writeChangesDay(const DayRow& r, const DayState& stored) const;
    // The cells of a row that a save writes, in the order of writtenValues() (an overtime
    // pair's times as the cells hold them).
    static QStringList savedTexts(const DayRow& r);
    // The texts of a row that the save would write and that are longer than their columns,
    // each named with its day, field and limit. A text the row showed so when it was read
    // or last saved, or that its stored row holds (a file may keep a longer one), is not
    // counted: it is written back as it is.
    QStringList tooLongTexts(const DayRow& r) const;
    // The values of a row as the save writes them: wDateStatus, wWorkStatus, the twelve
    // times, wTotalTime, wTotalOT and wProcessed.
    QStringList writtenValues(const DayRow& r) const;
    // For each of `values` (writtenValues() of `r`), whether the stored row the day shows
    // keeps its value instead: the value is the text the grid shows of the stored one, so no
    // one put it in, and writing it could change the stored form (a blob, NULL, a time with
    // seconds) of a value nobody touched.
    static std::vector<bool> keptAsStored(const DayRow& r, const QStringList& values);
    enum class Outcome { Kept, Written, Refused, LeftAsStored };
    // What one run of the save's locked unit found and wrote, for each row of the grid;
    // the grid takes it over once the unit committed.
    struct SaveRun {
        std::vector<Outcome> outcome;
        std::vector<DayRow> rows;  // the grid's rows, totals worked out again where needed
        QString rangeTotal;
        QHash<QString, DayState> after;  // the written days as stored now
        // For each row, why its day could not be written as the grid shows it (empty when
        // it could): the unit then wrote nothing.
        std::vector<QString> notWritten;
        bool committed = false;
    };
    // The save's check and write inside its unit: each day against what is stored for it
    // now. Changes nothing but the database, so that a run the server ended can begin again.
    SaveRun checkAndWrite(db::LockedSave& unit) const;

    db::Connection& conn_;
    QStringList columns_;
    std::vector<DayRow> rows_;
    QString humanId_;
    QStringList statusWords_;
    QHash<QString, QString> statusColourWords_;  // LeaveType -> setColor
    std::array<bool, kPairs> chkOT_{};
    std::array<bool, kPairs> pairShown_{true, true, true, false, false, false};
    int otBoxes_ = 3;
    bool FagSum_ = false;
    bool processedShown_ = false;
    bool modified_ = false;
    QString rangeTotal_;
    // The last load, and what the database held for its days when the grid read them.
    std::optional<DayLoadRequest> lastLoad_;
    QStringList stateEmpColumns_;  // of wDravoleEmp when the rows came from it
    bool sumtimeStored_ = false;   // wDravole has wSumtime (a database made before it lacks it)
    bool datethStored_ = false;    // wDravole has wDateth (likewise)
    QHash<QString, DayState> loadedState_;
    // Edited days a save refused: refused again until the rows are shown again.
    QSet<QString> refusedEdits_;
};

}  // namespace att::records
