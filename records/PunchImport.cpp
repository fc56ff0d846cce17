#include "records/PunchImport.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <map>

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

}  // namespace

QString formatWrongMessage()
{
    return QStringLiteral("Can't Open Text File.Format Wrong!!!\r\n ID;Title;Date;Time\t  ...etc");
}

std::optional<QString> punchStamp(const QString& date, const QString& time, QString* why)
{
    // Dates are read by their own rule, never through the locale: day first, or year
    // first when the first number has four digits.
    static const QRegularExpression dateForm(
        QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})$"));
    static const QRegularExpression timeForm(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));

    auto fail = [&](const QString& reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };

    const QRegularExpressionMatch d = dateForm.match(date);
    if (!d.hasMatch())
        return fail(QStringLiteral("the date \"%1\" cannot be read").arg(date));
    int day = 0, month = 0, year = 0;
    if (d.capturedLength(1) == 4) {
        readNumber(d.captured(1), year);
        readNumber(d.captured(3), month);
        readNumber(d.captured(4), day);
        if (d.capturedLength(4) > 2)
            return fail(QStringLiteral("the date \"%1\" cannot be read").arg(date));
    } else {
        readNumber(d.captured(1), day);
        readNumber(d.captured(3), month);
        readNumber(d.captured(4), year);
        if (d.capturedLength(1) > 2 || d.capturedLength(4) != 4)
            return fail(QStringLiteral("the date \"%1\" cannot be read").arg(date));
    }
    // A year below 2400 is Christian; the stored stamp carries the Buddhist year.
    const int buddhistYear = year < 2400 ? year + 543 : year;
    if (year < 1 || !QDate(buddhistYear - 543, month, day).isValid())
        return fail(QStringLiteral("the date \"%1\" is not a day of the calendar").arg(date));

    const QRegularExpressionMatch t = timeForm.match(time);
    int hour = 0, minute = 0, second = 0;
    if (t.hasMatch()) {
        readNumber(t.captured(1), hour);
        readNumber(t.captured(2), minute);
        if (t.capturedLength(3) > 0)
            readNumber(t.captured(3), second);
    }
    if (!t.hasMatch() || hour > 23 || minute > 59 || second > 59)
        return fail(QStringLiteral("the time \"%1\" cannot be read").arg(time));

    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(buddhistYear, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

ParsedFile parsePunchFile(const QByteArray& bytes)
{
    ParsedFile out;
    QStringDecoder decode("windows-874");
    bool statusToFifth = false;
    qsizetype start = 0;
    int lineNo = 0;
    auto bad = [&](const QString& reason) {
        out.errorLine = lineNo;
        out.error = reason;
    };

    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw(bytes.constData() + start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        ++lineNo;

        const QString line = decode(raw);
        if (line.trimmed().isEmpty())
            break;  // an empty line ends the file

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
            bad(QStringLiteral("the line has fewer than %1 \";\"")
                    .arg(statusToFifth ? QStringLiteral("five") : QStringLiteral("four")));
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
        if (p.status != QLatin1String("IN") && p.status != QLatin1String("OUT")) {
            bad(QStringLiteral("the status \"%1\" is neither IN nor OUT").arg(p.status));
            return out;
        }
        QString why;
        const std::optional<QString> stamp = punchStamp(date, time, &why);
        if (!stamp) {
            bad(why);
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

    db::Transaction tx(conn);
    QHash<QString, QSet<QString>> known;  // HumanID -> punch keys stored or written
    db::Statement storedOf = conn.prepare(
        QStringLiteral("SELECT TerminalID, StampDateTime, StampStat FROM tblTransaction "
                       "WHERE HumanID = ? AND StampDateTime >= ? AND StampDateTime <= ?"));
    int sinceTick = 0;
    for (const auto& [human, range] : ranges) {
        QSet<QString>& keys = known[human];
        storedOf.run({human, range.first, range.last});
        while (storedOf.next()) {
            keys.insert(punchKey(storedOf.value(0).toString(), storedOf.value(1).toString(),
                                 storedOf.value(2).toString()));
            ++sinceTick;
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

FileImportOutcome importPunchFile(db::Connection& conn, const QString& path,
                                  const std::function<void()>& tick)
{
    FileImportOutcome out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.message = QStringLiteral("Cannot open the file \"%1\": %2").arg(path, file.errorString());
        return out;
    }
    const ParsedFile parsed = parsePunchFile(file.readAll());
    if (parsed.formatWrong) {
        out.message = formatWrongMessage();
        return out;
    }
    try {
        out.result = importPunches(conn, parsed.punches, tick);
    } catch (const db::DbError& e) {
        out.result = {};
        out.message = QStringLiteral("%1\r\nNo punch was imported.").arg(e.text());
        return out;
    }
    if (!parsed.ok()) {
        out.message = QStringLiteral("Line %1: %2.\r\nPunches imported before this line: %3.")
                          .arg(parsed.errorLine)
                          .arg(parsed.error)
                          .arg(out.result.imported);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace att::records
