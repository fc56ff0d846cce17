#pragma once
// Working against a central copy of the database instead of the local file. The clock
// never opens this connection, so every routine here returns at once; open() is the only
// way to switch it on.

#include "shared/db/Database.h"
#include "timeclock/PunchRecorder.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace att::timeclock {

// Templates of the older layout are 400 bytes; a longer hex text is skipped.
inline constexpr int kOldTemplateBytes = 400;
// Decodes a hex template into a 400-byte buffer (a non-hex digit counts 0, an odd last
// character is a byte of its own); nullopt when the text holds more than 800 characters.
std::optional<QByteArray> decodeOldTemplate(const QString& hex);

class CentralLink {
public:
    // Opens the central connection and sets the flag; false when it cannot be opened.
    bool open(const QString& connectionString);
    // Closes the connection and clears the flag; errors are ignored.
    void close();
    bool connected() const { return conn_ != nullptr; }

    // The employee from the central Employee row; the status of the first tblStampStat
    // entry of the employee's StampID that lies after `now` ("hh:mm"). False when off,
    // when there is no such employee, or when a statement fails.
    bool GetPunchInfoCentral(const QString& humanId, const std::vector<StampStatEntry>& stampStats,
                             const QString& nowHhMm, PunchInfo& info);
    // The four-column punch row; false when off, when it fails, or when the stamp's day is
    // not one the day keys hold (a clock set to a wrong date): such a punch is not written.
    bool InsertPunchCentral(const QString& terminalId, const QString& humanId, const QString& stamp,
                            const QString& status);

    // Local tables brought in line with the central ones; false when off or failing.
    bool SyncEmployees(db::Connection& local);
    bool SyncTemplates(db::Connection& local);
    bool SyncStampStat(db::Connection& local);
    // Local punches into the central table, then removed locally: the central rows are
    // committed before exactly the rows sent are deleted. Punches whose day the day keys
    // do not hold are not sent and stay in the local file.
    bool SyncPunches(db::Connection& local);

    // Templates decoded into 400-byte buffers: all, one employee's, or PRIO in a range.
    std::vector<QByteArray> ReadTemplates();
    std::vector<QByteArray> ReadTemplatesOf(const QString& humanId);
    std::vector<QByteArray> ReadTemplatesByPrio(const QString& from, const QString& to);

private:
    std::vector<QByteArray> readTemplates(const QString& where, const QVariantList& params);
    void fail();

    std::unique_ptr<db::Connection> conn_;
};

}  // namespace att::timeclock
