#include "records/PunchImport.h"

#include "engine/DayKeys.h"
#include "engine/RunLock.h"
#include "platform/OpenFiles.h"
#include "shared/db/LockWait.h"
#include "shared/db/LockedSave.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace att::records {

namespace {

const QChar kSep = QLatin1Char(';');

// Positions of the separators of a line, as many as `wanted` at most.
int separators(const QString& line, int wanted, int* pos)
{
    int n = 0;
    for (int i = 0; i < line.size() && n < wanted; ++i)
        if (line[i] == kSep)
            pos[n++] = i;
    return n;
}

bool readNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Bytes that code page 874 leaves undefined (the decoder would make private-use
// characters of them).
bool undefinedIn874(unsigned char b)
{
    return (b >= 0x81 && b <= 0x84) || (b >= 0x86 && b <= 0x90) || (b >= 0x98 && b <= 0x9F) ||
           (b >= 0xDB && b <= 0xDE) || b >= 0xFC;
}

// The first control character of a text, or a null QChar.
QChar controlCharacter(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return c;
    return {};
}

// Whether the file was written in UTF-8 with Thai letters. A Thai letter in UTF-8 is E0 B8 xx
// or E0 B9 xx; code page 874 reads those bytes as "เธ" or "เน" and a third character, so
// such a file would be read, in part or whole, as other letters. Only the sequences of
// the letters that the Thai block assigns count (U+0E01-U+0E3A, U+0E3F-U+0E5B): read as
// code page 874 the others are "เน" followed by a consonant, as in "เนตร", which real
// names hold. The rest that code page 874 text could form, "เธ" followed by a consonant
// from "ก" to "ฟ" or "เน" followed by a quote or a dash, is rare, and it is a small part of
// the file's Thai, while in a UTF-8 file nearly every byte from 0x80 up is part of a Thai
// letter. So a file is in UTF-8 when it holds such a letter and either it is valid UTF-8
// as a whole, or those letters take at least half of its bytes from 0x80 up (a stray
// byte or a letter cut short does not hide a UTF-8 file). A code page 874 file whose
// every Thai character happens to form such letters cannot be told from UTF-8; it is
// refused as UTF-8.
bool thaiInUtf8(QByteArrayView bytes)
{
    qsizetype letterBytes = 0;
    qsizetype highBytes = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        ++highBytes;
        if (b != 0xE0 || i + 2 >= n)
            continue;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const auto third = static_cast<unsigned char>(bytes[i + 2]);
        const bool letter = (second == 0xB8 && ((third >= 0x81 && third <= 0xBA) || third == 0xBF))
            || (second == 0xB9 && third >= 0x80 && third <= 0x9B);
        if (letter) {
            letterBytes += 3;
            highBytes += 2;
            i += 2;
        }
    }
    if (letterBytes == 0)
        return false;
    return 2 * letterBytes >= highBytes || bytes.isValidUtf8();
}

}  // namespace

QString formatWrongMessage()
{
    return QStringLiteral("Can't Open Text File.Format Wrong!!!\r\n ID;Title;Date;Time\t  ...etc");
}

QString utf8FileMessage(Utf8Sign sign)
{
    return QStringLiteral("ไฟล์นี้บันทึกเป็นรหัส UTF-8 (%1) "
                          "ไฟล์ลงเวลาต้องเป็นรหัสภาษาไทย Windows-874 (TIS-620)")
        .arg(sign == Utf8Sign::ByteOrderMark ? QStringLiteral("ขึ้นต้นด้วย byte-order mark")
                                             : QStringLiteral("อักษรไทยในไฟล์เป็นรหัส UTF-8"));
}

QString utf8FileEnglish(Utf8Sign sign)
{
    return QStringLiteral("the file is saved in UTF-8 (%1); a punch file must be in the Thai code page "
                          "Windows-874 (TIS-620)")
        .arg(sign == Utf8Sign::ByteOrderMark ? QStringLiteral("it begins with a byte-order mark")
                                             : QStringLiteral("its Thai letters are in UTF-8"));
}

namespace {

// What keyedDaysMessage() says, in English.
QString keyedDaysEnglish()
{
    return QStringLiteral("dates must lie in the years %1 to %2 (Buddhist era %3 to %4)")
        .arg(engine::kFirstKeyedYear)
        .arg(engine::kLastKeyedYear)
        .arg(engine::kFirstKeyedYear + 543)
        .arg(engine::kLastKeyedYear + 543);
}

}  // namespace

std::optional<QString> punchStamp(const QString& date, const QString& time, QString* why, QString* whyEnglish)
{
    // Dates are read by their own rule, never through the locale: day first, or year
    // first when the first number has four digits.
    static const QRegularExpression dateForm(
        QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})$"));
    static const QRegularExpression timeForm(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));

    auto fail = [&](const QString& reason, const QString& english) -> std::optional<QString> {
        if (why)
            *why = reason;
        if (whyEnglish)
            *whyEnglish = english;
        return std::nullopt;
    };

    const QRegularExpressionMatch d = dateForm.match(date);
    if (!d.hasMatch())
        return fail(QStringLiteral("อ่านวันที่ \"%1\" ไม่ได้").arg(date),
                        QStringLiteral("the date \"%1\" cannot be read").arg(date));
    int day = 0, month = 0, year = 0;
    if (d.capturedLength(1) == 4) {
        readNumber(d.captured(1), year);
        readNumber(d.captured(3), month);
        readNumber(d.captured(4), day);
        if (d.capturedLength(4) > 2)
            return fail(QStringLiteral("อ่านวันที่ \"%1\" ไม่ได้").arg(date),
                        QStringLiteral("the date \"%1\" cannot be read").arg(date));
    } else {
        readNumber(d.captured(1), day);
        readNumber(d.captured(3), month);
        readNumber(d.captured(4), year);
        if (d.capturedLength(1) > 2 || d.capturedLength(4) != 4)
            return fail(QStringLiteral("อ่านวันที่ \"%1\" ไม่ได้").arg(date),
                        QStringLiteral("the date \"%1\" cannot be read").arg(date));
    }
    // A year below 2400 is Christian; the stored stamp carries the Buddhist year.
    const int buddhistYear = year < 2400 ? year + 543 : year;
    if (year < 1 || !QDate(buddhistYear - 543, month, day).isValid())
        return fail(QStringLiteral("วันที่ \"%1\" ไม่มีในปฏิทิน").arg(date),
                    QStringLiteral("the date \"%1\" is not in the calendar").arg(date));
    const QString dayKey = QStringLiteral("%1/%2/%3")
                               .arg(buddhistYear, 4, 10, QLatin1Char('0'))
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(day, 2, 10, QLatin1Char('0'));
    // A day no run can ever read is not stored.
    if (!engine::keyedDayOfKey(dayKey))
        return fail(QStringLiteral("วันที่ \"%1\" อยู่นอกช่วงที่ประมวลผลได้: %2").arg(date, engine::keyedDaysMessage()),
                    QStringLiteral("the date \"%1\" is outside the days a processing run can read: %2")
                        .arg(date, keyedDaysEnglish()));

    const QRegularExpressionMatch t = timeForm.match(time);
    int hour = 0, minute = 0, second = 0;
    if (t.hasMatch()) {
        readNumber(t.captured(1), hour);
        readNumber(t.captured(2), minute);
        if (t.capturedLength(3) > 0)
            readNumber(t.captured(3), second);
    }
    if (!t.hasMatch() || hour > 23 || minute > 59 || second > 59)
        return fail(QStringLiteral("อ่านเวลา \"%1\" ไม่ได้").arg(time),
                    QStringLiteral("the time \"%1\" cannot be read").arg(time));

    return dayKey + QStringLiteral(" %1:%2:%3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

ParsedFile parsePunchFile(const QByteArray& bytes)
{
    ParsedFile out;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.utf8 = Utf8Sign::ByteOrderMark;
        return out;
    }
    if (thaiInUtf8(bytes)) {
        out.utf8 = Utf8Sign::ThaiLetters;
        return out;
    }
    QStringDecoder decode("windows-874");
    bool statusToFifth = false;
    qsizetype start = 0;
    int lineNo = 0;
    auto bad = [&](const QString& reason, const QString& english) {
        out.errorLine = lineNo;
        out.error = reason;
        out.errorEnglish = english;
    };
    // The next line's bytes without its line end; false at the end of the file.
    auto nextLine = [&](QByteArrayView& raw) {
        if (start >= bytes.size())
            return false;
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        raw = QByteArrayView(bytes.constData() + start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        ++lineNo;
        return true;
    };
    auto blank = [](QByteArrayView raw) {
        return std::all_of(raw.begin(), raw.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    };

    QByteArrayView raw;
    while (nextLine(raw)) {
        if (blank(raw)) {
            if (lineNo == 1) {
                out.formatWrong = true;  // the first line must already be data
                return out;
            }
            // An empty line ends the data; what follows it is counted, not read.
            out.emptyLine = lineNo;
            while (nextLine(raw))
                out.unreadLines += blank(raw) ? 0 : 1;
            return out;
        }
        const QString line = decode(raw);

        int pos[5];
        const int found = separators(line, 5, pos);
        if (lineNo == 1) {
            if (found < 4) {
                out.formatWrong = true;
                return out;
            }
            statusToFifth = found > 4;
        }
        if (found < 4 || (statusToFifth && found < 5)) {
            bad(QStringLiteral("มีเครื่องหมาย \";\" น้อยกว่า %1 ตัว").arg(statusToFifth ? 5 : 4),
                QStringLiteral("it holds fewer than %1 \";\"").arg(statusToFifth ? 5 : 4));
            return out;
        }
        // Control bytes are refused here already: the decoder need not keep them (a NUL
        // would cut a text on one database and not on another). Tabs are blanks around
        // fields; inside a field the decoded check below finds them.
        const auto control = std::find_if(raw.begin(), raw.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        if (control != raw.end()) {
            bad(QStringLiteral("มีอักขระควบคุม (รหัส %1) ในข้อมูล").arg(static_cast<unsigned char>(*control)),
                QStringLiteral("it holds a control character (code %1)").arg(static_cast<unsigned char>(*control)));
            return out;
        }
        const auto undefined = std::find_if(raw.begin(), raw.end(),
                                            [](char c) { return undefinedIn874(static_cast<unsigned char>(c)); });
        if (undefined != raw.end()) {
            const QString hex = QStringLiteral("%1").arg(static_cast<unsigned char>(*undefined), 2, 16, QLatin1Char('0')).toUpper();
            bad(QStringLiteral("มีไบต์ 0x%1 ซึ่งไม่มีในรหัสภาษาไทย Windows-874").arg(hex),
                QStringLiteral("it holds the byte 0x%1, which the Thai code page Windows-874 does not have").arg(hex));
            return out;
        }

        FilePunch p;
        p.line = lineNo;
        p.humanId = line.left(pos[0]).trimmed();
        p.terminalId = line.mid(pos[0] + 1, pos[1] - pos[0] - 1).trimmed();
        const QString date = line.mid(pos[1] + 1, pos[2] - pos[1] - 1).trimmed();
        const QString time = line.mid(pos[2] + 1, pos[3] - pos[2] - 1).trimmed();
        p.status = (statusToFifth ? line.mid(pos[3] + 1, pos[4] - pos[3] - 1)
                                  : line.mid(pos[3] + 1))
                       .trimmed();
        for (const QString* field : {&std::as_const(p.humanId), &std::as_const(p.terminalId), &date, &time,
                                     &std::as_const(p.status)}) {
            const QChar inField = controlCharacter(*field);
            if (!inField.isNull()) {
                bad(QStringLiteral("มีอักขระควบคุม (รหัส %1) ในข้อมูล").arg(inField.unicode()),
                    QStringLiteral("it holds a control character (code %1)").arg(inField.unicode()));
                return out;
            }
        }
        if (p.humanId.isEmpty()) {
            bad(QStringLiteral("ไม่มีรหัสพนักงาน"), QStringLiteral("it has no employee code"));
            return out;
        }
        if (p.humanId.size() > kMaxCodeLength || p.terminalId.size() > kMaxCodeLength) {
            const bool human = p.humanId.size() > kMaxCodeLength;
            bad(QStringLiteral("%1ยาวเกิน %2 ตัวอักษร")
                    .arg(human ? QStringLiteral("รหัสพนักงาน") : QStringLiteral("รหัสเครื่อง"))
                    .arg(kMaxCodeLength),
                QStringLiteral("its %1 is longer than %2 characters")
                    .arg(human ? QStringLiteral("employee code") : QStringLiteral("terminal code"))
                    .arg(kMaxCodeLength));
            return out;
        }
        if (p.status != QLatin1String("IN") && p.status != QLatin1String("OUT")) {
            bad(QStringLiteral("สถานะ \"%1\" ไม่ใช่ IN หรือ OUT").arg(p.status.left(kMaxCodeLength)),
                QStringLiteral("its status \"%1\" is neither IN nor OUT").arg(p.status.left(kMaxCodeLength)));
            return out;
        }
        QString why, whyEnglish;
        const std::optional<QString> stamp =
            punchStamp(date.left(kMaxCodeLength), time.left(kMaxCodeLength), &why, &whyEnglish);
        if (!stamp) {
            bad(why, whyEnglish);
            return out;
        }
        p.stamp = *stamp;
        out.punches.push_back(std::move(p));
    }
    return out;
}

namespace {

QString punchKey(const QString& terminal, const QString& stamp, const QString& status)
{
    QString key;
    key.reserve(terminal.size() + stamp.size() + status.size() + 2);
    key += terminal;
    key += QChar(0x1f);
    key += stamp;
    key += QChar(0x1f);
    key += status;
    return key;
}

constexpr int kRowsPerInsert = 100;

std::atomic<int> importWait{kImportWaitSeconds};

QString insertSql(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) VALUES ");
    for (int i = 0; i < rows; ++i) {
        if (i)
            sql += QLatin1Char(',');
        sql += QStringLiteral("(?, ?, ?, ?, '0', '0')");
    }
    return sql;
}

}  // namespace

int importWaitSeconds()
{
    return importWait.load();
}

void setImportWaitSeconds(int seconds)
{
    importWait.store(seconds);
}

ImportResult importPunches(db::Connection& conn, const std::vector<FilePunch>& punches,
                           const std::function<void()>& tick)
{
    ImportResult result;
    if (punches.empty())
        return result;

    // The stored punches of each employee in the file's stamp range, read once per
    // employee over the (HumanID, StampDateTime) index: the duplicate test costs at most
    // one query per line and usually far fewer.
    struct Range {
        QString first, last;
    };
    std::map<QString, Range> ranges;
    for (const FilePunch& p : punches) {
        auto [it, added] = ranges.try_emplace(p.humanId, Range{p.stamp, p.stamp});
        if (!added) {
            it->second.first = std::min(it->second.first, p.stamp);
            it->second.last = std::max(it->second.last, p.stamp);
        }
    }

    // Imports into one database run one after the other, so that the second reads what the
    // first stored before it decides what is new: on a server the import lock, held from
    // before the transaction to after its end; on an SQLite file the transaction takes the
    // file's write lock before anything is read.
    const engine::PunchImportLock serial(conn, importWaitSeconds());
    db::Transaction tx(conn);
    QHash<QString, QSet<QString>> known;  // HumanID -> punch keys stored or written
    // A server's table may compare codes without case, trailing spaces or tone marks
    // ("e1" beside "E1"): the read goes through the index by the column's collation, and
    // only the rows whose code is the line's, as stored, count. The other texts of a
    // punch are compared exactly in its key.
    db::Statement storedOf = conn.prepare(
        QStringLiteral("SELECT TerminalID, StampDateTime, StampStat, HumanID FROM tblTransaction "
                       "WHERE HumanID = ? AND StampDateTime >= ? AND StampDateTime <= ?"));
    int sinceTick = 0;
    for (const auto& [human, range] : ranges) {
        QSet<QString>& keys = known[human];
        storedOf.run({human, range.first, range.last});
        while (storedOf.next()) {
            ++sinceTick;
            if (storedOf.value(3).toString() != human)
                continue;
            keys.insert(punchKey(storedOf.value(0).toString(), storedOf.value(1).toString(),
                                 storedOf.value(2).toString()));
        }
        if (tick && ++sinceTick >= 2000) {
            sinceTick = 0;
            tick();
        }
    }

    std::vector<const FilePunch*> fresh;
    fresh.reserve(punches.size());
    for (const FilePunch& p : punches) {
        if (known[p.humanId].contains(punchKey(p.terminalId, p.stamp, p.status))) {
            ++result.skipped;
            continue;
        }
        known[p.humanId].insert(punchKey(p.terminalId, p.stamp, p.status));
        fresh.push_back(&p);
    }

    auto bind = [](QVariantList& params, const FilePunch& p) {
        params << p.terminalId << p.humanId << p.stamp << p.status;
    };
    const size_t whole = fresh.size() / kRowsPerInsert * kRowsPerInsert;
    if (whole > 0) {
        db::Statement batch = conn.prepare(insertSql(kRowsPerInsert));
        QVariantList params;
        for (size_t i = 0; i < whole; i += kRowsPerInsert) {
            params.clear();
            for (size_t j = i; j < i + kRowsPerInsert; ++j)
                bind(params, *fresh[j]);
            batch.run(params);
            if (tick && (i / kRowsPerInsert) % 10 == 9)
                tick();
        }
    }
    if (whole < fresh.size()) {
        QVariantList params;
        for (size_t j = whole; j < fresh.size(); ++j)
            bind(params, *fresh[j]);
        conn.exec(insertSql(int(fresh.size() - whole)), params);
    }
    tx.commit();
    result.imported = int(fresh.size());
    return result;
}

namespace {

// The file's bytes: only a regular file, opened without waiting (a FIFO or a device never
// blocks or streams without end) and read up to the size limit.
std::optional<QByteArray> readPunchFile(const QString& path, QString* error, QString* english)
{
    // A file this program holds open is its database (or the database's log): opening and
    // closing it here would release the database's locks.
    if (platform::isOpenInThisProcess(path)) {
        *error = QStringLiteral("\"%1\" เป็นไฟล์ฐานข้อมูลที่โปรแกรมเปิดใช้อยู่ ไม่ใช่ไฟล์ข้อมูลเวลา").arg(path);
        *english = QStringLiteral("\"%1\" is a database file this program has open, not a punch file").arg(path);
        return std::nullopt;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        *error = QStringLiteral("เปิดไฟล์ \"%1\" ไม่ได้: %2").arg(path, why);
        *english = QStringLiteral("cannot open \"%1\": %2").arg(path, why);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("\"%1\" ไม่ใช่ไฟล์ข้อมูลธรรมดา").arg(path);
        *english = QStringLiteral("\"%1\" is not a regular file").arg(path);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("เปิดไฟล์ \"%1\" ไม่ได้").arg(path);
        *english = QStringLiteral("cannot open \"%1\"").arg(path);
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        *error = QStringLiteral("ไฟล์ \"%1\" ใหญ่เกิน %2 MB").arg(path).arg(kMaxFileBytes >> 20);
        *english = QStringLiteral("\"%1\" is larger than %2 MB").arg(path).arg(kMaxFileBytes >> 20);
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("อ่านไฟล์ \"%1\" ไม่ได้: %2").arg(path, file.errorString());
        *english = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

FileImportOutcome importPunchFile(db::Connection& conn, const QString& path, const std::function<void()>& tick,
                                  const std::function<QString(const db::DbError&)>& reason)
{
    FileImportOutcome out;
    const std::optional<QByteArray> bytes = readPunchFile(path, &out.message, &out.englishMessage);
    if (!bytes)
        return out;
    const ParsedFile parsed = parsePunchFile(*bytes);
    if (parsed.utf8 != Utf8Sign::None) {
        out.message = utf8FileMessage(parsed.utf8);
        out.englishMessage = utf8FileEnglish(parsed.utf8);
        return out;
    }
    if (parsed.formatWrong) {
        out.message = out.englishMessage = formatWrongMessage();
        return out;
    }
    try {
        out.result = importPunches(conn, parsed.punches, tick);
    } catch (const db::DbError& e) {
        out.result = {};
        // One transaction: nothing of it was written.
        out.message = QStringLiteral("%1\r\nไม่ได้นำเข้าข้อมูลลงเวลาเลย").arg(reason ? reason(e) : e.text());
        out.englishMessage = e.text() + QStringLiteral("; nothing was imported");
        return out;
    }
    if (!parsed.ok()) {
        out.message = QStringLiteral("บรรทัดที่ %1: %2\r\nนำเข้าข้อมูลก่อนบรรทัดนี้แล้ว %3 รายการ")
                          .arg(parsed.errorLine)
                          .arg(parsed.error)
                          .arg(out.result.imported);
        out.englishMessage = QStringLiteral("line %1: %2; punches imported before it: %3")
                                 .arg(parsed.errorLine)
                                 .arg(parsed.errorEnglish)
                                 .arg(out.result.imported);
        return out;
    }
    out.ok = true;
    out.unreadLines = parsed.unreadLines;
    if (parsed.unreadLines > 0)
        out.message = QStringLiteral("นำเข้า %1 รายการ ข้อมูลจบที่บรรทัดว่าง (บรรทัดที่ %2) "
                                     "ยังมีอีก %3 บรรทัดหลังบรรทัดว่างที่ไม่ได้นำเข้า")
                          .arg(out.result.imported)
                          .arg(parsed.emptyLine)
                          .arg(parsed.unreadLines);
    if (parsed.unreadLines > 0)
        out.englishMessage = QStringLiteral("imported %1; the data ended at the empty line %2, and the lines with "
                                            "text after it were not imported: %3")
                                 .arg(out.result.imported)
                                 .arg(parsed.emptyLine)
                                 .arg(parsed.unreadLines);
    return out;
}

}  // namespace att::records
