#pragma once
// The employee records of the enrolment program without widgets: the new-code rule, the
// code and name checks, the hours and pay rules, and loading, saving and deleting one
// employee with the rows that belong to the code (Employee, Salary, DateRelax,
// tbl_Userimage, DataFinger2) and the change stamp.

#include "enrol/FingerSession.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace att::db {
class Connection;
}

namespace att::enrol {

// True for a non-empty text of the digits 0-9 only.
bool isAllDigits(const QString& text);
// a < b by number for all-digit texts ("99" < "100").
bool numberLess(const QString& a, const QString& b);
// The next number of an all-digit text, without leading zeros ("099" -> "100").
QString nextNumber(const QString& digits);
// The greatest all-digit text of the list by number; nullopt when there is none.
std::optional<QString> greatestNumber(const QStringList& texts);
// Whether two all-digit codes are the same number ("7" and "007"); false when either is
// not all digits.
bool sameNumber(const QString& a, const QString& b);
// The code after `greatest` (an all-digit code): below 9 "00" + next, below 99 "0" + next,
// else the next number as it is; "001" when there is none.
QString codeAfter(const std::optional<QString>& greatest);
// The proposal of New: the code after the greatest all-digit HumanID by number (codes
// with other characters take no part). Throws db::DbError.
QString nextEmployeeCode(db::Connection& conn);

// The hours box: "" stays ""; "8" -> "08:00", "8:30" -> "08:30", "0830" -> "08:30",
// "08:30" -> "08:30", "08:30:15" -> "08:30:15"; nullopt for anything else, or an hour
// above 23, or minutes or seconds above 59.
std::optional<QString> NormaliseHours(const QString& text);
// "1" for list index 0 or "รายเดือน", "2" for 1 or "รายวัน", "3" for 2 or "รายกะ", else "".
QString payTypeCode(int index, const QString& text);
// The pay amount as written: "" gives "0"; nullopt when it is no number.
std::optional<QString> amountText(const QString& text);

// Work status: "1" normal, "2" suspended, "3-dd/mm/yyyy" resigned, "" none.
enum class WorkStatus { None, Normal, Suspended, Resigned };
QString workStatusText(WorkStatus status, const QDate& leaving);
// The status of a stored text and, for a resigned employee, the text after the first "-".
std::pair<WorkStatus, QString> readWorkStatus(const QString& text);

// One employee as the form holds it.
struct EmployeeForm {
    QString code;  // HumanID
    QString titleTh, name, titleEn, nameEn;
    QString address, province, post, tel;
    QString idCard;  // NumPeople
    QString birthDay, blood, workStatus, workStart;  // dates "dd/MM/yyyy"
    bool useKeys = false;
    QString bank;  // NumBank
    QString department, position;
    QString amount;   // Salary.Salary
    QString payType;  // Salary.Type_Work: "1", "2", "3" or ""
    QString hours;    // Salary.ValueTime
    QString vacationDays;  // DateRelax.dRelax
    QString posId;    // Employee.PosID as loaded
    bool hasSalary = false;

    bool operator==(const EmployeeForm&) const = default;
};

// The employee of `code` (by code only); nullopt when there is none. Throws db::DbError.
std::optional<EmployeeForm> loadEmployee(db::Connection& conn, const QString& code);
// The stored photo of `code`: its bytes, when tbl_Userimage has a row whose size matches.
std::optional<QByteArray> loadPhoto(db::Connection& conn, const QString& code);

// The largest picture file the photo button takes.
inline constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;
// The most pixels a chosen picture may have: it is decoded whole once, to be scaled.
inline constexpr qint64 kMaxPhotoPixels = 100'000'000;
// A stored photo is decoded by every program that shows it with the toolkit's default
// memory limit; a picture beyond that limit is stored scaled to fit this square.
inline constexpr int kStoredPhotoSide = 2048;

// A picture file chosen for a photo: the bytes to store (the file's own bytes, or the
// picture scaled down when the programs that show photos could not decode it), or the
// reason it cannot be used.
struct PhotoChoice {
    std::optional<QByteArray> bytes;
    QString refusal;  // the message when there are no bytes
};
PhotoChoice preparePhoto(const QString& path);

struct SaveRequest {
    EmployeeForm form;
    bool isNew = true;
    QString loadedCode;  // pxEmpID: the code of the employee being changed
    // The employee as the form loaded it: the save writes nothing when the stored employee
    // is no longer so (a move, another window's save, a delete).
    std::optional<EmployeeForm> loaded;
    std::optional<QByteArray> photo;  // a picture chosen since the last save
    // The stored photo as the form showed it with `loaded` (none: no usable photo stored):
    // a chosen picture is not written over one another window stored since.
    std::optional<QByteArray> loadedPhoto;
    QStringList fingerNames;          // the finger grid's names, in order
};

enum class SaveOutcome {
    Saved,
    ReadOnly,
    MissingCodeOrName,
    PositionNotFound,
    DuplicateCode,
    DuplicateName,
    BadHours,
    BadAmount,
    BadPhoto,
    TooLong,
    ChangedSinceLoad,
    MissingColumns,  // a database made before NumBank or ValueTime: run attdb init
};
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    QString title, text;  // the message of a refusal
    QString hours;        // the hours as written
    int fingersWritten = 0;
};

// Checks everything first; a refusal writes nothing. A text the form changed (every text
// of a new employee) that is longer than its column holds (db::tooLongFor) is refused,
// naming the field as the form captions it; a longer one stored (an SQLite file keeps it)
// and left as loaded is written back as it is. The checks against the database (the
// employee still as loaded, the position, the code and name not taken) and the writes are
// one locked unit (see shared/db/LockedSave.h): of two saves at once, the second waits for
// the first and is then judged against what it stored. An employee whose department and
// position are those it was loaded with keeps its PosID. Then in that unit: the Employee
// row (a changed code carries the code's Salary, DateRelax, tbl_Userimage and DataFinger2
// rows along), Salary, the photo, DateRelax, the new fingers of `session` and the change
// stamp. The store follows (renamed code, pending entries kept). Throws db::DbError when
// the database fails; nothing is written then.
SaveResult saveEmployee(db::Connection& conn, FingerSession& session, const SaveRequest& request,
                        const QDateTime& now);

// Deletes the code's Employee, Salary, DateRelax, tbl_Userimage and DataFinger2 rows in one
// transaction and blanks its store entries. False (nothing done) for a read-only login.
// Throws db::DbError.
bool deleteEmployee(db::Connection& conn, FingerSession& session, const QString& code);

}  // namespace att::enrol
