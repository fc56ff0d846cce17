/*
 * Decides which connection string a command-line tool uses and refuses strings that would expose a
 * password. takeConnection removes --connect or --connect-file, with its value, from the argument
 * list. It prefers the file, read by readConnectFile with owner-only permission checks, over a
 * literal string, which must pass holdsPassword. When neither option is given it falls back to the
 * stored settings, and whichever string is chosen goes through settings::protectDatabaseOf before
 * it is returned.
 */
#include "tools/common/ToolConnection.h"

#include "shared/db/Database.h"
#include "platform/OutputFile.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/ProtectedDatabases.h"
#include "tools/common/ToolArgs.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace att::tools {

namespace {

// The limit is 64 KiB; a larger file is refused rather than read to its end.
constexpr qsizetype kMaxFileBytes = 64 * 1024;

bool isPasswordKey(const QString& key)
{
    // The key must match exactly, ignoring case: "pwd" counts, "PWDX" does not.
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool holdsPassword(const QString& connectionString)
{
    // Every attribute as the ODBC rules read it: a key may come more than once (a driver
    // takes the last), with any case and blanks around it, its value in braces.
    for (const auto& [key, value] : db::connectionAttributes(connectionString))
        if (isPasswordKey(key) && !value.trimmed().isEmpty())
            return true;
    // A reader that knows no braces, or that takes an unclosed brace otherwise, finds a
    // key after any ";": such a key with a value counts too, wherever it stands.
    static const QRegularExpression anyKey(QStringLiteral(R"((?:^|;)\s*(?:PWD|PASSWORD)\s*=\s*([^;]*))"),
                                           QRegularExpression::CaseInsensitiveOption);
    // This pass catches a key hidden inside a braced value. In "DRIVER={x;PWD=secret}" the first
    // pass sees only DRIVER, but this match finds ";PWD=secret}" with the value "secret}". A value
    // of just "{}" is an empty braced value and does not count.
    for (auto it = anyKey.globalMatch(connectionString); it.hasNext();) {
        const QString value = it.next().captured(1).trimmed();
        if (!value.isEmpty() && value != QLatin1String("{}"))
            return true;
    }
    return false;
}

std::optional<QString> readConnectFile(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<QString> {
        *error = why;
        return std::nullopt;
    };
    // Opened without waiting (a FIFO must not block) and checked on the open file itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(QStringLiteral("cannot open the connection file \"%1\"").arg(path));
    struct stat st {};
    // fstat examines the descriptor already opened, so the file checked is the same file that is
    // read, even if the path changes in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("the connection file \"%1\" is not a regular file").arg(path));
    }
    // Any group or other permission bit refuses the file; the zero-padded octal argument shows
    // mode 0640 as "0640".
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        return fail(QStringLiteral("the connection file \"%1\" may be read by others (mode %2): "
                                   "allow only its owner (chmod 600)")
                        .arg(path)
                        .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0')));
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried. End of file or an error ends the loop, and reading stops
        // as soon as more bytes than the limit are held.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > kMaxFileBytes)
            break;
    }
    ::close(fd);
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("the connection file \"%1\" is too large").arg(path));
    QString text = QString::fromUtf8(bytes);
    // Only the first line is used, so a line end and any later lines are dropped; the rest is
    // trimmed before the empty check.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end >= 0)
        text.truncate(end);
    text = text.trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("the connection file \"%1\" is empty").arg(path));
    return text;
}

std::optional<QString> takeConnection(QStringList& args, QString* error)
{
    std::optional<QString> connect, file;
    // The index advances only past other words, because removing an option and its value moves the
    // next word to position i.
    for (qsizetype i = 0; i < args.size();) {
        const QString& a = args[i];
        if (a != QLatin1String("--connect") && a != QLatin1String("--connect-file")) {
            ++i;
            continue;
        }
        // A second occurrence either repeats the same option, which is reported as given twice, or
        // mixes the two options.
        if (connect || file) {
            *error = (a == QLatin1String("--connect") ? connect : file)
                         ? givenTwiceProblem(a)
                         : QStringLiteral("give one of --connect and --connect-file, once");
            return std::nullopt;
        }
        const std::optional<QString> value = optionValue(args, i);
        if (!value) {
            *error = needsValueProblem(a);
            return std::nullopt;
        }
        (a == QLatin1String("--connect") ? connect : file) = *value;
        args.remove(i, 2);
    }
    // The file read and the database the string opens are never an output of this run.
    if (file) {
        platform::protectFile(*file);
        const std::optional<QString> read = readConnectFile(*file, error);
        if (read)
            settings::protectDatabaseOf(*read);
        return read;
    }
    if (connect) {
        if (holdsPassword(*connect)) {
            *error = QStringLiteral("a password on the command line is visible to every local user: "
                                    "put the connection string in a file of mode 0600 and give --connect-file");
            return std::nullopt;
        }
        settings::protectDatabaseOf(*connect);
        return *connect;
    }
    const QString stored = settings::GetConnectionString();
    if (stored.trimmed().isEmpty()) {
        *error = QStringLiteral("no connection settings are stored: give --connect or --connect-file "
                                "(or store them with Mesqin or attdb configure)");
        return std::nullopt;
    }
    settings::protectDatabaseOf(stored);
    return stored;
}

}  // namespace att::tools
