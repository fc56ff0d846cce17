#pragma once
// The company header of the reports: the single row of Company, chosen from the entries
// of CompanyList. Every value is a bound parameter; the functions throw db::DbError.

#include "shared/db/Database.h"

#include <QString>

#include <optional>
#include <vector>

namespace att::reports {

struct Company {
    QString name, address, tel;
};

struct CompanyEntry {
    QString index;  // com_index as text
    Company company;
};

// The header every report prints (the first row of Company); nullopt when it is empty.
std::optional<Company> readCompanyHeader(db::Connection& conn);

// Adds an entry to CompanyList with the number after the highest one (1 for the first)
// and returns that number; of two saves at once, the second takes the number after the
// first's (see shared/db/LockedSave.h).
int saveCompanyEntry(db::Connection& conn, const Company& company);

// The entries of CompanyList, in the order the database returns them.
std::vector<CompanyEntry> companyEntries(db::Connection& conn);

// Makes an entry the report header: Company is emptied and gets this one row, together.
void chooseCompany(db::Connection& conn, const Company& company);

// Deletes the entries numbered `index` from CompanyList (Company is not changed); returns
// the number of rows deleted.
int deleteCompanyEntry(db::Connection& conn, const QString& index);

}  // namespace att::reports
