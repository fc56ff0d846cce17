#pragma once
// The fingerprint template table DataFinger2 of the attendance database and the change
// stamp Finger_Update: creating the table when the catalogue lacks it, filling it once
// from the older table DataFinger, writing and deleting rows.
//
// DataFinger2: FingerID, HumanID, FingerTypeName, DataFinger (template bytes), PRIO ("0"
// for enrolled fingers, empty for rows filled from DataFinger), Last_Update (enrolment
// time "yyyy/mm/dd HH:mm:ss"). The pair (HumanID, FingerTypeName) names a row.
// DataFinger holds the templates as hexadecimal text, two characters a byte.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace att::db {
class Connection;
}

namespace att::enrol {

// "yyyy/mm/dd HH:mm:ss" with the Buddhist-era year: the enrolment times and the change
// stamp.
QString fingerStamp(const QDateTime& time);

// The bytes of a template kept as hexadecimal text: two characters a byte, a last odd
// character a byte of its own; a character that is no hexadecimal digit counts 0.
QByteArray decodeHexTemplate(const QString& hex);

// Creates DataFinger2 as the delivered schema declares it when the catalogue lacks it.
// Returns true when it was created. Throws db::DbError when it can be neither found nor
// created.
bool ensureFingerTable(db::Connection& conn);

// When DataFinger2 holds no row, copies every row of DataFinger into it (code, FingerID,
// finger name, Last_Update, the template decoded from hex) in one transaction and returns
// the number copied; 0 when DataFinger2 already held rows or DataFinger is empty. The
// check and the copy are one locked unit: of two programs starting at once, one copies.
// A failure rolls the copy back and throws db::DbError. `step` is called between rows.
int migrateOldTemplates(db::Connection& conn, const std::function<void()>& step = {});

// A finger filed by enrolment and not yet written.
struct NewFinger {
    QString fingerName;
    QByteArray templ;
    QString enrolledAt;  // fingerStamp of the enrolment
};

// Writes the fingers of `code` (trimmed) that DataFinger2 does not hold yet, each with
// FingerID one more than the greatest FingerID (1 in an empty table) and PRIO "0"; a
// finger without template bytes is passed over. Runs inside the caller's transaction
// when there is one; what it checks is read locked (see shared/db/LockedSave.h), so that in
// a locked unit two saves at once neither write a finger twice nor take one FingerID.
// Returns the number of rows written.
int storeFingerTemplates(db::Connection& conn, const QString& code, const QList<NewFinger>& fingers);

// Deletes the rows of one finger of `code`; returns the number deleted.
int deleteFingerRows(db::Connection& conn, const QString& code, const QString& fingerName);
// Deletes every row of `code`.
int deleteEmployeeFingerRows(db::Connection& conn, const QString& code);
// The finger names stored for `code`, in table order.
QList<QString> storedFingerNames(db::Connection& conn, const QString& code);

// Sets Finger_Update.Last_Update to fingerStamp(now), adding the row when there is none
// (read locked, so that in a locked unit two saves at once do not both add it).
void StampFingerUpdate(db::Connection& conn, const QDateTime& now);

}  // namespace att::enrol
