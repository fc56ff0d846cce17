#pragma once
// The demo company: a small workplace to try the back office on at once. Departments and
// positions with day, evening and night schedules (the night one with its break after
// midnight), sixty employees, the fixed-date holidays of the current year, a month of
// punches up to yesterday as the import leaves them (not processed yet), and today's
// punches as a punch file for the import command.

#include "bench/engine/BenchData.h"
#include "shared/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

namespace att::tools {

// A database that already holds employees is never filled.
struct DemoRefused {
    QString why;
};

struct DemoSummary {
    int employees = 0;
    int punchesStored = 0;
    int punchesInFile = 0;
};

// Fills a provisioned attendance database for `today` in one transaction; today's punches
// go to `todayFile` (a new file, written whole or not at all), none when the path is
// empty. Both or neither: the rows are committed only after the file is in place, and the
// file is removed when the commit fails. Throws DemoRefused (a database with employees, a
// file that cannot be written) or db::DbError; the database is then as it was.
DemoSummary fillDemoCompany(db::Connection& conn, const QDate& today, const QString& todayFile);

// Punch file lines "HumanID;TerminalID;dd/mm/yyyy;hh:mm:ss;IN" (Buddhist-era years),
// CR LF, code page 874.
QByteArray punchFileText(const std::vector<bench::GeneratedPunch>& punches);

}  // namespace att::tools
