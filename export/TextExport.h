#pragma once
// Exports out of the tool: work rows as lines of a text file in a layout, and work rows
// as punches of the attendance database.

#include "export/ExportLine.h"
#include "platform/OutputFile.h"
#include "shared/db/Database.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStringEncoder;

namespace att::exports {

// Called with the percent of rows done, each time it changes.
using Progress = std::function<void(int percent)>;

// The rows in the order of their lines: all of them, or with `idOrder` the rows grouped by
// those IDs in that order (each ID once), each group in the rows' own order.
std::vector<const WorkRow*> lineOrder(const std::vector<WorkRow>& rows, const QStringList* idOrder = nullptr);

// A text file written line by line that replaces `target` only once it is complete: the
// lines go to a temporary file in the target's folder (code page 874, each ended by CR LF)
// through a buffer of at most kBufferBytes, however long a line is, and commit() renames it
// over the target. Until then, and whenever a step fails, the target stays as it was; a
// file not committed is removed. A target that the output writer refuses (one of the
// suite's own data files, one of `inputs`, no regular file) is refused.
class ExportFile : public LineOut {
public:
    static constexpr qsizetype kBufferBytes = 1 << 16;

    explicit ExportFile(const QString& target, const QStringList& inputs = {});
    ~ExportFile() override;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Creates the temporary file; the error text when it cannot.
    std::optional<QString> open();
    void text(QStringView piece) override;
    void repeat(QStringView piece, qsizetype times) override;
    void endLine();
    // Writes what is left and puts the file in place of the target; the error text when a
    // write, the flush, the close or the rename failed (the target is then unchanged).
    std::optional<QString> commit();

    // Bytes handed to the file so far, and bytes held back in the buffer.
    qint64 written() const { return written_; }
    qsizetype buffered() const { return buffer_.size(); }

private:
    void flush();

    platform::OutputFile file_;
    std::unique_ptr<QStringEncoder> encoder_;
    QByteArray buffer_;
    qint64 written_ = 0;
    bool failed_ = false;
};

// Writes the line of each of `rows` in `layout` as the whole new content of `target`
// (never the layout's own file). The error text when it cannot; the target stays as it
// was then.
std::optional<QString> writeTextFile(const QString& target, const std::vector<const WorkRow*>& rows,
                                     const ExportLayout& layout, bool processed, const Progress& progress = {});

struct HvResult {
    int written = 0;    // rows stored: a punch the rows hold twice counts once
    int skipped = 0;    // rows whose status is neither "1" nor "2"
    int unkeyable = 0;  // rows left out: their day is not one the day keys hold
};

// The tblTransaction stamp of a work row: "yyyy/MM/dd HH:mm:ss" with the year in the
// Buddhist era (a year of 2500 or less gains 543).
QString stampOf(const WorkRow& row);
// True when the row's stamp names a day the day keys hold (engine/DayKeys.h): a punch a
// run can read. Rows of other dates (a year before 1958 or after 2499, the year 2500, no
// date at all) never go into the attendance database.
bool hasKeyedDay(const WorkRow& row);

// Writes `rows` into tblTransaction in one transaction: each punch (terminal, user, stamp)
// replaces every row stored for it, whatever its direction, with its own IN or OUT,
// Process "0" and Upload "1"; a punch the rows hold twice is written once, with the
// direction of its first row. Rows whose day is not keyed are left out and counted first;
// of the rest, those whose status is neither "1" nor "2" are skipped and counted. Throws
// db::DbError (nothing written).
HvResult writeToAttendance(db::Connection& hv, const std::vector<WorkRow>& rows, const Progress& progress = {});

}  // namespace att::exports
