/*
 * Turns query results into picker rows: the downloaded tables give each distinct ID with a tab
 * after it as its text, and the server's User table gives each ID with its name.
 */
#include "export/PickerLists.h"

namespace att::exports {

namespace {

std::vector<PickRow> idsOf(db::Connection& conn, const QString& sql)
{
    std::vector<PickRow> out;
    for (const QStringList& r : conn.readText(sql))
        out.push_back({r.value(0), r.value(0) + QLatin1Char('\t')});
    return out;
}

}  // namespace

std::vector<PickRow> downloadedEmployees(db::Connection& work)
{
    return idsOf(work, QStringLiteral("SELECT HID FROM tblExport GROUP BY HID"));
}

std::vector<PickRow> downloadedTerminals(db::Connection& work)
{
    return idsOf(work, QStringLiteral("SELECT FID FROM tblExport GROUP BY FID"));
}

std::vector<PickRow> serverUsers(db::Connection& zof)
{
    std::vector<PickRow> out;
    for (const db::Row& r : zof.rows(QStringLiteral("SELECT UID, Name FROM [User]"))) {
        const QString id = r.value(0).toString();
        out.push_back({id, id + QStringLiteral("     ") + r.value(1).toString()});
    }
    return out;
}

}  // namespace att::exports
