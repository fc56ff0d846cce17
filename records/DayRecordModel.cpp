#include "records/DayRecordModel.h"

#include "engine/DayKeys.h"
#include "engine/Lateness.h"
#include "platform/Prompt.h"
#include "records/WorkStatusWords.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/db/SchemaUpdate.h"
#include "shared/db/StoredForm.h"
#include "shared/db/UnkeyedRows.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace att::records {

namespace {

const QString kStatusKey = QStringLiteral("info5");
const QString kCheckKey = QStringLiteral("info1");
const QString kSumtimeColumn = QStringLiteral("wSumtime");
const QString kDatethColumn = QStringLiteral("wDateth");
// Stands for NULL in a stored state.
const QString kNullValue = QStringLiteral("\u0001");
const QString kPanelFormatMessage =
    QStringLiteral("กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm) ตัวอย่าง 09:10 ใหม่อีกครั้ง");

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString hhmm(int hours, int minutes)
{
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes);
}

// A text read as a number is 1 (a ticked check-box cell holds "1").
bool numberIsOne(const QString& text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    return ok && n == 1.0;
}

QString textOf(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// Texts bound into a statement: never a null QString, which would bind NULL.
QVariant bound(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The columns a save works out again: a change to them elsewhere is no conflict for an
// edited day.
bool worksOutAgain(const QString& column)
{
    return column == QLatin1String("wTotalTime") || column == QLatin1String("wTotalOT") || column == kSumtimeColumn;
}

// Every column of wDravole that the save knows of, in the order it reads a day's rows and
// the grid keeps the row a day shows.
const QStringList& dayColumns()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("wID"),         QStringLiteral("HumanID"),     QStringLiteral("wDateType"),
                      QStringLiteral("wDate"),       QStringLiteral("wDateStatus"), QStringLiteral("wWorkStatus")};
        for (int p = 1; p <= DayRecordModel::kPairs; ++p)
            c << QStringLiteral("wRecordIN%1").arg(p) << QStringLiteral("wRecordOUT%1").arg(p);
        c << QStringLiteral("wTotalTime") << QStringLiteral("wOTstate") << QStringLiteral("wTotalOT")
          << QStringLiteral("comLeave_Lose") << QStringLiteral("wProcessed") << kSumtimeColumn << kDatethColumn;
        return c;
    }();
    return columns;
}
constexpr int kDateColumn = 3;  // of dayColumns()

const db::UnkeyedTable& dayTable()
{
    static const db::UnkeyedTable table(QStringLiteral("wDravole"), dayColumns());
    return table;
}

// The columns of a day's row that a save sets and that tell what is stored for the day, in
// the order of writtenValues() and then wSumtime.
const QStringList& stateColumns()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("wDateStatus"), QStringLiteral("wWorkStatus")};
        for (int p = 1; p <= DayRecordModel::kPairs; ++p)
            c << QStringLiteral("wRecordIN%1").arg(p) << QStringLiteral("wRecordOUT%1").arg(p);
        c << QStringLiteral("wTotalTime") << QStringLiteral("wTotalOT") << QStringLiteral("wProcessed") << kSumtimeColumn;
        return c;
    }();
    return columns;
}

// `row` (of dayColumns()) in the columns `columns`.
db::Row valuesIn(const db::Row& row, const QStringList& columns)
{
    db::Row out;
    for (const QString& c : columns)
        out << row.value(dayColumns().indexOf(c));
    return out;
}

// What a day's row is judged by when a save looks for it again: its employee and day, and
// the columns the grid shows that the save does not work out again (statuses, times and
// the processed mark). Totals and columns the grid does not show may have changed since.
db::Row judgedValues(const db::Row& row)
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("HumanID"), QStringLiteral("wDate")};
        for (const QString& s : stateColumns())
            if (s != QLatin1String("wTotalTime") && s != QLatin1String("wTotalOT") && s != kSumtimeColumn)
                c << s;
        return c;
    }();
    return valuesIn(row, columns);
}

// The columns of wDravole as a plain read selects them: those a save adds read as NULL
// while the table lacks them, as the added column then holds.
QString dayColumnsRead(bool sumtimeStored, bool datethStored)
{
    QStringList selected;
    for (const QString& c : dayColumns())
        selected << ((c == kSumtimeColumn && !sumtimeStored) || (c == kDatethColumn && !datethStored)
                         ? QStringLiteral("NULL")
                         : c);
    return selected.join(QStringLiteral(", "));
}

// Minutes of a duration "h:mm" or "hhh:mm"; 0 for an empty text.
int durationMinutes(const QString& duration)
{
    const qsizetype colon = duration.indexOf(QLatin1Char(':'));
    return colon < 0 ? 0 : duration.left(colon).toInt() * 60 + duration.mid(colon + 1).toInt();
}

struct ColumnSpec {
    const char16_t* header;
    int width;
};

// info1 .. info20.
const ColumnSpec kColumns[20] = {
    {u"สถานะ", 50},   {u"วัน", 30},      {u"วันที่", 80},     {u"สถานะวัน", 60}, {u"การปฎิบัติ", 80},
    {u"  เข้า1", 50}, {u" ออก1", 50},    {u"  เข้า2", 50},    {u" ออก2", 50},    {u"  เข้า3", 50},
    {u" ออก3", 50},   {u"  เข้า4", 50},  {u" ออก4", 50},     {u"  เข้า5", 50},  {u" ออก5", 50},
    {u"  เข้า6", 50}, {u" ออก6", 50},    {u"รวมเวลา", 55},   {u"รวมOT", 50},   {u"สรุปผล", 57},
};

// The number n of "infoN"; 0 for any other key.
int infoNumber(const QString& key)
{
    if (!key.startsWith(QLatin1String("info")))
        return 0;
    bool ok = false;
    const int n = QStringView(key).mid(4).toInt(&ok);
    return ok && n >= 1 && n <= 20 ? n : 0;
}

// The pair of an overtime key "OTn"; 0 for any other key.
int overtimePair(const QString& key)
{
    if (key.size() != 3 || !key.startsWith(QLatin1String("OT")))
        return 0;
    const int n = key.at(2).digitValue();
    return n >= 1 && n <= DayRecordModel::kPairs ? n : 0;
}

enum class DayKind { Working, DayOff, Holiday };

using PairTimes = std::array<QString, DayRecordModel::kPairs>;

struct Schedule {
    QString status;
    PairTimes in, out;
};

struct Stored {
    QString workStatus;
    PairTimes in, out;
    QString totalTime, totalOT;
    db::Row row;  // a processed row: every column of dayColumns()
    QStringList types;  // of the row's columns wDateStatus .. wTotalOT, where read
};

// The six IN/OUT pairs of a row read from column `first` on, each written "hh:mm"; `types`
// the storage types of the columns from wDateStatus on, where read.
void readPairs(const QSqlQuery& q, int first, PairTimes& in, PairTimes& out, const QStringList& types = {})
{
    for (int p = 0; p < DayRecordModel::kPairs; ++p) {
        in[p] = storedTimeText(db::shownText(q.value(first + 2 * p), types.value(2 + 2 * p)));
        out[p] = storedTimeText(db::shownText(q.value(first + 1 + 2 * p), types.value(3 + 2 * p)));
    }
}

// The columns of a day's row whose cells show a stored value: wDateStatus .. wTotalOT, the
// grid's columns info4 .. info19.
constexpr int kShownColumns = 2 + 2 * DayRecordModel::kPairs + 2;

// The text the grid shows of the stored value of column `column` (of stateColumns()).
QString shownOfStored(int column, const QVariant& value, const QString& type)
{
    const QString text = db::shownText(value, type);
    return column >= 2 && column < 2 + 2 * DayRecordModel::kPairs ? storedTimeText(text) : text;
}

QString pairColumns(const QString& prefix)
{
    QStringList cols;
    for (int p = 1; p <= DayRecordModel::kPairs; ++p)
        cols << prefix + QStringLiteral("wRecordIN%1").arg(p) << prefix + QStringLiteral("wRecordOUT%1").arg(p);
    return cols.join(QStringLiteral(", "));
}

}  // namespace

// ---------------------------------------------------------------- time texts

QString storedTimeText(const QVariant& stored)
{
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return QStringLiteral("");
    const auto secs = engine::readTimeOfDay(text);
    if (!secs)
        return text;
    return hhmm(*secs / 3600, *secs / 60 % 60);
}

const QString& shortWeekdayName(int sundayBasedDay)
{
    static const QString names[7] = {
        QStringLiteral("อา."), QStringLiteral("จ."), QStringLiteral("อ."), QStringLiteral("พ."),
        QStringLiteral("พฤ."), QStringLiteral("ศ."), QStringLiteral("ส."),
    };
    return names[std::clamp(sundayBasedDay, 1, 7) - 1];
}

QString normaliseTypedTime(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(';'), QLatin1Char(':')).replace(QLatin1Char(','), QLatin1Char(':'));
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    if (t.size() < 3 || t.size() > 5)
        return QStringLiteral("");
    static const QRegularExpression digitsOnly(QStringLiteral(R"(^(\d{1,2})(\d\d)$)"));
    static const QRegularExpression separated(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    QRegularExpressionMatch m = digitsOnly.match(t);
    if (!m.hasMatch())
        m = separated.match(t);
    if (!m.hasMatch())
        return QStringLiteral("");
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || min > 59 || sec > 59)
        return QStringLiteral("");
    return hhmm(h, min);
}

std::optional<QString> panelTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(\d\d)[:.;,](\d\d)(?:[:.;,](\d\d))?$)"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const bool withSeconds = !m.captured(3).isEmpty();
    const int sec = withSeconds ? m.captured(3).toInt() : 0;
    if (h > 23 || min > 59 || sec > 59)
        return std::nullopt;
    return withSeconds ? hhmm(h, min) + QLatin1Char(':') + twoDigits(sec) : hhmm(h, min);
}

bool timeKeyAllowed(QChar c)
{
    return c.unicode() < 26 || QStringLiteral("0123456789.;:,").contains(c);
}

std::optional<int> TimeDiff(const QString& begin, const QString& end)
{
    QString e = end.trimmed();
    if (e.startsWith(QLatin1String("24")))
        e = QStringLiteral("00:") + e.right(2);
    const auto b = engine::readTimeOfDay(begin);
    const auto f = engine::readTimeOfDay(e);
    if (!b || !f)
        return std::nullopt;
    return ((*f / 60 - *b / 60) % 1440 + 1440) % 1440;
}

std::optional<QString> SumINOUT(const QString& in, const QString& out)
{
    const auto minutes = TimeDiff(in, out);
    if (!minutes)
        return std::nullopt;
    return durationText(*minutes);
}

QString durationText(int minutes)
{
    return hhmm(minutes / 60, minutes % 60);
}

// ---------------------------------------------------------------- columns

QString DayRecordModel::infoKey(int n)
{
    return QStringLiteral("info%1").arg(n);
}

QString DayRecordModel::inKey(int pair)
{
    return infoKey(4 + 2 * pair);
}

QString DayRecordModel::outKey(int pair)
{
    return infoKey(5 + 2 * pair);
}

QString DayRecordModel::otKey(int pair)
{
    return QStringLiteral("OT%1").arg(pair);
}

bool DayRecordModel::isTimeKey(const QString& key)
{
    const int n = infoNumber(key);
    return n >= 6 && n <= 17;
}

QString DayRecordModel::savedColumn(const QString& key)
{
    const int n = infoNumber(key);
    return n >= 4 && n <= 19 ? stateColumns()[n - 4] : QString();
}

int DayRecordModel::dayCount(const QDate& begin, const QDate& end)
{
    return static_cast<int>(begin.daysTo(end)) + 1;
}

DayRecordModel::DayRecordModel(db::Connection& conn, QObject* parent) : QAbstractTableModel(parent), conn_(conn)
{
    for (int n = 1; n <= 20; ++n)
        columns_ << infoKey(n);
}

int DayRecordModel::columnWidth(const QString& key) const
{
    if (overtimePair(key))
        return 20;
    const int n = infoNumber(key);
    if (n == 0)
        return 0;
    if (n >= 12 && n <= 17 && !pairShown_[(n - 6) / 2])
        return 0;
    return kColumns[n - 1].width;
}

QStringList DayRecordModel::dropDownItems(const QString& key) const
{
    if (key == infoKey(4))
        return {kDayWorking, kDayOff};
    if (key == kStatusKey)
        return statusWords_;
    return {};
}

// ---------------------------------------------------------------- cells

QString DayRecordModel::value(int row, const QString& key) const
{
    return rows_.at(row).cells.value(key).value;
}

QString& DayRecordModel::cellValue(int row, const QString& key)
{
    return rows_.at(row).cells[key].value;
}

void DayRecordModel::setValue(int row, const QString& key, const QString& value)
{
    cellValue(row, key) = value;
    rowChanged(row);
}

bool DayRecordModel::isCheckBox(int row, const QString& key) const
{
    const auto it = rows_.at(row).cells.constFind(key);
    return it != rows_.at(row).cells.cend() && it->checkBox;
}

bool DayRecordModel::isChecked(int row, const QString& key) const
{
    return numberIsOne(value(row, key));
}

QColor DayRecordModel::rowColour(int row) const
{
    return rows_.at(row).back;
}

QColor DayRecordModel::textColour(int row, const QString& key) const
{
    return rows_.at(row).cells.value(key).text;
}

const QString& DayRecordModel::dayKey(int row) const
{
    return rows_.at(row).dayKey;
}

void DayRecordModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------- colours

void DayRecordModel::readStatusColours()
{
    statusWords_.clear();
    statusColourWords_.clear();
    for (const db::Row& r : conn_.rows(QStringLiteral("SELECT LeaveID, LeaveType, setColor FROM LeaveState ORDER BY LeaveID"))) {
        const QString word = textOf(r[1]);
        statusWords_ << word;
        if (!statusColourWords_.contains(word))
            statusColourWords_.insert(word, textOf(r[2]));
    }
    emit statusWordsChanged(statusWords_);
}

QColor DayRecordModel::statusColour(const QString& word, bool editing) const
{
    const auto it = statusColourWords_.constFind(word);
    if (it == statusColourWords_.cend())
        return kRowPlain;
    // Loading knows the five colour words of the delivered table; red is given by the
    // edit commands only.
    if (!editing && *it == QStringLiteral("แดง"))
        return kRowPlain;
    return colourOfWord(*it).value_or(kRowPlain);
}

void DayRecordModel::recolourByStatus(int row)
{
    const QString word = value(row, kStatusKey);
    if (!word.isEmpty())
        rows_.at(row).back = statusColour(word, true);
}

// ---------------------------------------------------------------- loading

bool DayRecordModel::load(const DayLoadRequest& request)
{
    if (!request.conditionChecked) {
        platform::message(QStringLiteral("แจ้งเตือน"), QStringLiteral("กรุณาเลือกเงื่อนไข"), platform::Icon::None);
        return false;
    }
    try {
        return loadRows(request);
    } catch (const db::DbError& e) {
        clearRows();
        platform::message(QStringLiteral("ผิดพลาด"),
                          QStringLiteral("อ่านข้อมูลเวลาไม่สำเร็จ\n") + db::failureReason(conn_, e),
                          platform::Icon::Critical);
        return false;
    }
}

bool DayRecordModel::loadRows(const DayLoadRequest& request)
{
    beginResetModel();
    rows_.clear();
    endResetModel();
    FagSum_ = false;
    rangeTotal_.clear();
    for (int k = 0; k < 3; ++k)
        setOvertime(k, false);
    pairShown_ = {true, true, true, false, false, false};
    otBoxes_ = 3;
    humanId_ = request.humanId;
    lastLoad_ = request;
    loadedState_.clear();
    refusedEdits_.clear();
    emit loadStarted();
    emit pairsShownChanged();
    if (humanId_.isEmpty())
        return true;
    readStatusColours();
    const int count = dayCount(request.begin, request.end);
    if (count < 1)
        return true;
    processedShown_ = request.processed;

    const QString firstKey = engine::dayKeyOf(request.begin);
    const QString lastKey = engine::dayKeyOf(request.end);

    // What the days hold now, read before the rows: a change made between the two reads
    // makes the save refuse the day rather than write over it.
    sumtimeStored_ = conn_.columnExists(QStringLiteral("wDravole"), kSumtimeColumn);
    datethStored_ = conn_.columnExists(QStringLiteral("wDravole"), kDatethColumn);
    stateEmpColumns_.clear();
    if (!request.processed)
        stateEmpColumns_ = stateColumns().mid(1, 2 * kPairs + 4);  // wWorkStatus .. wProcessed
    loadedState_ = storedState(dayRows(nullptr), nullptr);

    QSet<QString> holidays;
    for (const db::Row& r : conn_.rows(QStringLiteral("SELECT hDate FROM HolidayType WHERE hDate >= ? AND hDate <= ?"),
                                       {firstKey, lastKey}))
        holidays.insert(textOf(r[0]));

    // The schedule of each weekday: the first row of the employee's position.
    QHash<QString, Schedule> schedules;
    conn_.forEach(QStringLiteral("SELECT w.wDateType, w.wDateStatus, %1 FROM Employee e "
                                 "INNER JOIN wSetTimeEmp w ON e.PosID = w.PosID WHERE e.HumanID = ?")
                      .arg(pairColumns(QStringLiteral("w."))),
                  {humanId_}, [&](const QSqlQuery& q) {
                      const QString day = textOf(q.value(0));
                      if (schedules.contains(day))
                          return true;
                      Schedule s;
                      s.status = textOf(q.value(1));
                      readPairs(q, 2, s.in, s.out);
                      schedules.insert(day, s);
                      return true;
                  });

    // The stored rows of the range: processed rows of wDravole, or the engine's rows of
    // wDravoleEmp that are not processed; the first row of each day. A processed day keeps
    // every column of the row it shows, for the save to find that very row again. The
    // storage types of the shown columns tell a blob another program stored from a text
    // that only reads alike.
    const QString types = db::storageTypesSql(conn_.dialect(), stateColumns().mid(0, kShownColumns));
    const QString storedSql =
        request.processed
            ? QStringLiteral("SELECT wDate, wWorkStatus, %1, wTotalTime, wTotalOT, %2, %3 FROM wDravole "
                             "WHERE HumanID = ? AND wDate >= ? AND wDate <= ? AND wProcessed = '1' ORDER BY wDate")
                  .arg(pairColumns(QString()), types, dayColumnsRead(sumtimeStored_, datethStored_))
            : QStringLiteral("SELECT wDate, wWorkStatus, %1, wTotalTime, wTotalOT, %2 FROM wDravoleEmp "
                             "WHERE HumanID = ? AND wDate >= ? AND wDate <= ? "
                             "AND (wProcessed IS NULL OR wProcessed <> '1') ORDER BY wDate")
                  .arg(pairColumns(QString()), types);
    constexpr int kTypes = 4 + 2 * kPairs;     // the storage types
    constexpr int kWholeRow = kTypes + 1;      // where a processed row's columns begin
    QHash<QString, Stored> stored;
    conn_.forEach(storedSql, {humanId_, firstKey, lastKey}, [&](const QSqlQuery& q) {
        const QString day = textOf(q.value(0));
        if (stored.contains(day))
            return true;
        Stored s;
        s.types = db::storageTypes(q.value(kTypes));
        s.workStatus = db::shownText(q.value(1), s.types.value(1));
        readPairs(q, 2, s.in, s.out, s.types);
        s.totalTime = db::shownText(q.value(2 + 2 * kPairs), s.types.value(kShownColumns - 2));
        s.totalOT = db::shownText(q.value(3 + 2 * kPairs), s.types.value(kShownColumns - 1));
        if (request.processed)
            for (int c = 0; c < dayColumns().size(); ++c)
                s.row << q.value(kWholeRow + c);
        stored.insert(day, s);
        return true;
    });

    std::vector<DayRow> rows;
    rows.reserve(count);
    // A day without a schedule row takes the kind of the last weekday that had one; the
    // first day of a load counts as a working day.
    DayKind lastScheduledKind = DayKind::Working;
    for (int i = 0; i < count; ++i) {
        const QDate date = request.begin.addDays(i);
        const QString key = engine::dayKeyOf(date);
        const int weekday = date.dayOfWeek() % 7 + 1;
        const bool holiday = holidays.contains(key);

        // Each day is judged against its own schedule only.
        PairTimes shiftIn, shiftOut;
        DayKind kind = holiday ? DayKind::Holiday : lastScheduledKind;
        if (const auto s = schedules.constFind(engine::weekdayName(weekday)); s != schedules.cend()) {
            lastScheduledKind = s->status == kDayWorking ? DayKind::Working : DayKind::DayOff;
            if (holiday) {
                shiftIn[0] = s->in[0];
                shiftOut[0] = s->out[0];
            } else {
                kind = lastScheduledKind;
                shiftIn = s->in;
                shiftOut = s->out;
            }
            for (int p = 3; p < kPairs; ++p)
                if (!s->in[p].isEmpty()) {
                    pairShown_[p] = true;
                    otBoxes_ = std::max(otBoxes_, p + 1);
                }
        }

        DayRow row;
        row.dayKey = key;
        auto set = [&row](const QString& k, const QString& v) { row.cells[k].value = v.isNull() ? QStringLiteral("") : v; };
        row.cells[kCheckKey] = Cell{QStringLiteral("0"), true, Qt::black};
        set(infoKey(2), shortWeekdayName(weekday));
        set(infoKey(3), engine::YmdToSystemDmy(key, request.calendar).value_or(QString()));
        for (int p = 1; p <= kPairs; ++p) {
            set(inKey(p), QString());
            set(outKey(p), QString());
        }
        set(infoKey(18), QString());
        set(infoKey(19), QString());
        set(infoKey(20), QString());

        bool dayWorked = false;
        bool dayIncomplete = false;
        if (const auto st = stored.constFind(key); st != stored.cend()) {
            row.stored = st->row;
            if (!row.stored.isEmpty()) {
                const db::Row values = valuesIn(row.stored, stateColumns());
                for (int c = 0; c < kShownColumns; ++c)
                    row.storedShown << shownOfStored(c, values.value(c), st->types.value(c));
            }
            set(kStatusKey, st->workStatus);
            engine::LatenessValues lateness;
            for (int p = 0; p < kPairs; ++p) {
                engine::CheckLateEarly(shiftIn[p], shiftOut[p], st->in[p], st->out[p], lateness);
                row.cells[inKey(p + 1)] = Cell{st->in[p], false, lateness.FlagLateIN ? kLateText : QColor(Qt::black)};
                row.cells[outKey(p + 1)] = Cell{st->out[p], false, lateness.FlagEarlyOUT ? kLateText : QColor(Qt::black)};
                if (p >= 3 && (!st->in[p].isEmpty() || !st->out[p].isEmpty())) {
                    pairShown_[p] = true;
                    otBoxes_ = std::max(otBoxes_, p + 1);
                }
            }
            set(infoKey(18), st->totalTime);
            set(infoKey(19), st->totalOT);
            bool anyTime = false;
            bool anyPair = false;
            for (int p = 0; p < kPairs; ++p) {
                anyTime = anyTime || !st->in[p].isEmpty() || !st->out[p].isEmpty();
                anyPair = anyPair || (!st->in[p].isEmpty() && !st->out[p].isEmpty());
            }
            if (kind != DayKind::Working) {
                set(infoKey(4), kDayOff);
                dayWorked = anyTime;
                if (dayWorked && st->workStatus.isEmpty())
                    set(kStatusKey, kStatusNormal);
            } else {
                set(infoKey(4), kDayWorking);
                dayWorked = anyPair;
                dayIncomplete = !anyPair && anyTime;
            }
        } else {
            switch (kind) {
            case DayKind::Working:
                set(infoKey(4), kDayWorking);
                set(kStatusKey, kStatusAbsent);
                break;
            case DayKind::DayOff:
                set(infoKey(4), kDayOff);
                set(kStatusKey, QString());
                break;
            case DayKind::Holiday:
                set(infoKey(4), kDayOff);
                set(kStatusKey, kStatusPublicHoliday);
                break;
            }
        }

        // Row colour.
        const QString status = row.cells.value(kStatusKey).value;
        const bool working = row.cells.value(infoKey(4)).value == kDayWorking;
        if (status.isEmpty()) {
            if (!working) {
                row.back = kRowGrey;
            } else if (dayWorked) {
                set(kStatusKey, kStatusNormal);
                row.back = kRowGreen;
            } else if (dayIncomplete) {
                row.back = kRowLightYellow;
            } else {
                set(kStatusKey, kStatusAbsent);
                row.back = kRowPink;
            }
        } else {
            row.back = statusColour(status, false);
            if (!working && status == kStatusNormal)
                row.back = kRowGrey;
        }
        row.shown = savedTexts(row);
        rows.push_back(std::move(row));
    }

    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    modified_ = false;
    emit pairsShownChanged();
    for (const DayRow& r : rows_)
        emit dayLoaded(humanId_, r.dayKey);
    return true;
}

void DayRecordModel::clearRows()
{
    modified_ = false;
    lastLoad_.reset();
    loadedState_.clear();
    refusedEdits_.clear();
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// ---------------------------------------------------------------- editing

bool DayRecordModel::commitEdit(int row, const QString& key, const QString& text)
{
    if (row < 0 || row >= rowCountOf() || !hasColumn(key) || key == infoKey(2) || key == infoKey(3))
        return false;
    if (isCheckBox(row, key)) {
        setChecked(row, key, numberIsOne(text));
        return true;
    }
    // A time that can't be read is refused: the cell keeps what it held.
    if (isTimeKey(key) && !text.trimmed().isEmpty() && normaliseTypedTime(text).isEmpty()) {
        platform::message(QStringLiteral("Error Formatting"), kPanelFormatMessage, platform::Icon::Critical);
        return false;
    }
    QString& cell = cellValue(row, key);
    const QString before = cell;
    cell = text;
    recolourByStatus(row);
    if (key != infoKey(4) && key != kStatusKey) {
        // A plain cell of an overtime column keeps a 1, the value of a ticked box.
        if (!(overtimePair(key) && numberIsOne(cell)))
            cell = normaliseTypedTime(cell);
    }
    if (cell != before && key != kCheckKey)
        markEdited(rows_[size_t(row)], isTimeKey(key) || overtimePair(key));
    rowChanged(row);
    return true;
}

void DayRecordModel::setChecked(int row, const QString& key, bool checked)
{
    if (!isCheckBox(row, key))
        return;
    QString& cell = cellValue(row, key);
    const QString now = checked ? QStringLiteral("1") : QStringLiteral("0");
    // Ticking a row for the edit commands changes nothing that a save writes.
    if (cell != now && key != kCheckKey)
        markEdited(rows_[size_t(row)], true);
    cell = now;
    rowChanged(row);
}

void DayRecordModel::selectAll(bool checked)
{
    for (DayRow& r : rows_)
        r.cells[kCheckKey].value = checked ? QStringLiteral("1") : QStringLiteral("0");
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCountOf() - 1, 0));
}

bool DayRecordModel::applyPanel(const EditPanel& panel)
{
    if (rows_.empty())
        return true;
    std::array<std::optional<QString>, 12> times;
    for (int i = 0; i < 12; ++i) {
        if (panel.times[i].isEmpty())
            continue;
        times[i] = panelTime(panel.times[i]);
        if (!times[i]) {
            platform::message(QStringLiteral("Error Formatting"), kPanelFormatMessage, platform::Icon::Critical);
            return false;
        }
    }
    for (int r = 0; r < rowCountOf(); ++r) {
        if (!numberIsOne(value(r, kCheckKey)))
            continue;
        if (!panel.status.isEmpty())
            cellValue(r, kStatusKey) = panel.status;
        for (int i = 0; i < 12; ++i)
            if (times[i])
                cellValue(r, infoKey(6 + i)) = *times[i];
        markEdited(rows_[size_t(r)], std::any_of(times.begin(), times.end(), [](const auto& t) { return t.has_value(); }));
        recolourByStatus(r);
        rowChanged(r);
    }
    return true;
}

int DayRecordModel::dropCheckedRows()
{
    if (rows_.empty())
        return 0;
    const platform::Button answer = platform::ask(
        {QStringLiteral("ยืนยัน"), QStringLiteral("ต้องการลบข้อมูลตารางเวลาการทำงานนี้ใช่หรือไม่"),
         platform::Icon::Information, platform::Button::Yes | platform::Button::No, platform::Button::Yes});
    if (answer != platform::Button::Yes)
        return 0;
    int dropped = 0;
    for (int r = rowCountOf() - 1; r >= 0; --r) {
        if (!numberIsOne(value(r, kCheckKey)))
            continue;
        beginRemoveRows({}, r, r);
        rows_.erase(rows_.begin() + r);
        endRemoveRows();
        ++dropped;
    }
    return dropped;
}

void DayRecordModel::setOvertime(int index, bool checked)
{
    if (index < 0 || index >= kPairs)
        return;
    if (!processedShown_)
        FagSum_ = false;
    const int pair = index + 1;
    if (!rows_.empty() && checked != hasColumn(otKey(pair)))
        for (DayRow& r : rows_)
            markEdited(r, true);  // the pair's times move into or out of the overtime total
    if (checked && !hasColumn(otKey(pair)))
        insertOvertimeColumn(pair);
    else if (!checked && hasColumn(otKey(pair)))
        removeOvertimeColumn(pair);
    if (chkOT_[index] != checked) {
        chkOT_[index] = checked;
        emit overtimeChanged(index, checked);
    }
}

void DayRecordModel::insertOvertimeColumn(int pair)
{
    const QString key = otKey(pair);
    const int at = columnOf(inKey(pair));
    beginInsertColumns({}, at, at);
    columns_.insert(at, key);
    for (DayRow& r : rows_) {
        // Ticked when the pair lies within one day: IN earlier than OUT.
        const auto in = engine::readTimeOfDay(r.cells.value(inKey(pair)).value);
        const auto out = engine::readTimeOfDay(r.cells.value(outKey(pair)).value);
        const bool within = in && out && *in < *out;
        r.cells[key] = Cell{within ? QStringLiteral("1") : QStringLiteral("0"), true, Qt::black};
    }
    endInsertColumns();
}

void DayRecordModel::removeOvertimeColumn(int pair)
{
    const QString key = otKey(pair);
    const int at = columnOf(key);
    beginRemoveColumns({}, at, at);
    columns_.removeAt(at);
    for (DayRow& r : rows_)
        r.cells.remove(key);
    endRemoveColumns();
}

// ---------------------------------------------------------------- summarising

bool DayRecordModel::isOvertimePair(const DayRow& r, int pair) const
{
    return chkOT_[pair - 1] && numberIsOne(r.cells.value(otKey(pair)).value);
}

std::pair<int, int> DayRecordModel::dayTotals(const DayRow& r) const
{
    int worked = 0;
    int overtime = 0;
    for (int p = 1; p <= kPairs; ++p) {
        const QString in = r.cells.value(inKey(p)).value;
        const QString out = r.cells.value(outKey(p)).value;
        if (in.isEmpty() || out.isEmpty())
            continue;
        const auto span = TimeDiff(in, out);
        if (!span)
            continue;  // a time that can't be read counts nothing
        (isOvertimePair(r, p) ? overtime : worked) += *span;
    }
    return {worked, overtime};
}

int DayRecordModel::summariseRow(DayRow& r) const
{
    const auto [worked, overtime] = dayTotals(r);
    r.cells[infoKey(18)].value = durationText(worked);
    r.cells[infoKey(19)].value = durationText(overtime);
    r.timesDirty = false;
    return worked + overtime;
}

int DayRecordModel::rangeMinutes(const std::vector<DayRow>& rows) const
{
    int range = 0;
    for (const DayRow& r : rows) {
        const QString worked = r.cells.value(infoKey(18)).value;
        if (worked.isEmpty()) {
            const auto [w, o] = dayTotals(r);
            range += w + o;
        } else {
            range += durationMinutes(worked) + durationMinutes(r.cells.value(infoKey(19)).value);
        }
    }
    return range;
}

void DayRecordModel::summarise()
{
    FagSum_ = true;
    int range = 0;
    for (DayRow& r : rows_)
        range += summariseRow(r);
    rangeTotal_ = durationText(range);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCountOf() - 1, columnCount() - 1));
}

void DayRecordModel::summariseChangedRows()
{
    bool any = false;
    for (DayRow& r : rows_)
        if (r.timesDirty) {
            summariseRow(r);
            any = true;
        }
    if (!any)
        return;
    // A range total of an earlier summary takes the new day totals in.
    if (!rangeTotal_.isEmpty())
        rangeTotal_ = durationText(rangeMinutes(rows_));
    emit dataChanged(index(0, 0), index(rowCountOf() - 1, columnCount() - 1));
}

void DayRecordModel::markEdited(DayRow& r, bool times)
{
    r.edited = true;
    r.timesDirty = r.timesDirty || times;
    modified_ = true;
}

// ---------------------------------------------------------------- saving

std::vector<db::UnkeyedRow> DayRecordModel::dayRows(db::LockedSave* unit) const
{
    if (!lastLoad_ || humanId_.isEmpty())
        return {};
    // The employee's own rows, its code compared as stored whatever the table's collation.
    QVariantList range;
    const QString ofRange = QStringLiteral("WHERE %1 AND wDate >= ? AND wDate <= ?")
                                .arg(conn_.sameAsStored(QStringLiteral("HumanID"), humanId_, range));
    range << engine::dayKeyOf(lastLoad_->begin) << engine::dayKeyOf(lastLoad_->end);
    if (unit)
        return dayTable().lockedRows(*unit, ofRange, range);
    std::vector<db::UnkeyedRow> out;
    for (db::Row& r : conn_.rows(QStringLiteral("SELECT %1 FROM wDravole %2")
                                     .arg(dayColumnsRead(sumtimeStored_, datethStored_), ofRange),
                                 range))
        out.push_back({std::move(r), QVariant()});
    return out;
}

QHash<QString, DayRecordModel::DayState> DayRecordModel::storedState(const std::vector<db::UnkeyedRow>& processed,
                                                                     db::LockedSave* unit) const
{
    QHash<QString, DayState> state;
    if (!lastLoad_ || humanId_.isEmpty())
        return state;
    QHash<QString, std::pair<QStringList, QStringList>> rows;  // day -> shown, all (a text per row)
    // One row of `table` of `day` in `columns` (valueOf(i): the value of column i); returns
    // its texts.
    const auto add = [&rows](const QString& table, const QString& day, const QStringList& columns, const auto& valueOf) {
        QStringList values, shown{table};
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = valueOf(c);
            values << (v.isNull() ? kNullValue : v.toString());
            if (!worksOutAgain(columns[c]))
                shown << values.last();
        }
        auto& [shownRows, allRows] = rows[day];
        shownRows << shown.join(QChar(0x1f));
        allRows << (QStringList{table} + values).join(QChar(0x1f));
        return values;
    };
    for (const db::UnkeyedRow& r : processed) {
        const QString day = textOf(r.values.value(kDateColumn));
        const db::Row values = valuesIn(r.values, stateColumns());
        state[day].processed.push_back(
            add(QStringLiteral("wDravole"), day, stateColumns(), [&values](int c) { return values.value(c); }));
    }
    if (!stateEmpColumns_.isEmpty()) {
        const QVariantList range{humanId_, engine::dayKeyOf(lastLoad_->begin), engine::dayKeyOf(lastLoad_->end)};
        const QString sql = QStringLiteral("SELECT wDate, %1 FROM wDravoleEmp WHERE HumanID = ? AND wDate >= ? AND wDate <= ?")
                                .arg(stateEmpColumns_.join(QStringLiteral(", ")));
        for (const db::Row& r : unit ? unit->lockedRows(sql, range) : conn_.rows(sql, range))
            add(QStringLiteral("wDravoleEmp"), textOf(r.value(0)), stateEmpColumns_,
                [&r](int c) { return r.value(c + 1); });
    }
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        it->first.sort();
        it->second.sort();
        DayState& day = state[it.key()];
        day.shown = it->first.join(QChar(0x1e));
        day.all = it->second.join(QChar(0x1e));
    }
    return state;
}

QStringList DayRecordModel::writtenValues(const DayRow& r) const
{
    auto cell = [&r](const QString& k) { return r.cells.value(k).value; };
    QStringList values{cell(infoKey(4)), cell(kStatusKey)};
    // Overtime pairs leave the day record; their span stays in the overtime total.
    for (int p = 1; p <= kPairs; ++p) {
        const bool ot = isOvertimePair(r, p);
        values << (ot ? QString() : cell(inKey(p))) << (ot ? QString() : cell(outKey(p)));
    }
    values << cell(infoKey(18)) << cell(infoKey(19)) << QStringLiteral("1");
    for (QString& v : values)
        if (v.isNull())
            v = QStringLiteral("");
    return values;
}

std::vector<bool> DayRecordModel::keptAsStored(const DayRow& r, const QStringList& values)
{
    std::vector<bool> kept(size_t(values.size()), false);
    for (int c = 0; c < r.storedShown.size() && c < values.size(); ++c)
        kept[size_t(c)] = values[c] == r.storedShown[c];
    return kept;
}

bool DayRecordModel::writeChangesDay(const DayRow& r, const DayState& stored) const
{
    const QStringList values = writtenValues(r);
    const auto differs = [&values](const QStringList& row) { return row.mid(0, values.size()) != values; };
    if (!r.stored.isEmpty()) {
        const std::vector<bool> kept = keptAsStored(r, values);
        const db::Row now = valuesIn(r.stored, stateColumns());
        for (int c = 0; c < values.size(); ++c)
            if (!kept[size_t(c)] && (now.value(c).isNull() ? kNullValue : now.value(c).toString()) != values[c])
                return true;
        return false;
    }
    if (stored.processed.empty())
        return true;  // a new row
    return std::any_of(stored.processed.begin(), stored.processed.end(), differs);
}

QStringList DayRecordModel::savedTexts(const DayRow& r)
{
    QStringList texts{r.cells.value(infoKey(4)).value, r.cells.value(kStatusKey).value};
    for (int p = 1; p <= kPairs; ++p)
        texts << r.cells.value(inKey(p)).value << r.cells.value(outKey(p)).value;
    texts << r.cells.value(infoKey(18)).value << r.cells.value(infoKey(19)).value;
    return texts;
}

QStringList DayRecordModel::tooLongTexts(const DayRow& r) const
{
    QStringList out;
    const QStringList values = writtenValues(r);
    const db::Row stored = r.stored.isEmpty() ? db::Row() : valuesIn(r.stored, stateColumns());
    // wDateStatus .. wTotalOT: the grid's columns info4 .. info19.
    for (int i = 0; i < 2 + 2 * kPairs + 2; ++i) {
        const QString& column = stateColumns()[i];
        // A text the day showed as it was read, or that its row holds, is none the user put
        // in: it is written back as it is.
        if (values[i] == r.shown.value(i) || (!stored.isEmpty() && !stored[i].isNull() && stored[i].toString() == values[i]))
            continue;
        if (const std::optional<QString> refusal =
                db::tooLongFor(QString::fromUtf16(kColumns[i + 3].header).trimmed(), QStringLiteral("wDravole"), column,
                               values[i]))
            out << QStringLiteral("%1: %2").arg(r.cells.value(infoKey(3)).value, *refusal);
    }
    return out;
}

DayRecordModel::SaveRun DayRecordModel::checkAndWrite(db::LockedSave& unit) const
{
    const QString insertSql = QStringLiteral(
        "INSERT INTO wDravole (wID, HumanID, wDateType, wDate, wDateStatus, wWorkStatus, "
        "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, "
        "wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6, "
        "wTotalTime, wOTstate, wTotalOT, comLeave_Lose, wProcessed, wSumtime, wDateth) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?, ?)");

    SaveRun run;
    run.outcome.assign(rows_.size(), Outcome::Kept);
    run.notWritten.assign(rows_.size(), QString());
    run.rows = rows_;
    run.rangeTotal = rangeTotal_;
    // Each day against what is stored for it now, read locked.
    const std::vector<db::UnkeyedRow> stored = dayRows(&unit);
    const QHash<QString, DayState> now = storedState(stored, &unit);
    bool totalsAgain = false;
    for (size_t i = 0; i < run.rows.size(); ++i) {
        DayRow& r = run.rows[i];
        const DayState was = loadedState_.value(r.dayKey);
        const DayState is = now.value(r.dayKey);
        if (r.edited) {
            if (refusedEdits_.contains(r.dayKey) || is.shown != was.shown) {
                run.outcome[i] = Outcome::Refused;
                continue;
            }
            if (is.all != was.all) {
                summariseRow(r);  // the totals stored since are worked out again
                totalsAgain = true;
            }
            run.outcome[i] = Outcome::Written;
        } else if (is.all != was.all) {
            run.outcome[i] = Outcome::LeftAsStored;
        } else if (writeChangesDay(r, is)) {
            run.outcome[i] = Outcome::Written;
        }
    }

    // The stored row each written day goes to: the row it shows, found as stored (of rows
    // alike in every column, each day its own), else by what it is judged by, its totals
    // and the columns the grid does not show having changed since; a day that shows none
    // goes to its only row, or is added. -1: added.
    std::vector<db::UnkeyedRow> judged;
    for (const db::UnkeyedRow& s : stored)
        judged.push_back({judgedValues(s.values), QVariant()});
    std::vector<bool> claimed(stored.size(), false);
    std::vector<int> target(run.rows.size(), -1);
    bool refusedWhole = false;
    for (size_t i = 0; i < run.rows.size(); ++i) {
        if (run.outcome[i] != Outcome::Written)
            continue;
        const DayRow& r = run.rows[i];
        if (!r.stored.isEmpty()) {
            int at = db::claimStoredRow(stored, r.stored, claimed);
            if (at < 0)
                at = db::claimStoredRow(judged, judgedValues(r.stored), claimed);
            if (at < 0)
                run.outcome[i] = r.edited ? Outcome::Refused : Outcome::LeftAsStored;
            target[i] = at;
            continue;
        }
        std::vector<int> ofDay;
        for (size_t k = 0; k < stored.size(); ++k)
            if (textOf(stored[k].values.value(kDateColumn)) == r.dayKey)
                ofDay.push_back(int(k));
        if (ofDay.size() > 1) {
            run.notWritten[i] =
                QStringLiteral("วันนี้มีข้อมูลในฐานข้อมูล %1 รายการ และตารางไม่ได้แสดงรายการใดของวันนี้ "
                               "จึงบอกไม่ได้ว่าจะบันทึกลงรายการใด")
                    .arg(ofDay.size());
            refusedWhole = true;
        } else if (ofDay.size() == 1) {
            target[i] = ofDay.front();
            claimed[size_t(ofDay.front())] = true;
        }
    }
    if (refusedWhole)
        return run;  // leaves the unit without its commit: nothing is written

    // wSumtime: the total of the grid's days, summarised or not.
    const QString sumTime = durationText(rangeMinutes(run.rows));
    if (totalsAgain && !run.rangeTotal.isEmpty())
        run.rangeTotal = sumTime;

    // Each write must write exactly its one row; otherwise the unit writes nothing.
    db::Connection& conn = unit.conn();
    std::vector<db::Row> written(run.rows.size());  // the values each written day now holds
    std::vector<std::vector<bool>> keptOf(run.rows.size());  // the columns it kept as stored
    for (size_t i = 0; i < run.rows.size(); ++i) {
        if (run.outcome[i] != Outcome::Written)
            continue;
        const DayRow& r = run.rows[i];
        QVariantList values;
        for (const QString& v : writtenValues(r))
            values << bound(v);
        values << bound(sumTime);
        int count = 0;
        if (target[i] >= 0) {
            const db::UnkeyedRow& to = stored[size_t(target[i])];
            // A value the grid shows as it read it stays as stored, in its own form, while
            // the row still holds it.
            std::vector<bool>& kept = keptOf[i];
            kept = keptAsStored(r, writtenValues(r));
            const db::Row was = r.stored.isEmpty() ? db::Row() : valuesIn(r.stored, stateColumns());
            const db::Row holds = valuesIn(to.values, stateColumns());
            QStringList setColumns;
            QVariantList setValues;
            for (int c = 0; c < stateColumns().size(); ++c) {
                if (c < int(kept.size()) && kept[size_t(c)] && !db::sameStoredValue(was.value(c), holds.value(c)))
                    kept[size_t(c)] = false;
                if (c >= int(kept.size()) || !kept[size_t(c)]) {
                    setColumns << stateColumns()[c];
                    setValues << values[c];
                }
            }
            count = dayTable().update(conn, to, setColumns, setValues);
            written[i] = to.values;
            for (int c = 0; c < setColumns.size(); ++c)
                written[i][dayColumns().indexOf(setColumns[c])] = setValues[c];
        } else {
            const QVariant largest = conn.scalar(QStringLiteral("SELECT MAX(wID) AS mNo FROM wDravole"));
            const qlonglong wId = largest.isNull() ? 1 : largest.toLongLong() + 1;
            const QDate date = engine::dateOfDayKey(r.dayKey).value_or(QDate());
            const QString weekdayShort = r.cells.value(infoKey(2)).value;
            QVariantList params{wId, humanId_, engine::DayNameOf(date), r.dayKey};
            params << values.mid(0, 2 + 2 * kPairs + 1) << bound(QString()) << values.at(3 + 2 * kPairs)
                   << bound(QString()) << bound(sumTime) << weekdayShort + QString::number(date.day());
            count = conn.exec(insertSql, params);
        }
        if (count != 1) {
            run.notWritten[i] = QStringLiteral("ฐานข้อมูลไม่ได้บันทึกข้อมูลของวันนี้ตามที่แสดง");
            refusedWhole = true;
        }
    }
    if (refusedWhole)
        return run;

    // The written days as they are stored now: the next save of this grid compares with
    // them, and finds again the row each of them shows.
    if (std::find(run.outcome.begin(), run.outcome.end(), Outcome::Written) != run.outcome.end()) {
        const std::vector<db::UnkeyedRow> after = dayRows(nullptr);
        run.after = storedState(after, nullptr);
        std::vector<bool> taken(after.size(), false);
        for (size_t i = 0; i < run.rows.size(); ++i) {
            if (run.outcome[i] != Outcome::Written)
                continue;
            DayRow& r = run.rows[i];
            int at = target[i] >= 0 ? db::claimStoredRow(after, written[i], taken) : -1;
            // An added row is its day's only one.
            for (size_t k = 0; at < 0 && k < after.size(); ++k)
                if (!taken[k] && textOf(after[k].values.value(kDateColumn)) == r.dayKey) {
                    taken[k] = true;
                    at = int(k);
                }
            r.stored = at < 0 ? db::Row() : after[size_t(at)].values;
            // The texts written are stored as such; a value kept shows as before.
            const QStringList values = writtenValues(r);
            if (r.stored.isEmpty())
                r.storedShown.clear();
            else if (r.storedShown.size() != kShownColumns)
                r.storedShown = QStringList(values.mid(0, kShownColumns));
            for (int c = 0; c < r.storedShown.size(); ++c)
                if (c >= int(keptOf[i].size()) || !keptOf[i][size_t(c)])
                    r.storedShown[c] = shownOfStored(c, values[c], QStringLiteral("text"));
        }
    }
    unit.commit();
    run.committed = true;
    return run;
}

bool DayRecordModel::save()
{
    if (!rows_.empty() && !processedShown_ && !FagSum_)
        summarise();
    else
        summariseChangedRows();
    // A text longer than its column that the day did not show so is refused before
    // anything is written, on every database alike; a day that shows one as it was read
    // writes it back and saves with the others.
    QStringList tooLong;
    for (const DayRow& r : rows_)
        tooLong << tooLongTexts(r);
    if (!tooLong.isEmpty()) {
        platform::message(QStringLiteral("ผิดพลาด"), tooLong.join(QLatin1Char('\n')), platform::Icon::Critical);
        return false;
    }
    SaveRun run;
    try {
        // The save never changes the table (that would wait for every transaction on
        // it): a database made before these columns is brought up to date elsewhere.
        if (const QStringList missing =
                db::missingColumns(conn_, QStringLiteral("wDravole"), {kSumtimeColumn, kDatethColumn});
            !missing.isEmpty()) {
            platform::message(QStringLiteral("ผิดพลาด"), db::missingSchemaText(missing), platform::Icon::Critical);
            return false;
        }
        sumtimeStored_ = datethStored_ = true;
        if (rows_.empty())
            return true;
        // One locked unit: the save lock of a server's database, taken before the unit
        // reads, makes a second save wait for this one (two saves that both find a day
        // not stored yet would lock only the gap where it goes, and both add it). A
        // processing run takes no save lock: it rewrites the days in its own order, and
        // the server may end this unit to break a deadlock with it; the unit then runs
        // again from its start and is judged against what the run stored.
        run = db::runLockedSave(conn_, [this](db::LockedSave& unit) { return checkAndWrite(unit); });
    } catch (const db::DbError& e) {
        platform::message(QStringLiteral("ผิดพลาด"), QStringLiteral("บันทึกลงฐานข้อมูลไม่สำเร็จ\n") + db::saveFailureText(conn_, e),
                          platform::Icon::Critical);
        return false;
    }
    if (!run.committed) {
        // Nothing was written: the grid keeps its rows and edits as they were.
        QStringList lines;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const QString date = rows_[i].cells.value(infoKey(3)).value;
            if (!run.notWritten[i].isEmpty()) {
                lines << date + QStringLiteral(": ") + run.notWritten[i];
            } else if (run.outcome[i] == Outcome::Refused) {
                lines << date + QStringLiteral(": ข้อมูลของวันนี้ในฐานข้อมูลถูกเปลี่ยนไปหลังจากแสดงข้อมูล");
                refusedEdits_.insert(rows_[i].dayKey);
            }
        }
        platform::message(QStringLiteral("ผิดพลาด"),
                          QStringLiteral("ไม่ได้บันทึกข้อมูลใด ๆ ลงฐานข้อมูล เพราะบันทึกวันต่อไปนี้ตามที่แสดงไม่ได้:\n") +
                              lines.join(QLatin1Char('\n')) +
                              QStringLiteral("\nการแก้ไขในตารางยังอยู่ครบ ยังไม่ได้บันทึก"),
                          platform::Icon::Critical);
        return false;
    }
    rows_ = std::move(run.rows);
    rangeTotal_ = run.rangeTotal;
    const std::vector<Outcome>& outcome = run.outcome;
    const QHash<QString, DayState>& after = run.after;

    QStringList refused;  // dates as the grid shows them
    int leftAsStored = 0;
    bool anyWritten = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        DayRow& r = rows_[i];
        switch (outcome[i]) {
        case Outcome::Kept: break;
        case Outcome::LeftAsStored: ++leftAsStored; break;
        case Outcome::Refused:
            refused << r.cells.value(infoKey(3)).value;
            refusedEdits_.insert(r.dayKey);  // stays refused until the rows are shown again
            break;
        case Outcome::Written:
            anyWritten = true;
            loadedState_.insert(r.dayKey, after.value(r.dayKey));
            r.edited = false;
            // The grid now shows what wDravole holds for the day.
            for (int p = 1; p <= kPairs; ++p)
                if (isOvertimePair(r, p)) {
                    r.cells[inKey(p)].value = QStringLiteral("");
                    r.cells[outKey(p)].value = QStringLiteral("");
                    r.cells[otKey(p)].value = QStringLiteral("0");
                }
            r.shown = savedTexts(r);
            break;
        }
    }
    FagSum_ = false;
    modified_ = !refused.isEmpty();
    emit dataChanged(index(0, 0), index(rowCountOf() - 1, columnCount() - 1));
    if (anyWritten || (refused.isEmpty() && leftAsStored == 0)) {
        processedShown_ = true;
        emit saved();
    }
    if (refused.isEmpty() && leftAsStored == 0) {
        platform::message(QStringLiteral("ผลการทำงาน"), QStringLiteral("บันทึกลงฐานข้อมูลเรียบร้อยแล้ว"),
                          platform::Icon::Information);
        return true;
    }
    QString text;
    if (refused.isEmpty()) {
        text = QStringLiteral("บันทึกลงฐานข้อมูลเรียบร้อยแล้ว\n");
    } else {
        text = anyWritten ? QStringLiteral("บันทึกวันอื่นลงฐานข้อมูลเรียบร้อยแล้ว แต่") : QString();
        text += QStringLiteral("ไม่ได้บันทึกวันที่ต่อไปนี้ เพราะข้อมูลของวันนั้นในฐานข้อมูลถูกเปลี่ยนไปหลังจากแสดงข้อมูล "
                               "(บันทึกจากหน้าต่างอื่น การประมวลผล หรือการลบข้อมูล):\n");
        text += refused.join(QLatin1Char('\n'));
        text += QStringLiteral("\nกรุณากด \"แสดงข้อมูลเวลา\" เพื่อแสดงข้อมูลล่าสุด แล้วแก้ไขวันเหล่านั้นอีกครั้ง");
    }
    if (leftAsStored > 0) {
        if (!refused.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("วันที่ไม่ได้แก้ไข %1 วัน ถูกเปลี่ยนในฐานข้อมูลหลังจากแสดงข้อมูล จึงคงไว้ตามที่บันทึกในฐานข้อมูล "
                               "กด \"แสดงข้อมูลเวลา\" เพื่อแสดงข้อมูลล่าสุดของวันเหล่านั้น")
                    .arg(leftAsStored);
    }
    platform::message(QStringLiteral("คำเตือน"), text, platform::Icon::Warning);
    return refused.isEmpty();
}

bool DayRecordModel::reload()
{
    if (!lastLoad_)
        return false;
    DayLoadRequest request = *lastLoad_;
    request.processed = processedShown_;
    return load(request);
}

bool DayRecordModel::showsAnyDay(const QDate& first, const QDate& last) const
{
    return std::any_of(rows_.begin(), rows_.end(), [&](const DayRow& r) {
        const auto date = engine::dateOfDayKey(r.dayKey);
        return date && *date >= first && *date <= last;
    });
}

// ---------------------------------------------------------------- QAbstractTableModel

int DayRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCountOf();
}

int DayRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DayRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCountOf() || index.column() >= columnCount())
        return {};
    const DayRow& r = rows_[index.row()];
    const QString& key = columns_[index.column()];
    const Cell cell = r.cells.value(key);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cell.checkBox ? QVariant() : QVariant(cell.value);
    case Qt::CheckStateRole:
        return cell.checkBox ? QVariant(numberIsOne(cell.value) ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::BackgroundRole: return r.back;
    case Qt::ForegroundRole: return cell.text;
    case Qt::TextAlignmentRole:
        return isTimeKey(key) || infoNumber(key) >= 18 ? QVariant(Qt::AlignCenter) : QVariant();
    default: return {};
    }
}

bool DayRecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCountOf() || index.column() >= columnCount())
        return false;
    const QString& key = columns_[index.column()];
    if (role == Qt::CheckStateRole) {
        if (!isCheckBox(index.row(), key))
            return false;
        setChecked(index.row(), key, value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole)
        return commitEdit(index.row(), key, value.toString());
    return false;
}

Qt::ItemFlags DayRecordModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCountOf() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    const QString& key = columns_[index.column()];
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (key == infoKey(2) || key == infoKey(3))
        return base;
    if (isCheckBox(index.row(), key))
        return base | Qt::ItemIsUserCheckable;
    return base | Qt::ItemIsEditable;
}

QVariant DayRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    const QString& key = columns_[section];
    if (overtimePair(key))
        return QStringLiteral("X");
    const int n = infoNumber(key);
    return n ? QString::fromUtf16(kColumns[n - 1].header) : QVariant();
}

}  // namespace att::records
