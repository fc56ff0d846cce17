/*
 * Runs the connection tool's work. It filters the driver manager's lists down to the supported
 * drivers and builds an ODBC connection string from the window's values, either by data source or
 * by driver. It tests a string by opening a connection, and reads and stores the settings through
 * the settings layer. Saving in driver mode first creates the kVirez data source for the chosen
 * kind, and writes the settings only after that succeeds. At start, SettingsReadyAtStart checks
 * the settings file for damage. With the user's consent, it renames a damaged file to a free name
 * beside it, and checks the damage again after the question.
 */
#include "connconfig/ConnConfig.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "shared/db/Database.h"
#include "shared/settings/RegEdit.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace att::connconfig {

using settings::DriverKind;

namespace {

using Values = std::vector<std::pair<QString, QString>>;

// Every error of the tool is shown under the same title with the critical icon.
void showError(const QString& text)
{
    platform::message(QStringLiteral("Error...!!"), text, platform::Icon::Critical);
}

}  // namespace

// Joins with a backslash, so "UID" gives the settings key followed by "\UID".
QString settingPath(const QString& name) { return settings::kMesqinKey + QLatin1Char('\\') + name; }

// Data sources keep their listed order; a source whose driver is not exactly one of
// supportedDrivers() is dropped.
Lists filterLists(const QList<DataSource>& dataSources, const QStringList& installedDrivers)
{
    Lists out;
    for (const DataSource& ds : dataSources)
        if (isSupportedDriver(ds.driver))
            out.dataSources.append(ds);
    out.drivers = supportedAmong(installedDrivers);
    return out;
}

Lists GetDSNsAndDrivers() { return filterLists(listDataSources(), listInstalledDrivers()); }

StoredSettings LoadConnectionSettings()
{
    auto read = [](const char* name) { return settings::RegReadPath(settingPath(QLatin1String(name))); };
    return {read("UID"), read("Database"), read("Server"), read("Port"), read("Driver")};
}

QString driverEntryFor(const QString& storedDriver, const QStringList& drivers)
{
    // An empty stored driver falls back to the embedded-database driver. The result is empty when
    // the mapped name is not among the installed drivers, so the list then shows no choice.
    const QString entry = settings::odbcDriverName(storedDriver.isEmpty() ? kAccessDriver : storedDriver);
    return drivers.contains(entry) ? entry : QString();
}

DriverKind chosenKind(const FormValues& form)
{
    // The driver is trimmed before the check, so a name with stray spaces still counts as
    // supported.
    const QString driver = form.driver.trimmed();
    return isSupportedDriver(driver) ? settings::driverKind(driver) : DriverKind::Other;
}

QString GetConnString(const FormValues& form)
{
    const auto q = [](const char* key) { return QString::fromLatin1(key); };
    // In data-source mode only the source name and credentials go into the string. The driver,
    // server and database fields are ignored.
    if (form.dsnMode()) {
        Values pairs{{q("DSN"), form.dsn}, {q("UID"), form.uid}, {q("PWD"), form.pwd}};
        // A data source of the embedded database never creates a missing file.
        if (settings::driverKind(form.dsnDriver) == DriverKind::Access)
            pairs.emplace_back(q("NoCreat"), q("1"));
        return db::buildConnectionString(pairs);
    }
    const DriverKind kind = chosenKind(form);
    // Only the embedded database trims its path. The server kinds pass database, server, port and
    // credentials as they are in the form.
    switch (kind) {
    case DriverKind::Access:
        return db::buildConnectionString({{q("Driver"), form.driver.trimmed()},
                                          {q("Database"), form.database.trimmed()},
                                          {q("NoCreat"), q("1")}});
    case DriverKind::SqlServer:
    case DriverKind::MySql:
        return db::buildConnectionString({{q("Driver"), form.driver.trimmed()},
                                          {q("DATABASE"), form.database},
                                          {q("Server"), form.server},
                                          {q("Port"), form.port},
                                          {q("UID"), form.uid},
                                          {q("PWD"), form.pwd}});
    case DriverKind::Other: break;
    }
    // An Other driver gives an empty string, which TestConnection reports as a failure without
    // trying to open anything.
    return {};
}

bool TestConnection(const QString& connectionString)
{
    // Any std::exception from opening counts as failure. The connection is only opened and
    // released at the end of the try block; nothing is run on it.
    bool ok = false;
    if (!connectionString.isEmpty()) {
        try {
            auto conn = db::Connection::open(connectionString);
            ok = true;
        } catch (const std::exception&) {
        }
    }
    if (!ok)
        platform::message(QStringLiteral("Warning"), QStringLiteral("Can't connect to server"),
                          platform::Icon::Critical);
    return ok;
}

bool SaveConnectionSettings(const FormValues& form)
{
    // The password is stored in both modes. The type stays empty for a data source, "1" for the
    // server drivers and "2" for the embedded database.
    settings::ConnectionParts parts;
    parts.pwd = form.pwd;
    QString type;
    if (form.dsnMode()) {
        // The driver-mode values go, so that no reader builds its string from a driver,
        // server or database of an earlier save.
        parts.dsn = form.dsn.trimmed();
        parts.uid = form.uid.trimmed();
    } else {
        bool created = false;
        parts.dsn = kVirez;
        parts.database = form.database;
        parts.server = form.server;
        parts.port = form.port;
        parts.uid = form.uid;
        type = QStringLiteral("1");
        switch (chosenKind(form)) {
        case DriverKind::Access:
            // CreateAccessDSN already warns about a missing file, so a missing file also gets the
            // "could not be Created" error after it.
            created = CreateAccessDSN(kVirez, form.database.trimmed());
            parts.driver = kAccessDriver;
            parts.database = form.database.trimmed();
            parts.server = form.server.trimmed();
            // The embedded database has no port, so any port typed in the form is dropped.
            parts.port.clear();
            parts.uid = form.uid.trimmed();
            type = QStringLiteral("2");
            break;
        case DriverKind::SqlServer:
            created = CreateSqlServerDSN(kVirez, form.server.trimmed(), kDsnDescription,
                                         form.database.trimmed(), form.port.trimmed());
            parts.driver = kSqlServerDriver;
            break;
        case DriverKind::MySql:
            created = CreateMySqlDSN(kVirez, form.server.trimmed(), kDsnDescription, form.database.trimmed(),
                                     form.uid.trimmed(), form.port.trimmed());
            parts.driver = kMySqlDriver;
            parts.port = form.port.trimmed();
            break;
        // Other returns false with no message and writes nothing, before any data source is
        // created.
        case DriverKind::Other: return false;
        }
        if (!created) {
            showError(QStringLiteral("Error Occured-DSN could not be Created"));
            return false;
        }
    }
    // Reached only once any data source exists. The failure text carries the registry layer's last
    // error.
    if (!settings::storeConnectionParts(parts, type)) {
        showError(QStringLiteral("บันทึกการตั้งค่าการเชื่อมต่อไม่สำเร็จ\n\n"
                                 "Error Occured-Connection Settings could not be Saved\n%1")
                      .arg(platform::Registry::lastFailure()));
        return false;
    }
    return true;
}

namespace {

QString asideName(const QString& file, const QDateTime& when, int attempt)
{
    const QString name = file + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return attempt == 1 ? name : name + QStringLiteral("-%1").arg(attempt);
}

// Gives `from` the name `to` unless `to` exists; 0 or an errno value.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    // RENAME_NOREPLACE makes the check and the rename one step, so the call fails with EEXIST
    // instead of replacing a file.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag or the call is not supported here; any other errno is
    // returned as the failure.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name that cannot replace, then one name.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// Whether a damaged settings file may be moved aside: a regular file that this user can
// read and that is no SQLite database. A database or a folder named as the settings file
// by mistake stays where it is, so that nothing else loses its file.
bool mayKeepAside(const QString& file)
{
    // O_NONBLOCK keeps the open of a pipe or device from waiting. A file this user cannot read
    // fails here and is kept in place.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    char head[16] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A folder or other non-regular file gets -1, so it is refused. At most 16 bytes are read.
    const ssize_t got = regular ? ::read(fd, head, sizeof head) : -1;
    ::close(fd);
    // Compares all 16 header bytes, including the trailing NUL. An empty or shorter file can never
    // match, so it may be moved.
    return got >= 0 && QByteArrayView(head, got) != QByteArrayView("SQLite format 3\0", 16);
}

// Renames `file` to its name aside for `when`, never over another file; the new name, or
// nothing with the reason in `error`.
std::optional<QString> keepAside(const QString& file, const QDateTime& when, QString* error)
{
    // Names with suffixes up to -100 are tried in turn. Only EEXIST moves on to the next; any
    // other failure stops at once with its strerror text.
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const QString name = asideName(file, when, attempt);
        const int failure = renameNoReplace(QFile::encodeName(file), QFile::encodeName(name));
        if (failure == 0)
            return name;
        if (failure != EEXIST) {
            *error = QString::fromLocal8Bit(std::strerror(failure));
            return std::nullopt;
        }
    }
    *error = QStringLiteral("the names %1 to -%2 are taken").arg(asideName(file, when, 1)).arg(kAttempts);
    return std::nullopt;
}

}  // namespace

bool SettingsReadyAtStart()
{
    const auto damage = platform::Registry().damage();
    if (!damage)
        return true;
    // The Thai message comes first and the English one second, as in every message of this
    // start-up check.
    const QString both = damage->thaiMessage() + QStringLiteral("\n\n") + damage->message();
    if (!mayKeepAside(damage->file)) {
        showError(both);
        return false;
    }
    // The time is taken once, so the name offered in the question is the first name keepAside
    // tries.
    const QDateTime when = platform::now();
    const QString aside = asideName(damage->file, when, 1);
    platform::PromptRequest offer;
    offer.title = QStringLiteral("Error...!!");
    offer.icon = platform::Icon::Critical;
    offer.buttons = platform::Button::Yes | platform::Button::No;
    // No is the default, so pressing Enter keeps the file untouched.
    offer.defaultButton = platform::Button::No;
    offer.text = QStringLiteral("%1\nเก็บไฟล์นี้ไว้ในชื่อ %2 และเริ่มการตั้งค่าใหม่หรือไม่ "
                                "(ไฟล์เดิมไม่ถูกลบ แต่ต้องบันทึกการตั้งค่าทั้งหมดใหม่)\n\n"
                                "%3\nKeep it as %2 and start with new settings? (Nothing is deleted, but "
                                "every setting must be stored again.)")
                     .arg(damage->thaiMessage(), aside, damage->message());
    // Any answer other than Yes ends the start with false and no further message.
    if (platform::ask(offer) != platform::Button::Yes)
        return false;
    // The file may have been mended while the question was open (a good copy put over
    // it): only a file that is still damaged is moved, else the tool starts on it.
    const auto still = platform::Registry().damage();
    if (!still)
        return true;
    if (!mayKeepAside(still->file)) {
        showError(still->thaiMessage() + QStringLiteral("\n\n") + still->message());
        return false;
    }
    QString error;
    // The rename may still pick a suffixed name if another file took the offered one meanwhile.
    // The message below shows the name actually used.
    const std::optional<QString> kept = keepAside(damage->file, when, &error);
    if (!kept) {
        showError(QStringLiteral("ย้ายไฟล์การตั้งค่า %1 ไปไว้ที่อื่นไม่สำเร็จ (%2)\n\n"
                                 "The settings file %1 could not be moved aside (%2).")
                      .arg(damage->file, error));
        return false;
    }
    platform::message(QStringLiteral("Mesqin"),
                      QStringLiteral("เก็บไฟล์การตั้งค่าที่เสียหายไว้ในชื่อ %1 แล้ว กรุณาบันทึกการตั้งค่าการเชื่อมต่อใหม่\n\n"
                                     "The damaged settings file is kept as %1. Store the connection settings again.")
                          .arg(*kept),
                      platform::Icon::Information);
    return true;
}

}  // namespace att::connconfig
