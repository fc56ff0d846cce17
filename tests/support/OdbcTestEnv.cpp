/*
 * Manages the ODBC configuration files a test uses. The system folder and the user file come from
 * ODBCSYSINI and ODBCINI, read on first call and then kept. reset empties both data-source files
 * and rewrites the driver list from machineOdbcDrivers. iniKeys and iniValue read one section
 * through a small ini parser.
 */
#include "tests/support/OdbcTestEnv.h"

#include "tests/support/PrivateOdbc.h"

#include <QFile>

namespace att::test {

namespace {

// Each "[section]" of an ini text with its "key=value" lines.
QList<std::pair<QString, QStringList>> sections(const QString& text)
{
    QList<std::pair<QString, QStringList>> out;
    // A bracketed line opens a section. Any other non-empty line that does not start with # or ;
    // joins the last section, and lines before the first section are dropped. Sections with the
    // same name stay as separate entries, and the readers below scan all of them.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            out.append({line.mid(1, line.size() - 2), {}});
        else if (!line.isEmpty() && !out.isEmpty() && !line.startsWith(QLatin1Char('#'))
                 && !line.startsWith(QLatin1Char(';')))
            out.last().second.append(line);
    }
    return out;
}

}  // namespace

// As main() set them; a test may point the variables elsewhere for a while.
QString OdbcFiles::systemDir()
{
    // Read once per process, so a later change of ODBCSYSINI by a test does not move these paths.
    static const QString dir = qEnvironmentVariable("ODBCSYSINI");
    return dir;
}
QString OdbcFiles::systemIni() { return systemDir() + QStringLiteral("/odbc.ini"); }
QString OdbcFiles::userIni()
{
    static const QString file = qEnvironmentVariable("ODBCINI");
    return file;
}
QString OdbcFiles::driversIni() { return systemDir() + QStringLiteral("/odbcinst.ini"); }

void OdbcFiles::reset()
{
    write(systemIni(), {});
    write(userIni(), {});
    write(driversIni(), machineOdbcDrivers());
}

void OdbcFiles::write(const QString& file, const QString& text)
{
    QFile f(file);
    // ASSERT in a void function returns from this function on failure, which marks the calling
    // test failed without writing anything.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(text.toUtf8());
}

QString OdbcFiles::read(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened reads as empty text, so both readers then return nothing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList OdbcFiles::iniKeys(const QString& file, const QString& section)
{
    QStringList keys;
    for (const auto& [name, lines] : sections(read(file)))
        if (name == section)
            for (const QString& line : lines)
                keys << line.section(QLatin1Char('='), 0, 0).trimmed();
    return keys;
}

QString OdbcFiles::iniValue(const QString& file, const QString& section, const QString& key)
{
    for (const auto& [name, lines] : sections(read(file)))
        if (name == section)
            for (const QString& line : lines)
                if (line.section(QLatin1Char('='), 0, 0).trimmed() == key)
                    return line.section(QLatin1Char('='), 1).trimmed();
    return {};
}

}  // namespace att::test
