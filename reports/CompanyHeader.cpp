#include "reports/CompanyHeader.h"

#include "shared/db/ColumnWidths.h"
#include "shared/db/LockedSave.h"
#include "shared/db/UnkeyedRows.h"

#include <tuple>

namespace att::reports {

namespace {

// The columns an entry is read with (see CompanyEntry::stored). An SQLite file reads
// com_index as its SQL literal; the list is written there by row id only, so the
// expression never stands in a WHERE.
QStringList entryColumns(const db::Connection& conn)
{
    return {conn.dialect() == db::Dialect::SQLite ? QStringLiteral("quote(com_index)") : QStringLiteral("com_index"),
            QStringLiteral("com_Name"), QStringLiteral("com_Address"), QStringLiteral("com_Tel")};
}

// The number as the chooser shows it: as stored, empty for none.
QString shownIndex(const db::Connection& conn, const QVariant& stored)
{
    if (conn.dialect() != db::Dialect::SQLite)
        return stored.isNull() ? QString() : stored.toString();
    const QString literal = stored.toString();
    if (literal == QLatin1String("NULL"))
        return {};
    if (literal.startsWith(QLatin1Char('\'')))  // a text: 'it''s'
        return literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return literal;  // a number, or the bytes X'..'
}

db::UnkeyedTable companyList(const db::Connection& conn)
{
    return {QStringLiteral("CompanyList"), entryColumns(conn)};
}

}  // namespace

std::optional<Company> readCompanyHeader(db::Connection& conn)
{
    const auto rows = conn.readText(QStringLiteral("SELECT com_Name, com_Address, com_Tel FROM Company"));
    if (rows.empty())
        return std::nullopt;
    const QStringList& r = rows.front();
    return Company{r.value(0), r.value(1), r.value(2)};
}

const QString kCompanyNameField = QStringLiteral("ชื่อบริษัท");
const QString kCompanyAddressField = QStringLiteral("ที่อยู่");
const QString kCompanyTelField = QStringLiteral("เบอร์โทร");

std::optional<QString> companyTooLong(const Company& company)
{
    const QString table = QStringLiteral("CompanyList");
    for (const auto& [field, column, text] :
         {std::tuple{kCompanyNameField, QStringLiteral("com_Name"), company.name},
          std::tuple{kCompanyAddressField, QStringLiteral("com_Address"), company.address},
          std::tuple{kCompanyTelField, QStringLiteral("com_Tel"), company.tel}})
        if (auto refusal = db::tooLongFor(field, table, column, text))
            return refusal;
    return std::nullopt;
}

int saveCompanyEntry(db::Connection& conn, const Company& company)
{
    if (const auto refusal = companyTooLong(company))
        throw db::DbError(*refusal);
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        // Locked until the save ends: two saves at once never take one number.
        const int next = int(db::nextNumber(save, QStringLiteral("CompanyList"), QStringLiteral("com_index"),
                                            QStringLiteral("ข้อมูลบริษัท")));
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
         conn.rows(QStringLiteral("SELECT %1 FROM CompanyList").arg(entryColumns(conn).join(QStringLiteral(", "))))) {
        out.push_back(
            {shownIndex(conn, r.value(0)), {r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}, r});
    }
    return out;
}

namespace {

// "ข้อมูลบริษัทลำดับที่ 2 "B" ": the entry as the user knows it, to begin a refusal.
QString entryNamed(const CompanyEntry& shown)
{
    return shown.index.isEmpty() ? QStringLiteral("ข้อมูลบริษัทที่ไม่มีลำดับที่ \"%1\" ").arg(shown.company.name)
                                 : QStringLiteral("ข้อมูลบริษัทลำดับที่ %1 \"%2\" ").arg(shown.index, shown.company.name);
}

// The stored row of the entry `shown`, read locked with every entry of the list; when none
// is stored as shown any more, nullopt and `refusal` what the user is told instead
// (`notDone` says what was not done). Other entries under its number (rows written by
// hand may share one) are no reason to refuse.
std::optional<db::UnkeyedRow> storedAsShown(db::LockedSave& save, const CompanyEntry& shown, const QString& notDone,
                                            QString& refusal)
{
    const std::vector<db::UnkeyedRow> rows = companyList(save.conn()).lockedRows(save);
    std::vector<bool> claimed;
    if (const int at = db::claimStoredRow(rows, shown.stored, claimed); at >= 0)
        return rows[size_t(at)];
    QStringList others;  // the entries its number holds now
    for (const db::UnkeyedRow& r : rows)
        if (db::sameStoredValue(r.values.value(0), shown.stored.value(0)))
            others << r.values.value(1).toString();
    refusal = entryNamed(shown);
    if (others.isEmpty())
        refusal += QStringLiteral("ถูกลบไปแล้ว");
    else
        refusal += (shown.index.isEmpty() ? QStringLiteral("ถูกเปลี่ยนแปลง รายการที่ไม่มีลำดับที่ขณะนี้เป็น ")
                                          : QStringLiteral("ถูกเปลี่ยนแปลง ลำดับที่ %1 ขณะนี้เป็น ").arg(shown.index)) +
                   QStringLiteral("\"%1\"").arg(others.join(QStringLiteral("\", \"")));
    refusal += QStringLiteral(" หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง") + notDone;
    return std::nullopt;
}

// The refusal of a step (`what`, done by `verb`) that wrote `written` rows where it had to
// write one.
EntryOutcome notOneRow(const CompanyEntry& shown, const QString& what, const QString& verb, int written,
                       const QString& notDone)
{
    return {false, entryNamed(shown) + QStringLiteral("%1ไม่ได้ (ฐานข้อมูล%2ได้ %3 รายการ แทนที่จะเป็น 1 รายการ) จึง")
                                           .arg(what, verb)
                                           .arg(written) +
                       notDone};
}

}  // namespace

EntryOutcome chooseCompany(db::Connection& conn, const CompanyEntry& shown)
{
    const QString notDone = QStringLiteral("ไม่ได้เลือกเป็นหัวรายงาน");
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        QString refusal;
        const std::optional<db::UnkeyedRow> entry = storedAsShown(save, shown, notDone, refusal);
        if (!entry)
            return EntryOutcome{false, refusal};
        conn.exec(QStringLiteral("DELETE FROM Company"));
        // Its values as stored: a NULL stays NULL, and on an SQLite file, whose columns may
        // hold a value of any type (a blob another program left reads as its X'..'), the
        // row's own values are copied by its row id.
        const int written =
            entry->rowId.isValid()
                ? conn.exec(QStringLiteral("INSERT INTO Company (com_Name, com_Address, com_Tel) "
                                           "SELECT com_Name, com_Address, com_Tel FROM CompanyList WHERE rowid = ?"),
                            {entry->rowId})
                : conn.exec(QStringLiteral("INSERT INTO Company (com_Name, com_Address, com_Tel) VALUES (?, ?, ?)"),
                            entry->values.mid(1, 3));
        if (written != 1)
            return notOneRow(shown, QStringLiteral("บันทึกเป็นหัวรายงาน"), QStringLiteral("บันทึก"), written, notDone);
        save.commit();
        return EntryOutcome{true, QString()};
    });
}

EntryOutcome deleteCompanyEntry(db::Connection& conn, const CompanyEntry& shown)
{
    const QString notDone = QStringLiteral("ไม่ได้ลบข้อมูลใด ๆ");
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        QString refusal;
        const std::optional<db::UnkeyedRow> entry = storedAsShown(save, shown, notDone, refusal);
        if (!entry)
            return EntryOutcome{false, refusal};
        // That one stored row: of two alike, the other stays.
        const int deleted = companyList(conn).remove(conn, *entry);
        if (deleted != 1)
            return notOneRow(shown, QStringLiteral("ลบออกจากฐานข้อมูล"), QStringLiteral("ลบ"), deleted, notDone);
        save.commit();
        return EntryOutcome{true, QString()};
    });
}

}  // namespace att::reports
