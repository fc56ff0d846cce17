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
         conn.rows(QStringLiteral("SELECT com_index, com_Name, com_Address, com_Tel FROM CompanyList"))) {
        // A number read as NULL would read as 0.
        const QString index = r.value(0).isNull() ? QString() : r.value(0).toString();
        out.push_back({index, {r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}, r});
    }
    return out;
}

namespace {

// Every entry, read locked; when none is stored as `shown` any more, what the user is told
// instead (`notDone` says what was not done). Other entries under its number (rows
// written by hand may share one) are no reason to refuse.
std::optional<QString> changedSinceShown(db::LockedSave& save, const CompanyEntry& shown, const QString& notDone)
{
    QStringList others;  // the entries its number holds now
    for (const db::Row& r :
         save.lockedRows(QStringLiteral("SELECT com_index, com_Name, com_Address, com_Tel FROM CompanyList"))) {
        if (db::sameStoredRow(r, shown.stored))
            return std::nullopt;
        if (db::sameStoredValue(r.value(0), shown.stored.value(0)))
            others << r.value(1).toString();
    }
    const bool numbered = !shown.index.isEmpty();
    QString text = numbered ? QStringLiteral("ข้อมูลบริษัทลำดับที่ %1 \"%2\" ").arg(shown.index, shown.company.name)
                            : QStringLiteral("ข้อมูลบริษัทที่ไม่มีลำดับที่ \"%1\" ").arg(shown.company.name);
    if (others.isEmpty())
        text += QStringLiteral("ถูกลบไปแล้ว");
    else
        text += (numbered ? QStringLiteral("ถูกเปลี่ยนแปลง ลำดับที่ %1 ขณะนี้เป็น ").arg(shown.index)
                          : QStringLiteral("ถูกเปลี่ยนแปลง รายการที่ไม่มีลำดับที่ขณะนี้เป็น ")) +
                QStringLiteral("\"%1\"").arg(others.join(QStringLiteral("\", \"")));
    return text + QStringLiteral(" หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง") + notDone;
}

}  // namespace

EntryOutcome chooseCompany(db::Connection& conn, const CompanyEntry& shown)
{
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        if (auto refusal = changedSinceShown(save, shown, QStringLiteral("ไม่ได้เลือกเป็นหัวรายงาน")))
            return EntryOutcome{false, *refusal};
        conn.exec(QStringLiteral("DELETE FROM Company"));
        // The values as stored (a NULL stays NULL).
        conn.exec(QStringLiteral("INSERT INTO Company (com_Name, com_Address, com_Tel) VALUES (?, ?, ?)"),
                  shown.stored.mid(1, 3));
        save.commit();
        return EntryOutcome{true, QString()};
    });
}

EntryOutcome deleteCompanyEntry(db::Connection& conn, const CompanyEntry& shown)
{
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        if (auto refusal = changedSinceShown(save, shown, QStringLiteral("ไม่ได้ลบข้อมูลใด ๆ")))
            return EntryOutcome{false, *refusal};
        // One of the entries stored as shown (each value compared NULL-safe): of two alike,
        // the other stays.
        const bool sqlite = conn.dialect() == db::Dialect::SQLite;
        const QString storedAsShown = QStringLiteral(" WHERE com_index %1 ? AND com_Name %1 ? AND com_Address %1 ? "
                                                     "AND com_Tel %1 ? LIMIT 1")
                                          .arg(conn.nullSafeEquals());
        conn.exec(sqlite ? QStringLiteral("DELETE FROM CompanyList WHERE rowid = (SELECT rowid FROM CompanyList") +
                               storedAsShown + QLatin1Char(')')
                         : QStringLiteral("DELETE FROM CompanyList") + storedAsShown,
                  shown.stored);
        save.commit();
        return EntryOutcome{true, QString()};
    });
}

}  // namespace att::reports
