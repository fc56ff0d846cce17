#pragma once
// The raw punches of one employee behind the day records (tblTransaction): reading the
// punches of a day, correcting their IN/OUT status and deleting them.
//
// Every row keeps the key it was read with (terminal, employee, stamp, stored status).
// tblTransaction has no key of its own and may hold equal punches, so a change or a
// delete touches exactly one stored punch that still has the row's key.

#include "engine/Calendar.h"
#include "shared/db/Database.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace att::records {

struct RawPunch {
    // The key the punch was read with; null values stay null.
    QVariant terminalId;
    QString humanId;
    QString stamp;  // "yyyy/mm/dd hh:mm:ss", Buddhist-era year
    QVariant storedStatus;
    // What the grid shows and the user may change.
    QString status;
    bool marked = false;  // ticked for deletion
};

// Every TerminalID that occurs in tblTransaction. Throws db::DbError.
QStringList terminalNames(db::Connection& conn);

// The punches of an employee whose stamp contains the day key, ordered by stamp; with a
// terminal, only that terminal's. Throws db::DbError.
std::vector<RawPunch> punchesOfDay(db::Connection& conn, const QString& humanId, const QString& dayKey,
                                   const std::optional<QString>& terminal = std::nullopt);

// A status the save accepts: "IN" or "OUT" in any letter case.
bool isPunchStatus(const QString& status);

// A row whose stored punch is gone (deleted or changed by someone else meanwhile).
struct PunchNotFound {
    int row;
};

// Writes the status of every row whose shown status, in upper case, differs from the one
// it was read with, in one transaction; then every row shows its status as stored and
// the rows carry the new status as their key.
// Every status must pass isPunchStatus (the caller checks first). Throws PunchNotFound
// or db::DbError, and then nothing is written. Returns the number of punches changed.
int saveStatuses(db::Connection& conn, std::vector<RawPunch>& rows);

// Deletes the punch of every marked row in one transaction and removes those rows.
// Throws PunchNotFound or db::DbError, and then nothing is deleted. Returns the number
// of punches deleted.
int deleteMarked(db::Connection& conn, std::vector<RawPunch>& rows);

// The grid igTimeInOut: date, time, status (editable), the delete mark, a hidden mark
// that stays unticked, and an empty remark.
class RawPunchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Time, Status, Mark, HiddenMark, Remark, ColumnCount };
    static const char* columnKey(int column);  // "info21" .. "info26"
    static int columnWidth(int column);        // pixels

    explicit RawPunchModel(QObject* parent = nullptr);

    // The calendar in which the dates are shown.
    void setCalendar(engine::Calendar calendar);

    std::vector<RawPunch>& punches() { return rows_; }
    void clear();
    void append(const std::vector<RawPunch>& rows);
    // Shows `rows` in place of what the model holds (after a save or a delete).
    void reset(std::vector<RawPunch> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The date cell of a stamp: "dd/mm/yyyy" with the year in the calendar's era.
    static QString dateCell(const QString& stamp, engine::Calendar calendar);

private:
    std::vector<RawPunch> rows_;
    engine::Calendar calendar_ = engine::Calendar::Christian;
};

}  // namespace att::records
