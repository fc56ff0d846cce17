// The 16-byte log records, the progress text, the log file and the simulated terminal
// made from one.

#include "terminaltool/LogConversion.h"
#include "terminaltool/SimulatedLog.h"
#include "terminaltool/TerminalText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace att::terminaltool;

namespace {

// Blanks are removed before QByteArray::fromHex, so the tables can be written as spaced pairs;
// each pair gives one byte, so "15 CD" becomes two bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The warnings (qWarning) given while it lives.
class Warnings {
public:
    // Installs take as the process-wide message handler and keeps the one it replaced. The static
    // list is cleared here, so each instance starts from an empty list.
    Warnings() : previous_(qInstallMessageHandler(&Warnings::take)) { texts().clear(); }
    // Puts back the handler that was current when this instance was made, so instances that
    // overlap must end in the reverse order of their creation.
    ~Warnings() { qInstallMessageHandler(previous_); }
    // Copying is barred so that the saved handler is restored by exactly one destructor.
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    static QStringList& texts()
    {
        // A function-local static, because the static handler take has no instance to write to;
        // every Warnings shares this one list.
        static QStringList list;
        return list;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Only warnings are kept. Other message types are dropped here and are not passed on to
        // the previous handler.
        if (type == QtWarningMsg)
            texts() << text;
    }
    QtMessageHandler previous_;
};

// The log a download takes from the terminal: its size, then that many bytes.
QByteArray download(att::platform::TerminalApi& terminal)
{
    // Both values start at 0, so a routine that fails without writing leaves them at 0.
    std::uint32_t handle = 0, size = 0;
    // A failing call gives the 8-byte text "<no log>" in place of a log. parseLog reads that as 0
    // records and 8 trailing bytes, so the expected counts in the test catch the failure.
    if (terminal.Qm44Initialize(handle, "10.0.0.7", 5001) != 0 || terminal.Qm44GetLogSize(handle, size) != 0)
        return "<no log>";
    // Exactly size bytes, zero-filled, with no room for an extra terminating byte.
    QByteArray log(qsizetype(size), '\0');
    if (terminal.Qm44GetLogData(handle, size, reinterpret_cast<unsigned char*>(log.data())) != 0)
        return "<no log>";
    // The result of Terminate is not checked; only the bytes matter to the callers.
    terminal.Qm44Terminate(handle);
    return log;
}

}  // namespace

// Each case pairs the 16 bytes of one record with the six text fields parseRecord must give for
// it. The rows dated 1900/01/01 and 2100/01/01 are the outermost years the tables accept.
TEST(LogRecords, RecordTable)
{
    struct Case {
        const char* bytes;
        LogRow row;
    } cases[] = {
        {"15 CD 5B 07 00 00 02 05 D9 07 03 07 08 05 09 01", {"123456789", "2", "5", "2009/03/07", "08:05:09", "1"}},
        {"FF 0F A5 D4 E8 00 FF 63 E0 07 0C 1F 17 3B 3B 02",
         {"999999999999", "255", "99", "2016/12/31", "23:59:59", "2"}},
        {"00 00 00 00 00 00 00 00 D0 07 02 1D 00 00 00 00", {"0", "0", "0", "2000/02/29", "00:00:00", "0"}},
        {"FF FF FF FF FF FF 01 01 34 08 01 01 0C 00 00 FF",
         {"281474976710655", "1", "1", "2100/01/01", "12:00:00", "255"}},
        {"01 00 00 00 00 00 01 01 6C 07 01 01 00 00 00 00", {"1", "1", "1", "1900/01/01", "00:00:00", "0"}},
    };
    // ASSERT_TRUE ends the test at the first refused record, so an empty optional is never
    // dereferenced by the comparison.
    for (const auto& c : cases) {
        const QByteArray b = hex(c.bytes);
        // parseRecord takes a bare pointer and reads one whole record from it. Each hex string
        // holds 16 pairs, so the buffer always holds the bytes it reads.
        const auto row = parseRecord(reinterpret_cast<const unsigned char*>(b.constData()));
        ASSERT_TRUE(row) << c.bytes;
        EXPECT_EQ(*row, c.row) << c.bytes;
    }
}

// Each case changes one field of an otherwise valid record. Together with the accepted 2000/02/29,
// 1900 and 2100 rows above, these cases show the leap-year rule and the year bounds.
TEST(LogRecords, ImpossibleDatesAndTimesAreRefused)
{
    for (const char* bytes : {
             "01 00 00 00 00 00 01 01 D9 07 00 07 08 05 09 01",  // month 0
             "01 00 00 00 00 00 01 01 D9 07 0D 07 08 05 09 01",  // month 13
             "01 00 00 00 00 00 01 01 D9 07 02 1D 08 05 09 01",  // 29 February 2009
             "01 00 00 00 00 00 01 01 D9 07 04 1F 08 05 09 01",  // 31 April
             "01 00 00 00 00 00 01 01 D9 07 03 00 08 05 09 01",  // day 0
             "01 00 00 00 00 00 01 01 D9 07 03 07 18 05 09 01",  // hour 24
             "01 00 00 00 00 00 01 01 D9 07 03 07 08 3C 09 01",  // minute 60
             "01 00 00 00 00 00 01 01 D9 07 03 07 08 05 3C 01",  // second 60
             "01 00 00 00 00 00 01 01 00 00 03 07 08 05 09 01",  // year 0
             "01 00 00 00 00 00 01 01 E7 03 03 07 08 05 09 01",  // year 999
             "01 00 00 00 00 00 01 01 6B 07 03 07 08 05 09 01",  // year 1899
             "01 00 00 00 00 00 01 01 35 08 03 07 08 05 09 01",  // year 2101
             "01 00 00 00 00 00 01 01 0F 27 01 01 0C 00 00 FF",  // year 9999
             "01 00 00 00 00 00 01 01 FF FF 03 07 08 05 09 01",  // year 65535
         }) {
        const QByteArray b = hex(bytes);
        // The optional converts to false when parseRecord refuses the record.
        EXPECT_FALSE(parseRecord(reinterpret_cast<const unsigned char*>(b.constData()))) << bytes;
    }
}

TEST(LogRecords, ParseLogCountsRefusedAndTrailing)
{
    // One record that parses and one that is refused (month 13, as in the table above).
    const QByteArray good = hex("15 CD 5B 07 00 00 02 05 D9 07 03 07 08 05 09 01");
    const QByteArray bad = hex("01 00 00 00 00 00 01 01 D9 07 0D 07 08 05 09 01");
    // 16 + 16 + 16 + 7 = 55 bytes, which is three whole records and 7 bytes that make no record.
    // The refused record is still counted in records.
    const ParsedLog parsed = parseLog(good + bad + good + QByteArray(7, '\x01'));
    EXPECT_EQ(parsed.records, 3);
    EXPECT_EQ(parsed.rows.size(), 2u);  // repeats are kept here; the table keeps one
    EXPECT_EQ(parsed.refused, 1);
    EXPECT_EQ(parsed.trailingBytes, 7);
    // An empty log gives no rows.
    EXPECT_TRUE(parseLog({}).rows.empty());
}

// The percentage i/count*100 as text. A result like 1/3 keeps 15 significant digits
// ("33.3333333333333"), whole numbers lose their fraction ("50"), and 1/4000000 switches to
// exponent form with a capital E ("2.5E-05"). The case 0/0 gives "0" rather than a not-a-number
// text.
TEST(LogRecords, ProgressText)
{
    struct Case {
        qsizetype i, count;
        const char* text;
    } cases[] = {{1, 2, "50"}, {2, 2, "100"}, {1, 3, "33.3333333333333"}, {2, 3, "66.6666666666667"},
                 {1, 8, "12.5"}, {1, 4000000, "2.5E-05"}, {0, 0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(progressText(c.i, c.count), c.text) << c.i << "/" << c.count;
}

// 64 bytes and then 32 bytes leave 33 bytes in the file. The second write replaces the file rather
// than overwriting its start, and one zero byte is appended after the data. An empty optional
// means success.
TEST(LogFile, ReplacedWholeWithTrailingZero)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("QM44_log.bin");
    ASSERT_FALSE(writeLogFile(file, QByteArray(64, 'x')));
    ASSERT_FALSE(writeLogFile(file, QByteArray(32, 'y')));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(32, 'y') + QByteArray(1, '\0'));
}

// The returned text names the file, so the message shown to the user can say which path failed.
TEST(LogFile, WriteFailureIsTold)
{
    // A folder where the file should be: it cannot be written (also as root).
    QTemporaryDir dir;
    const QString file = dir.filePath("QM44_log.bin");
    // A directory made at the file's own path.
    ASSERT_TRUE(QDir().mkdir(file));
    const auto error = writeLogFile(file, QByteArray(32, 'b'));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("QM44_log.bin"));
}

// The simulated terminal of a log file in the form the download writes holds the file's
// records and nothing more: the byte 0 that ends the file is no record (a record's own
// last byte 0 is), so a download of the whole log leaves no byte over; a partial record
// stays for the download to tell.
TEST(SimulatedTerminalOfALogFile, HoldsExactlyTheFilesRecords)
{
    // All cases reuse one path; writeLogFile replaces the file at the start of each iteration.
    QTemporaryDir dir;
    const QString file = dir.filePath("QM44_log.bin");
    const QByteArray a = hex("15 CD 5B 07 00 00 02 05 D9 07 03 07 08 05 09 01");
    const QByteArray b = hex("FF 0F A5 D4 E8 00 01 00 D9 07 03 07 17 00 00 02");
    const QByteArray endsInZero = hex("15 CD 5B 07 00 00 02 05 D9 07 03 07 08 05 09 00");
    struct Case {
        const char* name;
        QByteArray log;
        qsizetype records, trailingBytes;
    } cases[] = {
        {"no record", {}, 0, 0},
        {"one record", a, 1, 0},
        {"two records", a + b, 2, 0},
        {"a last record that ends in 0", a + endsInZero, 2, 0},
        {"a record of zeros", b + QByteArray(kRecordBytes, '\0'), 2, 0},
        {"a partial record", a + b + QByteArray(5, '\x05'), 2, 5},
    };
    // "a record of zeros": a whole record of 16 zero bytes is still counted, because only the
    // single byte that writeLogFile adds is dropped. "a partial record": the 5 bytes after two
    // records are reported as trailing bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(writeLogFile(file, c.log));
        // Made after the file is written, so only warnings from building the terminal and from the
        // download are caught.
        Warnings warnings;
        const auto terminal = simulatedTerminal(file, QDate(2024, 1, 5));
        ASSERT_TRUE(terminal);
        // Compared as spaced hex text, so a mismatch prints readable bytes; the terminal must hold
        // exactly the data given to writeLogFile, without the added zero.
        EXPECT_EQ(terminal->log().toHex(' ').toStdString(), c.log.toHex(' ').toStdString());
        const ParsedLog parsed = parseLog(download(*terminal));
        EXPECT_EQ(parsed.records, c.records);
        EXPECT_EQ(parsed.trailingBytes, c.trailingBytes);
        // The joined list is empty only when no warning was given.
        EXPECT_EQ(Warnings::texts().join('\n').toStdString(), "");
    }
}

// Without a file, the terminal holds sample punches of the day and the day before, all of
// them whole records; a file the conversion refuses is told by a warning naming it, and
// the samples stand in.
TEST(SimulatedTerminalOfALogFile, SamplesStandInForNoFileOrARefusedOne)
{
    QTemporaryDir dir;
    // With no file named, the log is the samples built around the given date.
    const QByteArray samples = simulatedLog({}, QDate(2024, 1, 5));
    const ParsedLog parsed = parseLog(samples);
    // 24 whole records, none refused and no bytes over. The first record is dated the day before
    // the given date and the last is dated that day.
    EXPECT_EQ(parsed.records, 24);
    EXPECT_EQ(parsed.refused, 0);
    EXPECT_EQ(parsed.trailingBytes, 0);
    EXPECT_EQ(parsed.rows.front().wDate, "2024/01/04");
    EXPECT_EQ(parsed.rows.back().wDate, "2024/01/05");
    struct Case {
        const char* name;
        QString file;
        bool warned;
    } cases[] = {
        {"no file named", {}, false},
        {"a file that is not there", dir.filePath("none.bin"), false},
        {"a folder", dir.path(), true},
    };
    // A name that is empty and a path with no file both give the samples silently. A directory
    // gives the samples and exactly one warning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warnings warnings;
        const auto terminal = simulatedTerminal(c.file, QDate(2024, 1, 5));
        ASSERT_TRUE(terminal);
        // The whole byte arrays are compared; on a mismatch only the size is printed.
        EXPECT_TRUE(terminal->log() == samples) << terminal->log().size() << " bytes";
        if (!c.warned) {
            EXPECT_EQ(Warnings::texts().join('\n').toStdString(), "");
            continue;
        }
        ASSERT_EQ(Warnings::texts().size(), 1) << Warnings::texts().join('\n').toStdString();
        const QString warning = Warnings::texts().front();
        // The warning quotes the path it could not read.
        EXPECT_TRUE(warning.contains("\"" + c.file + "\" is not a log file")) << warning.toStdString();
        EXPECT_TRUE(warning.endsWith("The simulated terminal holds sample punches instead.")) << warning.toStdString();
    }
}

// The address is trimmed and must be neither blank nor non-ASCII, and it is checked before the
// port. The port is read as a number, rounded half to even (5001.5 gives 5002 and 5000.5 gives
// 5000), and range-checked after rounding, so 65535.4 passes and 0.5 fails as 0.
TEST(TerminalTarget, ChecksTable)
{
    struct Case {
        const char* ip;
        const char* port;
        std::optional<TargetProblem::Kind> problem;
        // The port expected in the target; it is read only for cases with no problem.
        int port_ = 0;
    } cases[] = {
        {"10.0.0.7", "5001", std::nullopt, 5001},
        {"  10.0.0.7  ", " 80 ", std::nullopt, 80},
        {"host", "5001.5", std::nullopt, 5002},  // a half rounds to the even number
        {"host", "5000.5", std::nullopt, 5000},
        {"host", "1", std::nullopt, 1},
        {"host", "65535", std::nullopt, 65535},
        {"host", "65535.4", std::nullopt, 65535},
        {"host", "0.5", TargetProblem::PortOutOfRange},  // rounds to 0
        {"   ", "5001", TargetProblem::AddressRequired},
        {"", "", TargetProblem::AddressRequired},  // the address is checked first
        {"ไทย", "5001", TargetProblem::AddressNotAscii},
        {"10.0.0.7", "0", TargetProblem::PortOutOfRange},
        {"10.0.0.7", "65536", TargetProblem::PortOutOfRange},
        {"10.0.0.7", "-5", TargetProblem::PortOutOfRange},
        {"10.0.0.7", "abc", TargetProblem::PortNotNumber},
        {"10.0.0.7", "", TargetProblem::PortNotNumber},
        {"10.0.0.7", "1,5", TargetProblem::PortNotNumber},
        {"10.0.0.7", "inf", TargetProblem::PortNotNumber},
    };
    for (const auto& c : cases) {
        // A fresh target for each case, so a value from an earlier case cannot satisfy a later
        // one.
        TerminalTarget target;
        const auto problem = checkTarget(QString::fromUtf8(c.ip), c.port, target);
        if (c.problem) {
            ASSERT_TRUE(problem) << c.ip << " " << c.port;
            EXPECT_EQ(problem->kind, *c.problem) << c.ip << " " << c.port;
        } else {
            // The streamed text is built only when the assertion fails, that is, only when a
            // problem is present.
            ASSERT_FALSE(problem) << c.ip << " " << c.port << ": " << problem->text.toStdString();
            EXPECT_EQ(target.port, c.port_);
            // The stored address is the trimmed input as Latin-1 bytes.
            EXPECT_EQ(target.address, QString::fromUtf8(c.ip).trimmed().toLatin1());
        }
    }
    TerminalTarget t;
    // A blank address and a port out of range share the problem type but have different texts. A
    // port that is not a number is titled "connect".
    EXPECT_EQ(checkTarget("", "1", t)->text, "IP address is required!");
    EXPECT_EQ(checkTarget("a", "0", t)->text, "Port number is invalid! Range:1-65535");
    EXPECT_EQ(checkTarget("a", "x", t)->title, "connect");
}

// Code 49 is the key error the connection window reacts to. Both 0 and an unlisted code such as 72
// give "Unknown error!".
TEST(TerminalText, ErrorTexts)
{
    EXPECT_EQ(GetErrorText(49), "Encryption Key is not set!");
    EXPECT_EQ(GetErrorText(91), "Too many VIP Users!");
    EXPECT_EQ(GetErrorText(0), "Unknown error!");
    EXPECT_EQ(GetErrorText(72), "Unknown error!");
}
