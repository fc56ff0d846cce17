#pragma once
// The login against the table Admin and the right and scope it leaves for the rest of
// the program's run.
//
// Admin holds one row per user and program: userid, pwd (a password hash), privilege
// (2 the back office, 0 the enrolment program), data_status ("R" read only, "RW" read
// and write) and the scope columns DepartmentName and PositionName (a database made
// before them has none: every user's scope is then everything).

#include <QString>

namespace att::db {
class Connection;
}

namespace att::shared {

// Login results; they keep their values until the program ends.
extern bool gLoginOK;
extern bool gReadOnly;
extern bool gReadWrite;
extern QString gDepartmentName;  // "All": no restriction
extern QString gPositionName;    // "All": no restriction

inline const QString kScopeAll = QStringLiteral("All");
inline const QString kNoticeTitle = QStringLiteral("แจ้งเตือน");
inline const QString kUserNotFound = QStringLiteral("ไม่พบข้อมูล User Name");
inline const QString kNoRight = QStringLiteral("ไม่ได้กำหนดสิทธิการเข้าใช้งานระบบ");

inline constexpr int kPrivilegeBackOffice = 2;
inline constexpr int kPrivilegeEnrolment = 0;

enum class LoginOutcome {
    Granted,       // the login values are set
    UserNotFound,  // no row of that user with that password
    NoRight,       // rows found, none grants this program a right
};

struct LoginGrant {
    bool readOnly = false;
    bool readWrite = false;
    QString departmentName;
    QString positionName;
};

// Checks a user id and password for the program of `privilege`. The user's rows are
// read in table order; the password is verified against each row's stored hash; the
// first matching row with this privilege and data_status exactly "R" or "RW" grants the
// right, and the scope comes from that same row (its department, and its position, when
// the department is not empty; else "All" for both). Throws db::DbError when the
// database fails.
LoginOutcome checkLogin(db::Connection& conn, int privilege, const QString& user, const QString& password,
                        LoginGrant* grant = nullptr);

// checkLogin, and on success sets gLoginOK, gReadOnly, gReadWrite, gDepartmentName and
// gPositionName. On failure they keep their values.
LoginOutcome login(db::Connection& conn, int privilege, const QString& user, const QString& password);

// Back to the values before any login (for a new start-up in the same process).
void resetLoginValues();

}  // namespace att::shared
