/*
 * Loads every DataFinger2 template into memory once, reporting progress after each row, and then
 * lets enrolment append pending entries after the loaded ones. committed_ marks where the saved
 * entries end: commitPending moves it to the end, and dropPendingTemplates cuts back to it.
 * Blanking and renaming change entries where they stand and never reorder them, so indexes stay
 * valid.
 */
#include "enrol/TemplateStore.h"

#include "shared/db/Database.h"

#include <QSqlQuery>

#include <cmath>

namespace att::enrol {

QString progressLabel(int value, int maximum)
{
    // A maximum of 0 gives "0 %" instead of dividing by zero. For example, 1 of 8 is 12.5, which
    // rounds to 12.
    const double percent = maximum > 0 ? double(value) * 100.0 / double(maximum) : 0.0;
    return QStringLiteral("%1 %").arg(qint64(std::nearbyint(percent)));  // default rounding: half to even
}

TemplateStore::LoadResult TemplateStore::load(db::Connection& conn, const Progress& progress)
{
    entries_.clear();
    committed_ = 0;
    LoadResult result;

    const int rows = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM DataFinger2")).toInt();
    // An empty table still gets a bar range of 1, and the check after the loop fills that bar to 1
    // of 1.
    const int maximum = rows > 0 ? rows : 1;
    entries_.reserve(size_t(rows) + 1);
    if (progress)
        progress(0, maximum, progressLabel(0, maximum));

    int value = 0;
    conn.forEach(QStringLiteral("SELECT HumanID, FingerTypeName, DataFinger FROM DataFinger2"), {},
                 [&](const QSqlQuery& q) {
                     const QByteArray bytes = q.value(2).toByteArray();
                     // Oversized templates are counted in leftOut and empty ones are skipped
                     // silently; both still advance the bar.
                     if (bytes.size() > kTemplateRowBytes)
                         ++result.leftOut;
                     else if (!bytes.isEmpty())
                         entries_.push_back({q.value(0).toString(), q.value(1).toString(), int(bytes.size()), bytes});
                     ++value;
                     // Rows added after the COUNT(*) would otherwise push the bar past its
                     // maximum.
                     if (progress && value <= maximum)
                         progress(value, maximum, progressLabel(value, maximum));
                     return true;
                 });
    if (value == 0 && progress)
        progress(1, 1, progressLabel(1, 1));
    result.loaded = int(entries_.size());
    committed_ = entries_.size();
    return result;
}

bool TemplateStore::append(const QString& code, const QString& fingerName, const QByteArray& templ)
{
    if (templ.isEmpty() || templ.size() > kTemplateRowBytes)
        return false;
    entries_.push_back({code, fingerName, int(templ.size()), templ});
    return true;
}

int TemplateStore::dropPendingTemplates()
{
    const int dropped = pendingCount();
    // This works only because pending entries always sit at the tail.
    entries_.resize(committed_);
    return dropped;
}

void TemplateStore::BlankEmployeeTemplates(const QString& code)
{
    for (TemplateEntry& e : entries_) {
        if (e.code == code) {
            // Clears the size and bytes entirely, unlike blankFinger, which zero-fills the bytes
            // and keeps the size.
            e = TemplateEntry{};
        }
    }
}

bool TemplateStore::blankFinger(const QString& code, const QString& fingerName)
{
    for (TemplateEntry& e : entries_) {
        if (e.code == code && e.fingerName == fingerName) {
            e.code.clear();
            e.fingerName.clear();
            e.bytes.fill('\0');
            return true;
        }
    }
    return false;
}

void TemplateStore::renameCode(const QString& oldCode, const QString& newCode)
{
    for (TemplateEntry& e : entries_)
        if (e.code == oldCode)
            e.code = newCode;
}

}  // namespace att::enrol
