#include "export/TextExport.h"

#include "engine/DayKeys.h"
#include "engine/RunLock.h"
#include "terminaltool/BatchInsert.h"
#include "shared/db/TextStatement.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

namespace att::exports {

namespace {

// Reports whole percents of `total` as `done` moves.
class PercentSteps {
public:
    PercentSteps(const Progress& progress, qsizetype total) : progress_(progress), total_(total) {}
    void step(qsizetype done)
    {
        if (!progress_ || total_ <= 0)
            return;
        const int percent = int(qint64(done) * 100 / total_);
        if (percent != shown_) {
            shown_ = percent;
            progress_(percent);
        }
    }

private:
    const Progress& progress_;
    qsizetype total_;
    int shown_ = -1;
};

}  // namespace

std::vector<const WorkRow*> lineOrder(const std::vector<WorkRow>& rows, const QStringList* idOrder)
{
    std::vector<const WorkRow*> out;
    out.reserve(rows.size());
    if (!idOrder) {
        for (const WorkRow& r : rows)
            out.push_back(&r);
        return out;
    }
    QHash<QString, std::vector<const WorkRow*>> byId;
    for (const WorkRow& r : rows)
        byId[r.HID].push_back(&r);
    QSet<QString> done;
    for (const QString& id : *idOrder) {
        if (done.contains(id))
            continue;
        done.insert(id);
        const auto group = byId.constFind(id);
        if (group != byId.cend())
            out.insert(out.end(), group->begin(), group->end());
    }
    return out;
}

ExportFile::ExportFile(const QString& target, const QStringList& inputs) : file_(target, inputs) {}

ExportFile::~ExportFile() = default;  // an uncommitted temporary file is removed

std::optional<QString> ExportFile::open()
{
    encoder_ = std::make_unique<QStringEncoder>("windows-874");
    buffer_.reserve(kBufferBytes + 1024);
    if (auto error = file_.open()) {
        failed_ = true;
        return error;
    }
    return std::nullopt;
}

void ExportFile::text(QStringView piece)
{
    if (failed_ || piece.isEmpty())
        return;
    // Plain ASCII is its own code page 874 form; anything else goes through the encoder.
    const qsizetype at = buffer_.size();
    buffer_.resize(at + piece.size());
    char* p = buffer_.data() + at;
    bool ascii = true;
    for (const QChar c : piece) {
        const char16_t u = c.unicode();
        ascii &= u < 0x80;
        *p++ = char(u);
    }
    if (!ascii) {
        buffer_.truncate(at);
        buffer_ += encoder_->encode(piece);
    }
    if (buffer_.size() >= kBufferBytes)
        flush();
}

void ExportFile::repeat(QStringView piece, qsizetype times)
{
    if (failed_ || piece.isEmpty() || times <= 0)
        return;
    const qsizetype at = buffer_.size();
    text(piece);
    if (failed_)
        return;
    const QByteArray one = buffer_.size() > at ? buffer_.mid(at) : encoder_->encode(piece);
    for (qsizetype i = 1; i < times && !failed_; ++i) {
        buffer_ += one;
        if (buffer_.size() >= kBufferBytes)
            flush();
    }
}

void ExportFile::endLine() { text(u"\r\n"); }

void ExportFile::flush()
{
    if (failed_ || buffer_.isEmpty())
        return;
    if (file_.device()->write(buffer_) != buffer_.size())
        failed_ = true;
    else
        written_ += buffer_.size();
    buffer_.clear();
}

std::optional<QString> ExportFile::commit()
{
    flush();
    // A failed write is remembered by the file: its commit tells the reason.
    return file_.commit();
}

std::optional<QString> writeTextFile(const QString& target, const std::vector<const WorkRow*>& rows,
                                     const ExportLayout& layout, bool processed, const Progress& progress)
{
    // The layout being read is never the output.
    ExportFile file(target, {layout.path});
    if (auto error = file.open())
        return error;
    const LineFormat format(layout, processed);
    PercentSteps steps(progress, qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        format.write(*rows[i], file);
        file.endLine();
        steps.step(qsizetype(i + 1));
    }
    return file.commit();
}

QString stampOf(const WorkRow& row)
{
    const int y = row.wDate.left(4).toInt();
    const QString year = y <= 2500 ? QString::number(y + 543) : row.wDate.left(4);
    return year + QLatin1Char('/') + row.wDate.mid(5, 2) + QLatin1Char('/') + row.wDate.right(2) + QLatin1Char(' ') +
           row.wTime;
}

bool hasKeyedDay(const WorkRow& row)
{
    return engine::isKeyedStamp(stampOf(row));
}

namespace {

// The key of one punch in tblTransaction: terminal, user and stamp. The direction is no
// part of it: a punch labelled IN by one export and OUT by another is still one punch.
QString punchKey(const QString& terminal, const QString& user, const QString& stamp)
{
    return terminal + QChar(0) + user + QChar(0) + stamp;
}

// The keys of the tblTransaction rows that punches of the run may equal: the rows of the
// run's users within its stamps.
QSet<QString> existingKeys(db::Connection& hv, const QStringList& users, const QString& first, const QString& last)
{
    constexpr qsizetype kUsersPerRead = 500;
    QSet<QString> keys;
    for (qsizetype at = 0; at < users.size(); at += kUsersPerRead) {
        const QStringList part = users.mid(at, kUsersPerRead);
        QStringList marks;
        QVariantList params;
        for (const QString& u : part) {
            marks << QStringLiteral("?");
            params << u;
        }
        params << first << last;
        const auto rows = hv.readText(
            QStringLiteral("SELECT TerminalID, HumanID, StampDateTime FROM tblTransaction WHERE HumanID IN (%1) "
                           "AND StampDateTime >= ? AND StampDateTime <= ?")
                .arg(marks.join(QStringLiteral(", "))),
            params);
        for (const QStringList& r : rows)
            keys.insert(punchKey(r.value(0), r.value(1), r.value(2)));
    }
    return keys;
}

}  // namespace

HvResult writeToAttendance(db::Connection& hv, const std::vector<WorkRow>& rows, const Progress& progress)
{
    // Rows per delete statement.
    constexpr int kDeleteRows = 10;
    HvResult result;
    // What is stored is read before the punches are written: another import or export
    // into a server database waits until this one has ended.
    const engine::PunchImportLock serial(hv);
    db::Transaction tx(hv);

    // The punches of the run, each once, in order.
    struct Punch {
        QString fid, hid, stamp, stat;
    };
    std::vector<Punch> punches;
    punches.reserve(rows.size());
    QSet<QString> seen, users;
    QString first, last;
    for (const WorkRow& r : rows) {
        if (!hasKeyedDay(r)) {
            ++result.unkeyable;
            continue;
        }
        const QString stat = r.Status == QLatin1String("1")   ? QStringLiteral("IN")
                             : r.Status == QLatin1String("2") ? QStringLiteral("OUT")
                                                              : QString();
        if (stat.isEmpty()) {
            ++result.skipped;
            continue;
        }
        const QString stamp = stampOf(r);
        const QString key = punchKey(r.FID, r.HID, stamp);
        if (seen.contains(key))
            continue;  // one punch twice in the work table stays one row, with its first direction
        seen.insert(key);
        users.insert(r.HID);
        if (first.isEmpty() || stamp < first)
            first = stamp;
        if (last.isEmpty() || stamp > last)
            last = stamp;
        punches.push_back({r.FID, r.HID, stamp, stat});
    }
    result.written = int(punches.size());  // rows stored, not rows read

    // Rows already stored for the same punch are removed first, whatever their direction;
    // only those that exist are looked for.
    if (!punches.empty()) {
        const QSet<QString> existing = existingKeys(hv, QStringList(users.begin(), users.end()), first, last);
        // Each of the three compared as stored (a table made by another program may take
        // "E01", "e01" and "E01 " for one code), which binds each value once or twice.
        QVariantList probe;
        const QString part = QStringLiteral("(%1 AND %2 AND %3)")
                                 .arg(hv.sameAsStored(QStringLiteral("TerminalID"), QStringLiteral("0"), probe),
                                      hv.sameAsStored(QStringLiteral("HumanID"), QStringLiteral("0"), probe),
                                      hv.sameAsStored(QStringLiteral("StampDateTime"), QStringLiteral("0"), probe));
        const qsizetype bound = probe.size() / 3;
        const qsizetype perRow = probe.size();
        QStringList values;
        auto deleteSql = [&part](qsizetype n) {
            QStringList parts;
            for (qsizetype i = 0; i < n; ++i)
                parts << part;
            return QStringLiteral("DELETE FROM tblTransaction WHERE ") + parts.join(QStringLiteral(" OR "));
        };
        std::unique_ptr<db::TextStatement> fullDelete;
        auto flush = [&] {
            if (values.isEmpty())
                return;
            if (values.size() == kDeleteRows * perRow) {
                if (!fullDelete)
                    fullDelete = std::make_unique<db::TextStatement>(hv, deleteSql(kDeleteRows));
                fullDelete->run(values);
            } else {
                db::TextStatement(hv, deleteSql(values.size() / perRow)).run(values);
            }
            values.clear();
        };
        for (const Punch& p : punches) {
            if (!existing.contains(punchKey(p.fid, p.hid, p.stamp)))
                continue;
            for (const QString& v : {p.fid, p.hid, p.stamp})
                for (qsizetype i = 0; i < bound; ++i)
                    values << v;
            if (values.size() == kDeleteRows * perRow)
                flush();
        }
        flush();
    }

    terminaltool::BatchInsert insert(
        hv, QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload)"), 6);
    PercentSteps steps(progress, qsizetype(punches.size()));
    for (size_t i = 0; i < punches.size(); ++i) {
        const Punch& p = punches[i];
        insert.add({p.fid, p.hid, p.stamp, p.stat, QStringLiteral("0"), QStringLiteral("1")});
        steps.step(qsizetype(i + 1));
    }
    insert.finish();
    tx.commit();
    return result;
}

}  // namespace att::exports
