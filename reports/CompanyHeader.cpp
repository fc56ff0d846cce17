#include "reports/CompanyHeader.h"

#include "shared/db/LockedSave.h"

namespace att::reports {

std::optional<Company> readCompanyHeader(db::Connection& conn)
{
    const auto rows = conn.readText(QStringLiteral("SELECT com_Name, com_Address, com_Tel FROM Company"));
    if (rows.empty())
        return std::nullopt;
    const QStringList& r = rows.front();
    return Company{r.value(0), r.value(1), r.value(2)};
}

int saveCompanyEntry(db::Connection& conn, const Company& company)
{
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        // Locked until the save ends: two saves at once never take one number.
        const QVariant top = save.lockedScalar(QStringLiteral("SELECT MAX(com_index) FROM CompanyList"));
        const int next = top.isNull() ? 1 : top.toInt() + 1;
        conn.exec(QStringLiteral("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (?, ?, ?, ?)"),
                  {next, company.name, company.address, company.tel});
        save.commit();
        return next;
    });
}

std::vector<CompanyEntry> companyEntries(db::Connection& conn)
{
    std::vector<CompanyEntry> out;
    for (const db::Row& r :
         conn.rows(QStringLiteral("SELECT com_index, com_Name, com_Address, com_Tel FROM CompanyList")))
        out.push_back({r.value(0).toString(), {r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}});
    return out;
}

namespace {

// The condition on CompanyList that picks the entries numbered as `shown` (an entry
// without a number shows an empty one).
struct EntryWhere {
    QString sql;
    QVariantList params;
};
EntryWhere entriesNumbered(const CompanyEntry& shown)
{
    if (shown.index.isEmpty())
        return {QStringLiteral(" WHERE com_index IS NULL"), {}};
    bool ok = false;
    const int n = shown.index.toInt(&ok);
    return {QStringLiteral(" WHERE com_index = ?"), {ok ? QVariant(n) : QVariant(shown.index)}};
}

// The entries stored under the number of `shown`, read locked; when they are not exactly
// the one shown, what the user is told instead (`notDone` says what was not done).
std::optional<QString> changedSinceShown(db::LockedSave& save, const CompanyEntry& shown, const QString& notDone)
{
    const EntryWhere where = entriesNumbered(shown);
    QStringList others;
    bool same = false;
    for (const db::Row& r :
         save.lockedRows(QStringLiteral("SELECT com_Name, com_Address, com_Tel FROM CompanyList") + where.sql, where.params)) {
        const Company stored{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
        if (stored == shown.company)
            same = true;
        else
            others << stored.name;
    }
    if (same && others.isEmpty())
        return std::nullopt;
    QString text = QStringLiteral("ข้อมูลบริษัทลำดับที่ %1 \"%2\" ").arg(shown.index, shown.company.name);
    if (others.isEmpty())
        text += QStringLiteral("ถูกลบไปแล้ว");
    else
        text += QStringLiteral("ถูกเปลี่ยนแปลง ลำดับที่ %1 ขณะนี้เป็น \"%2\"")
                    .arg(shown.index, others.join(QStringLiteral("\", \"")));
    return text + QStringLiteral(" หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง") + notDone;
}

}  // namespace

EntryOutcome chooseCompany(db::Connection& conn, const CompanyEntry& shown)
{
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        if (auto refusal = changedSinceShown(save, shown, QStringLiteral("ไม่ได้เลือกเป็นหัวรายงาน")))
            return EntryOutcome{false, *refusal};
        conn.exec(QStringLiteral("DELETE FROM Company"));
        conn.exec(QStringLiteral("INSERT INTO Company (com_Name, com_Address, com_Tel) VALUES (?, ?, ?)"),
                  {shown.company.name, shown.company.address, shown.company.tel});
        save.commit();
        return EntryOutcome{true, QString()};
    });
}

EntryOutcome deleteCompanyEntry(db::Connection& conn, const CompanyEntry& shown)
{
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        if (auto refusal = changedSinceShown(save, shown, QStringLiteral("ไม่ได้ลบข้อมูลใด ๆ")))
            return EntryOutcome{false, *refusal};
        const EntryWhere where = entriesNumbered(shown);
        conn.exec(QStringLiteral("DELETE FROM CompanyList") + where.sql, where.params);
        save.commit();
        return EntryOutcome{true, QString()};
    });
}

}  // namespace att::reports
