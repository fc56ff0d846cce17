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

// An entry as the chooser shows it. Nothing keeps entries apart in the table (rows written
// by hand or by another program may lack a number, share one, or repeat a whole entry; on
// an SQLite file the number column may hold a text or a fraction), so the entry is found
// again by everything stored in it.
struct CompanyEntry {
    QString index;  // com_index as stored ("2", "2.5", "x"); empty for an entry stored without one
    Company company;
    // com_index, com_Name, com_Address, com_Tel as read, NULL kept (it shows as an empty
    // text, but is not one). On an SQLite file com_index is read as its SQL literal
    // (quote(): NULL, 2, 2.5, 'x'), which tells apart every value the file can hold in it;
    // read plainly, the file gives a text back as NULL and a fraction cut to a whole number.
    db::Row stored;
};

// What a choice or a delete of an entry did.
struct EntryOutcome {
    bool done = false;
    QString refusal;  // why nothing was written, for the user; empty when done
};

// The header every report prints (the first row of Company); nullopt when it is empty.
std::optional<Company> readCompanyHeader(db::Connection& conn);

// The editor's captions of an entry's fields, as a refusal names them.
extern const QString kCompanyNameField, kCompanyAddressField, kCompanyTelField;

// Why `company` cannot be stored as an entry: the first of its texts, in the editor's
// order, that is longer than its CompanyList column holds (db::tooLongFor, naming the
// field by its caption); nullopt when all fit.
std::optional<QString> companyTooLong(const Company& company);

// Adds an entry to CompanyList with the whole number after the highest number stored (1
// for the first; a text stored as the number does not count) and returns that number; of
// two saves at once, the second takes the number after the first's (see
// shared/db/LockedSave.h). A DbError, adding nothing: when a text is longer than its
// column holds (companyTooLong; checked before the database is touched, so an SQLite file
// refuses it as a server would), or when the highest number stored leaves no number after
// it (2147483647 or above).
int saveCompanyEntry(db::Connection& conn, const Company& company);

// The entries of CompanyList, in the order the database returns them.
std::vector<CompanyEntry> companyEntries(db::Connection& conn);

// Makes the entry a window showed the report header: Company is emptied and gets its
// values, together, as one locked unit. The values are copied as stored, whatever their
// length: Company's columns are as wide as CompanyList's, and a longer text that an SQLite
// file kept was not typed here, so the header shows it as the list does. Refused, writing
// nothing, when no entry is stored as shown any more (another window deleted it, or
// changed it, or deleted it and a new entry took its number); other entries under its
// number do not matter. The header it replaces was not shown by the chooser and is not
// compared: a choice replaces the header whatever it holds. Refused too when the database
// did not write the header as one row.
EntryOutcome chooseCompany(db::Connection& conn, const CompanyEntry& shown);

// Deletes one entry stored as the window showed it (of two alike, one stays; Company is
// not changed), as one locked unit: that one stored row, by its row id on an SQLite file.
// Refused, deleting nothing, as a choice is, and when the database did not delete exactly
// that one row.
EntryOutcome deleteCompanyEntry(db::Connection& conn, const CompanyEntry& shown);

}  // namespace att::reports
