/*
 * Implements the finger names, the duplicate search over the template store and the FingerSession
 * state. addEnrolledTemplate checks a new template with matchInStore and, when unmatched, adds it
 * to the store as pending and fills the finger's slot; storeFilled writes the slotted fingers
 * named by the grid and then calls saved, while employeeChanged drops what was pending.
 */
#include "enrol/FingerSession.h"

#include "platform/ScannerSdk.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"

namespace att::enrol {

namespace {

const std::array<QString, kFingerCount>& names()
{
    // Built once, on the first call; the array order is the finger index order.
    static const std::array<QString, kFingerCount> n = {
        QStringLiteral("นิ้วหัวแม่มือซ้าย"), QStringLiteral("นิ้วชี้มือซ้าย"),  QStringLiteral("นิ้วกลางมือซ้าย"),
        QStringLiteral("นิ้วนางมือซ้าย"),    QStringLiteral("นิ้วก้อยมือซ้าย"), QStringLiteral("นิ้วหัวแม่มือขวา"),
        QStringLiteral("นิ้วชี้มือขวา"),     QStringLiteral("นิ้วกลางมือขวา"),  QStringLiteral("นิ้วนางมือขวา"),
        QStringLiteral("นิ้วก้อยมือขวา"),
    };
    return n;
}

}  // namespace

const QString& fingerName(int index) { return names()[size_t(index)]; }

int fingerIndex(const QString& name)
{
    for (int i = 0; i < kFingerCount; ++i)
        if (names()[size_t(i)] == name)
            return i;
    return -1;
}

StoreMatch matchInStore(platform::ScannerSdk& sdk, const TemplateStore& store, const QByteArray& templ)
{
    StoreMatch m;
    qint64 largest = 0;
    // Any scanner code other than kScannerOk ends the search at once, with index still -1.
    m.code = sdk.getParam(platform::kParamMaxTemplateSize, largest);
    if (m.code != platform::kScannerOk)
        return m;
    m.code = sdk.setBaseTemplate(templ);
    if (m.code != platform::kScannerOk)
        return m;
    for (int i = 0; i < store.count(); ++i) {
        const TemplateEntry& e = store.at(i);
        if (e.blank() || e.bytes.isEmpty())
            continue;
        int matches = 0;
        m.code = sdk.identify(e.bytes, matches);
        if (m.code != platform::kScannerOk)
            return m;
        // The first match wins: with entry 0 blank, entry 1 not matching and entry 2 matching,
        // index is 2.
        if (matches > 0) {
            m.index = i;
            return m;
        }
    }
    return m;
}

QStringList verifiedLines(db::Connection& conn, const QString& code)
{
    const auto rows = conn.rows(QStringLiteral("SELECT InidialTH, Name FROM Employee WHERE HumanID = ?"), {code});
    // An unknown code puts the greeting line first; a known one puts the verified line first, then
    // the title and name joined without a space.
    if (rows.empty())
        return {QStringLiteral("คุณ ") + code, kFingerVerified};
    return {kFingerVerified, rows.front()[0].toString() + rows.front()[1].toString()};
}

FingerSession::AddResult FingerSession::addEnrolledTemplate(platform::ScannerSdk& sdk, int index,
                                                            const QString& employeeCode, const QByteArray& templ,
                                                            const QDateTime& now)
{
    // Checked before the scanner is touched: an index outside 0..9, an empty template or one
    // longer than kTemplateRowBytes changes nothing.
    if (index < 0 || index >= kFingerCount || templ.isEmpty() || templ.size() > kTemplateRowBytes)
        return {AddOutcome::Refused, 0};
    const StoreMatch m = matchInStore(sdk, store_, templ);
    if (m.code != platform::kScannerOk)
        return {AddOutcome::ScannerError, m.code};
    if (m.index >= 0)
        return {AddOutcome::Duplicate, 0};
    store_.append(employeeCode, fingerName(index), templ);
    slots_[size_t(index)] = Slot{templ, fingerStamp(now)};
    return {AddOutcome::Filed, 0};
}

QList<NewFinger> FingerSession::filedFingers(const QStringList& gridNames) const
{
    QList<NewFinger> out;
    for (const QString& name : gridNames) {
        const int i = fingerIndex(name);
        // Skips names that are no finger name and fingers without a slot, such as those loaded
        // from the database, so only fingers enrolled since the last load or save are written.
        if (i < 0 || slots_[size_t(i)].templ.isEmpty())
            continue;
        out << NewFinger{name, slots_[size_t(i)].templ, slots_[size_t(i)].enrolledAt};
    }
    return out;
}

int FingerSession::storeFilled(db::Connection& conn, const QString& code, const QStringList& gridNames)
{
    // A read-only login returns before saved(), so pending entries and slots are kept.
    if (!readWrite_)
        return -1;
    const QList<NewFinger> fingers = filedFingers(gridNames);
    // With nothing filed no locked unit is opened; if the save throws, saved() is not reached and
    // the fingers stay filed.
    const int written = fingers.isEmpty() ? 0 : db::runLockedSave(conn, [&](db::LockedSave& save) {
        const int n = storeFingerTemplates(conn, code, fingers);
        save.commit();
        return n;
    });
    saved();
    return written;
}

int FingerSession::employeeChanged()
{
    slots_.fill(Slot{});
    return store_.dropPendingTemplates();
}

void FingerSession::saved()
{
    // The entries stay in the store and are still matched by later duplicate checks; the emptied
    // slots make a second save write nothing again.
    store_.commitPending();
    slots_.fill(Slot{});
}

bool FingerSession::deleteFingers(db::Connection& conn, const QString& code, const QStringList& fingerNames)
{
    if (!readWrite_)
        return false;
    if (loadedFingers_) {
        db::Transaction tx(conn);
        for (const QString& name : fingerNames)
            deleteFingerRows(conn, code, name);
        tx.commit();
    }
    // Only once the rows are gone: a delete the database refused leaves the fingers as they
    // were, a finger filed and not yet saved included.
    for (const QString& name : fingerNames) {
        const int i = fingerIndex(name);
        if (i >= 0)
            slots_[size_t(i)] = Slot{};
        // Store entries are blanked only after a load, so a deleted finger no longer counts as a
        // duplicate in matchInStore.
        if (loadedFingers_)
            store_.blankFinger(code, name);
    }
    return true;
}

}  // namespace att::enrol
