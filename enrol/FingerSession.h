#pragma once
// The fingerprint work of the employee window without its widgets: the ten finger
// names, the slots that hold fingers enrolled since the employee was loaded, the
// duplicate check against the template store, filing a new template, verifying a finger
// and deleting fingers.

#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace att::platform {
class ScannerSdk;
}

namespace att::enrol {

inline constexpr int kFingerCount = 10;
// Thai finger name of index 0..9 (left thumb .. left little, right thumb .. right little).
const QString& fingerName(int index);
// The index of a finger name; -1 for any other text.
int fingerIndex(const QString& name);

// Messages and titles the fingerprint windows show.
inline const QString kDuplicateTitle = QStringLiteral("ลายมือซ้ำ");
inline const QString kDuplicateText = QStringLiteral("ลายมือนี้มีอยู่แล้ว กรุณาตรวจสอบดูว่าเป็นชื่อใคร");
inline const QString kNoFingerFound = QStringLiteral("ไม่พบลายนิ้วมือของท่าน");
inline const QString kFingerVerified = QStringLiteral("ตรวจสอบลายนิ้วมือถูกต้อง");
// A write refused to a read-only login.
inline const QString kReadOnlyText = QStringLiteral("ผู้ใช้นี้มีสิทธิ์อ่านข้อมูลอย่างเดียว ไม่สามารถแก้ไขข้อมูลได้");

// Offers every entry of the store that is not blank, in order, to the scanner as the one
// candidate against `templ`. Result: index of the first match, -1 for none; `code` the
// scanner's result (0, or the failing call's code, which ends the search).
struct StoreMatch {
    int index = -1;
    int code = 0;
};
StoreMatch matchInStore(platform::ScannerSdk& sdk, const TemplateStore& store, const QByteArray& templ);

// The lines the verify window lists for a match of `code`: "ตรวจสอบลายนิ้วมือถูกต้อง" and
// the Thai title with the name when Employee has the code, else "คุณ <code>" and
// "ตรวจสอบลายนิ้วมือถูกต้อง". Throws db::DbError.
QStringList verifiedLines(db::Connection& conn, const QString& code);

class FingerSession {
public:
    explicit FingerSession(TemplateStore& store) : store_(store) {}

    TemplateStore& store() { return store_; }

    enum class AddOutcome { Filed, Duplicate, ScannerError, Refused };
    struct AddResult {
        AddOutcome outcome = AddOutcome::Refused;
        int code = 0;  // the scanner's code for ScannerError
    };
    // A finger enrolled for `employeeCode`: refused as a duplicate when any template of
    // the store matches it (the employee's own fingers included); else added to the store
    // as pending and filed in the finger's slot with the enrolment time `now`. Refused
    // when the template is empty or too long.
    AddResult addEnrolledTemplate(platform::ScannerSdk& sdk, int fingerIndex, const QString& employeeCode,
                                  const QByteArray& templ, const QDateTime& now);

    // The fingers filed since the employee was loaded, for the names in `gridNames` order.
    QList<NewFinger> filedFingers(const QStringList& gridNames) const;
    // Only a read-write login writes to the database (set from the login).
    void setReadWrite(bool readWrite) { readWrite_ = readWrite; }
    bool readWrite() const { return readWrite_; }

    // Writes the filed fingers of `gridNames` for `code` (see storeFingerTemplates); the
    // pending entries become permanent. Returns the rows written; -1 (nothing written)
    // for a read-only login. Throws db::DbError.
    int storeFilled(db::Connection& conn, const QString& code, const QStringList& gridNames);

    // Another employee is selected (or the form emptied): every pending entry leaves the
    // store, the slots are emptied. Returns how many entries left.
    int employeeChanged();
    // The employee was saved: pending entries stay, slots emptied.
    void saved();

    // Deletes fingers of `code`. Once an employee was loaded from the tree (loadedFingers),
    // the rows of DataFinger2 go in one transaction and then the store entries are
    // blanked; before that only their slots are emptied. Throws db::DbError; nothing is
    // blanked or emptied then. False (nothing done) for a read-only login.
    bool deleteFingers(db::Connection& conn, const QString& code, const QStringList& names);

    bool loadedFingers() const { return loadedFingers_; }
    void setLoadedFingers() { loadedFingers_ = true; }
    bool pending() const { return store_.pendingCount() > 0; }
    bool filed(int index) const { return !slots_[size_t(index)].templ.isEmpty(); }

private:
    struct Slot {
        QByteArray templ;
        QString enrolledAt;
    };
    TemplateStore& store_;
    std::array<Slot, kFingerCount> slots_{};
    bool loadedFingers_ = false;
    bool readWrite_ = false;
};

}  // namespace att::enrol
