/*
 * Reads, corrects and deletes the raw punches of tblTransaction and shows them in a table model.
 * punchesOfDay returns each punch with the key it was read with. saveStatuses and deleteMarked
 * then reach each stored punch through onePunch, which matches all four key columns against their
 * stored texts and limits the statement to one row. Both functions change the in-memory rows only
 * after the commit, so a thrown PunchNotFound or DbError leaves the caller's rows as they were.
 * RawPunchModel lets the status and the delete mark be edited in place, and hands its rows to
 * those functions through punches().
 */
#include "records/RawPunches.h"

#include "engine/DayKeys.h"
#include "shared/db/UnkeyedRows.h"

namespace att::records {

QStringList terminalNames(db::Connection& conn)
{
    QStringList out;
    // GROUP BY yields each distinct TerminalID once, in whatever order the database returns them.
    for (const db::Row& r : conn.rows(QStringLiteral("SELECT TerminalID FROM tblTransaction GROUP BY TerminalID")))
        out << r[0].toString();
    return out;
}

std::vector<RawPunch> punchesOfDay(db::Connection& conn, const QString& humanId, const QString& dayKey,
                                   const std::optional<QString>& terminal)
{
    // The employee's and the terminal's codes as stored: a server table whose collation
    // takes "E1" and "e1" for one code still shows only the employee's own punches.
    QVariantList params;
    QString sql = QStringLiteral("SELECT TerminalID, HumanID, StampDateTime, StampStat FROM tblTransaction WHERE ") +
                  conn.sameAsStored(QStringLiteral("HumanID"), humanId, params) +
                  QStringLiteral(" AND StampDateTime LIKE ?");
    // The day key is made by the program ("yyyy/mm/dd"), so it holds no pattern character.
    params << QLatin1Char('%') + dayKey + QLatin1Char('%');
    // The terminal condition is appended after the LIKE parameter, so the parameters stay in the
    // order of their placeholders in the SQL.
    if (terminal)
        sql += QStringLiteral(" AND ") + conn.sameAsStored(QStringLiteral("TerminalID"), *terminal, params);
    sql += QStringLiteral(" ORDER BY StampDateTime");
    std::vector<RawPunch> out;
    for (const db::Row& r : conn.rows(sql, params)) {
        RawPunch p;
        // TerminalID and StampStat are kept as QVariant so that a null stays null in the key.
        // `status` is the text form the grid shows and edits; a null status shows as empty.
        p.terminalId = r[0];
        p.humanId = r[1].toString();
        p.stamp = r[2].toString();
        p.storedStatus = r[3];
        p.status = r[3].toString();
        out.push_back(std::move(p));
    }
    return out;
}

bool isPunchStatus(const QString& status)
{
    // Only the letter case is forgiven: "in" and "Out" pass, but " IN" with a space does not.
    const QString s = status.toUpper();
    return s == QLatin1String("IN") || s == QLatin1String("OUT");
}

namespace {

// A statement on exactly one of the punches that carry the row's key.
struct OnePunch {
    QString sql;
    QVariantList params;
};

OnePunch onePunch(const db::Connection& conn, const QString& head, QVariantList headParams, const RawPunch& p)
{
    // The punch's own stored texts: of punches a table's collation takes as equal ("in" and
    // "IN", a code with a trailing space), the one the row shows.
    OnePunch s;
    // The head's parameters come first because its placeholders precede the WHERE. Each
    // sameAsStored call then appends its own values in the order of the AND list.
    s.params = std::move(headParams);
    const QString where = QStringList{conn.sameAsStored(QStringLiteral("TerminalID"), p.terminalId, s.params),
                                      conn.sameAsStored(QStringLiteral("HumanID"), p.humanId, s.params),
                                      conn.sameAsStored(QStringLiteral("StampDateTime"), p.stamp, s.params),
                                      conn.sameAsStored(QStringLiteral("StampStat"), p.storedStatus, s.params)}
                              .join(QStringLiteral(" AND "));
    // The statement is limited to one row, so of two identical punches only one is changed or
    // deleted.
    s.sql = db::onOneRowWhere(conn.dialect(), QStringLiteral("tblTransaction"), head, where);
    return s;
}

}  // namespace

int saveStatuses(db::Connection& conn, std::vector<RawPunch>& rows)
{
    db::Transaction tx(conn);
    std::vector<size_t> changed;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A null stored status always counts as changed. A stored "in" with the shown "in" is also
        // written, as "IN", because the comparison is against the upper-case text.
        const QString status = rows[i].status.toUpper();
        if (!rows[i].storedStatus.isNull() && rows[i].storedStatus.toString() == status)
            continue;
        const OnePunch s = onePunch(conn, QStringLiteral("UPDATE tblTransaction SET StampStat = ?"),
                                    {status}, rows[i]);
        // Any count other than 1 means the punch with this key is gone. The throw happens before
        // the commit and before any row is touched, and carries the index of that row.
        if (conn.exec(s.sql, s.params) != 1)
            throw PunchNotFound{int(i)};
        changed.push_back(i);
    }
    tx.commit();
    // Every row now shows what is stored: a typed "out" over a stored "OUT" was not
    // written, and shows "OUT" again.
    for (RawPunch& row : rows)
        row.status = row.status.toUpper();
    // Only written rows take the new status as their key, so a later save or delete finds them by
    // what is now stored.
    for (size_t i : changed)
        rows[i].storedStatus = rows[i].status;
    return int(changed.size());
}

int deleteMarked(db::Connection& conn, std::vector<RawPunch>& rows)
{
    db::Transaction tx(conn);
    int deleted = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].marked)
            continue;
        const OnePunch s = onePunch(conn, QStringLiteral("DELETE FROM tblTransaction"), {}, rows[i]);
        if (conn.exec(s.sql, s.params) != 1)
            throw PunchNotFound{int(i)};
        ++deleted;
    }
    tx.commit();
    // Rows are removed only after the commit, so after a throw the marked rows are still there to
    // retry.
    std::erase_if(rows, [](const RawPunch& p) { return p.marked; });
    return deleted;
}

// ---------------------------------------------------------------- model

const char* RawPunchModel::columnKey(int column)
{
    // Indexed by the Column enum; any column outside 0..ColumnCount-1 gets an empty key.
    static const char* keys[] = {"info21", "info22", "info23", "info24", "info25", "info26"};
    return column >= 0 && column < ColumnCount ? keys[column] : "";
}

int RawPunchModel::columnWidth(int column)
{
    // HiddenMark's width of 0 keeps that column out of sight.
    static const int widths[] = {100, 80, 150, 20, 0, 290};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

RawPunchModel::RawPunchModel(QObject* parent) : QAbstractTableModel(parent) {}

void RawPunchModel::setCalendar(engine::Calendar calendar)
{
    calendar_ = calendar;
    // Only the Date column depends on the calendar, so only it is refreshed. With no rows,
    // index(rowCount() - 1, Date) would point at row -1, which is why the check is needed.
    if (!rows_.empty())
        emit dataChanged(index(0, Date), index(rowCount() - 1, Date));
}

void RawPunchModel::clear()
{
    reset({});
}

void RawPunchModel::append(const std::vector<RawPunch>& rows)
{
    // An empty append returns early because beginInsertRows would get a last row below its first.
    if (rows.empty())
        return;
    // For example, with 3 rows held and 2 appended, rows 3 to 4 are announced.
    beginInsertRows({}, rowCount(), rowCount() + int(rows.size()) - 1);
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    endInsertRows();
}

void RawPunchModel::reset(std::vector<RawPunch> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RawPunchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RawPunchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString RawPunchModel::dateCell(const QString& stamp, engine::Calendar calendar)
{
    // "dd/mm/yyyy" of the stamp's day; a stamp whose year is no number shows as stored.
    const QString dmy = stamp.mid(8, 2) + QLatin1Char('/') + stamp.mid(5, 2) + QLatin1Char('/') + stamp.left(4);
    // For example, "2567/01/15 08:00:00" gives "15/01/2567", which is then put into the calendar's
    // era. When the conversion yields nothing, the day-first text is shown unchanged.
    return engine::DmyToSystemDmy(dmy, calendar).value_or(dmy);
}

QVariant RawPunchModel::data(const QModelIndex& index, int role) const
{
    // A row index beyond the vector, for example from a stale index after a reset, gets an empty
    // value instead of reading past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RawPunch& p = rows_[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Date: return dateCell(p.stamp, calendar_);
        // The last 8 characters of the stamp are "hh:mm:ss".
        case Time: return p.stamp.right(8);
        case Status: return p.status;
        default: return {};
        }
    }
    if (role == Qt::CheckStateRole) {
        if (index.column() == Mark)
            return p.marked ? Qt::Checked : Qt::Unchecked;
        // HiddenMark always reports unchecked, and flags() never makes it checkable, so it cannot
        // be ticked.
        if (index.column() == HiddenMark)
            return Qt::Unchecked;
    }
    return {};
}

bool RawPunchModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    RawPunch& p = rows_[size_t(index.row())];
    if (index.column() == Status && role == Qt::EditRole) {
        // The status is kept exactly as typed; upper-casing happens only in saveStatuses.
        p.status = value.toString();
    } else if (index.column() == Mark && role == Qt::CheckStateRole) {
        // Qt::Checked is 2, so only a full check marks the row; any other value unmarks it.
        p.marked = value.toInt() == Qt::Checked;
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags RawPunchModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Status)
        f |= Qt::ItemIsEditable;
    if (index.column() == Mark)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RawPunchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Date: return QStringLiteral("  วันที่");
    case Time: return QStringLiteral("เวลาเข้า/ออก");
    case Status: return QStringLiteral("สถานะเข้า/ออก");
    case Mark:
    case HiddenMark: return QStringLiteral("x");
    case Remark: return QStringLiteral("             หมายเหตุ");
    default: return {};
    }
}

}  // namespace att::records
