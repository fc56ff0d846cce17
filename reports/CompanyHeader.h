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
    bool operator==(const Company&) const = default;
};

struct CompanyEntry {
    QString index;  // com_index as text
    Company company;
};

// What a choice or a delete of an entry did.
struct EntryOutcome {
    bool done = false;
    QString refusal;  // why nothing was written, for the user; empty when done
};

// The header every report prints (the first row of Company); nullopt when it is empty.
std::optional<Company> readCompanyHeader(db::Connection& conn);

// Adds an entry to CompanyList with the number after the highest one (1 for the first)
// and returns that number; of two saves at once, the second takes the number after the
// first's (see shared/db/LockedSave.h).
int saveCompanyEntry(db::Connection& conn, const Company& company);

// The entries of CompanyList, in the order the database returns them.
std::vector<CompanyEntry> companyEntries(db::Connection& conn);

// Makes the entry a window showed the report header: Company is emptied and gets its
// values, together, as one locked unit. Refused, writing nothing, when the entry is no
// longer stored as shown (deleted, or its number now holds another entry). The header
// it replaces was not shown by the chooser and is not compared: a choice replaces the
// header whatever it holds.
EntryOutcome chooseCompany(db::Connection& conn, const CompanyEntry& shown);

// Deletes the entry a window showed (Company is not changed), as one locked unit. Refused,
// deleting nothing, when its number no longer holds only that entry (deleted, or the
// number taken again by another entry: adding takes the number after the highest).
EntryOutcome deleteCompanyEntry(db::Connection& conn, const CompanyEntry& shown);

}  // namespace att::reports
