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

void chooseCompany(db::Connection& conn, const Company& company)
{
    db::Transaction tx(conn);
    conn.exec(QStringLiteral("DELETE FROM Company"));
    conn.exec(QStringLiteral("INSERT INTO Company (com_Name, com_Address, com_Tel) VALUES (?, ?, ?)"),
              {company.name, company.address, company.tel});
    tx.commit();
}

int deleteCompanyEntry(db::Connection& conn, const QString& index)
{
    bool ok = false;
    const int n = index.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return conn.exec(QStringLiteral("DELETE FROM CompanyList WHERE com_index = ?"), {n});
}

}  // namespace att::reports
