#pragma once
// Every stored fingerprint template of the attendance database, held in memory for the
// whole run of the enrolment program, so that a new finger can be checked against all
// employees and a finger can be verified without reading the database again.
//
// Entries are numbered from 0 in the order they were loaded or added. An entry may be
// blank (empty code and finger name, bytes zeroed) after a finger or employee was deleted;
// blank entries keep their place. Entries added by enrolment since the last save are
// pending: they leave the store again when the enrolment is given up.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace att::db {
class Connection;
}

namespace att::enrol {

// The largest template the store holds, in bytes.
inline constexpr int kTemplateRowBytes = 4666;

struct TemplateEntry {
    QString code;        // employee code (Employee.HumanID)
    QString fingerName;  // Thai finger name
    int size = 0;        // template length in bytes
    QByteArray bytes;    // `size` bytes (zeros for a blanked finger)

    bool blank() const { return code.isEmpty() && fingerName.isEmpty(); }
};

// "45 %": the whole percentage of value / maximum, a half rounded to the even neighbour.
QString progressLabel(int value, int maximum);

class TemplateStore {
public:
    struct LoadResult {
        int loaded = 0;
        int leftOut = 0;  // templates longer than kTemplateRowBytes, not loaded
    };
    // Called once before the first row with (0, maximum) and after every row with the
    // bar's value, its maximum and the label; maximum is the row count (1 when there is
    // none). The caller lets its window repaint.
    using Progress = std::function<void(int value, int maximum, const QString& label)>;

    // Empties the store and loads every template of DataFinger2 in table order. Empty
    // templates and templates longer than kTemplateRowBytes are passed over; the latter
    // are counted. Throws db::DbError when the table cannot be read.
    LoadResult load(db::Connection& conn, const Progress& progress = {});

    int count() const { return int(entries_.size()); }
    const TemplateEntry& at(int index) const { return entries_[size_t(index)]; }

    // Adds an enrolled template as a pending entry; false (nothing added) when the
    // template is empty or longer than kTemplateRowBytes.
    bool append(const QString& code, const QString& fingerName, const QByteArray& templ);
    // The pending entries stay for good (the employee was saved).
    void commitPending() { committed_ = entries_.size(); }
    int pendingCount() const { return int(entries_.size() - committed_); }
    // Removes every pending entry; returns how many left.
    int dropPendingTemplates();
    // Blanks every entry of `code` (size 0).
    void BlankEmployeeTemplates(const QString& code);
    // Blanks the first entry of `code` and `fingerName` (its size stays); false when none.
    bool blankFinger(const QString& code, const QString& fingerName);
    // Gives the entries of `oldCode` the code `newCode`.
    void renameCode(const QString& oldCode, const QString& newCode);

private:
    std::vector<TemplateEntry> entries_;
    size_t committed_ = 0;
};

}  // namespace att::enrol
