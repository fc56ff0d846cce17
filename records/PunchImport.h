#pragma once
// Punches from a text file into tblTransaction.
//
// The file: lines in code page 874 ending with CR LF, one punch a line as
// "HumanID;TerminalID;date;time;status". The first line is already data and decides the
// layout of the whole file: it must hold at least four ";"; with exactly four the status
// runs to the end of every line, with more the status of every line ends at that line's
// fifth ";" and the rest is ignored. An empty line, or the end of the file, ends it; a
// blank first line is a file in another layout, and lines with text after an ending empty
// line are counted so that the user learns of them. A line is refused, with its number,
// when it holds a byte that code page 874 does not define or a control character, when
// its employee code is empty or a code is longer than its column, when its date, time
// or status cannot be read, or when its date is a day the day keys do not hold (no run
// could ever read the punch). A file written in UTF-8 is refused whole, before any line
// is read: one that starts with UTF-8's byte-order mark, and one whose Thai letters are
// in UTF-8, even with a stray byte or a letter cut short (read as code page 874 its Thai
// would be stored as other letters; see Utf8Sign for the rule).
//
// The three steps are separate so that each can be tested on its own: the parser turns
// bytes into punches (or stops at the first bad line with its number), the stamp
// builder turns a date and a time into the stored stamp, the importer writes the
// punches that are not stored yet.

#include "engine/RunLock.h"
#include "shared/db/Database.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace att::records {

// One punch read from the file.
struct FilePunch {
    int line = 0;  // 1 for the first line
    QString humanId;
    QString terminalId;
    QString stamp;  // "yyyy/mm/dd hh:mm:ss", Buddhist-era year
    QString status;  // "IN" or "OUT"
};

// How a file shows that it was written in UTF-8, which the import refuses whole.
enum class Utf8Sign {
    None,
    ByteOrderMark,  // it starts with UTF-8's byte-order mark
    ThaiLetters,    // it holds Thai letters in UTF-8 (bytes E0 B8 xx or E0 B9 xx, which code
                    // page 874 would read as "เธ" or "เน" and a third character), and either
                    // it is valid UTF-8 or those letters take at least half of its bytes
                    // from 0x80 up
};

struct ParsedFile {
    std::vector<FilePunch> punches;  // every punch before the first bad line
    bool formatWrong = false;        // the first line is blank or holds three ";" or fewer
    Utf8Sign utf8 = Utf8Sign::None;  // the file is in UTF-8: nothing of it is read
    int errorLine = 0;               // the first bad line, 0 when every line was read
    QString error;                   // what is wrong with it
    QString errorEnglish;            // the same in English, for the command-line tool
    int emptyLine = 0;               // the empty line that ended the data, 0 when none did
    int unreadLines = 0;             // lines with text after that empty line, not read
    bool ok() const { return !formatWrong && utf8 == Utf8Sign::None && errorLine == 0; }
};

// How long an import into a server database waits for another import into it to end.
inline constexpr int kImportWaitSeconds = engine::kPunchImportWaitSeconds;
// The wait an import takes now (kImportWaitSeconds unless a test set another).
int importWaitSeconds();
void setImportWaitSeconds(int seconds);

// The longest employee and terminal codes: the widths of the columns that hold them.
inline constexpr int kMaxCodeLength = 100;
// The largest file read.
inline constexpr qint64 kMaxFileBytes = 64ll << 20;

// The message of a file whose first line is not in the punch layout.
QString formatWrongMessage();
// The message of a file written in UTF-8, by what shows it.
QString utf8FileMessage(Utf8Sign sign);
// The same in English, for the command-line tool.
QString utf8FileEnglish(Utf8Sign sign);

// Reads the whole file's bytes.
ParsedFile parsePunchFile(const QByteArray& bytes);

// The stored stamp of a date and a time as the file gives them: the date day first
// ("dd/mm/yyyy", also with "-" or "."), or year first ("yyyy/mm/dd"); a year below 2400
// is a Christian year and gets 543 added, any other year is Buddhist. The time "h:mm" or
// "h:mm:ss". nullopt, with the reason in `why`, when either cannot be read or the date is
// not a day the day keys hold (engine/DayKeys.h).
std::optional<QString> punchStamp(const QString& date, const QString& time, QString* why = nullptr,
                                  QString* whyEnglish = nullptr);

struct ImportResult {
    int imported = 0;  // rows written
    int skipped = 0;   // exact duplicates of stored punches or of earlier lines
};

// Writes the punches that tblTransaction does not hold yet (equal TerminalID, HumanID,
// stamp and status) with Process '0' and Upload '0', all in one transaction. `tick` is
// called now and then so that the caller can let window events through. Throws
// db::DbError; nothing is written then.
ImportResult importPunches(db::Connection& conn, const std::vector<FilePunch>& punches,
                           const std::function<void()>& tick = {});

// The whole import of one file: read, parse, write what was read before a bad line.
struct FileImportOutcome {
    ImportResult result;
    bool ok = false;      // every line up to the end of the data imported or skipped
    int unreadLines = 0;  // lines with text after the empty line that ended the data
    QString message;      // the failure, or when ok the lines left unread; else empty
    QString englishMessage;  // the same in English, for the command-line tool
};
// `reason` words a database failure for the message: a window tells it in Thai
// (db::saveFailureText); without one, the error's own text (the command-line tool's, which
// names the lock it gave up waiting for).
FileImportOutcome importPunchFile(db::Connection& conn, const QString& path, const std::function<void()>& tick = {},
                                  const std::function<QString(const db::DbError&)>& reason = {});

}  // namespace att::records
