#pragma once
// What the terminal tool's tests share: a tool folder with a work database, the server
// catalogue fixture ([User], RALog, KelDefinition in an SQLite file) and log records.

#include "shared/db/Database.h"
#include "tests/support/TestDb.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace att::test {

// The work database in `folder` ("dataexport.db"), made from its delivered script.
inline QString makeWorkDatabase(const QString& folder)
{
    return test::createLocalFile(db::LocalFile::TerminalWorkDatabase, folder);
}

// The server catalogue fixture: an SQLite file with the tables the tool reads.
inline QString makeZofCatalogue(const QString& folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("zededi.db"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the catalogue file");
    }
    const QString cs = QStringLiteral("Driver=SQLite3;Database=") + file;
    auto conn = db::Connection::open(cs);
    conn->exec("CREATE TABLE [User] (UID TEXT, Name TEXT)");
    conn->exec("CREATE TABLE RALog (UID TEXT, FID INTEGER, GID INTEGER, Date TEXT, InOutOption INTEGER)");
    conn->exec("CREATE TABLE KelDefinition (KelID INTEGER)");
    return cs;
}

// Log bytes from hexadecimal text (blanks ignored).
inline QByteArray hexBytes(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The two record examples: 123456789 on terminal 2, and 999999999999.
inline const char* const kRecordA = "15 CD 5B 07 00 00 02 05 D9 07 03 07 08 05 09 01";
inline const char* const kRecordB = "FF 0F A5 D4 E8 00 01 00 D9 07 03 07 17 00 00 02";
// A record dated 31 April.
inline const char* const kRecordBad = "01 00 00 00 00 00 01 01 D9 07 04 1F 08 05 09 01";

// The rows of tblExport, each as "HID FID GID wDate wTime Status", in order.
inline QStringList exportRows(db::Connection& conn)
{
    QStringList out;
    for (const auto& r : conn.readText("SELECT HID, FID, GID, wDate, wTime, Status FROM tblExport "
                                       "ORDER BY HID, wDate, wTime"))
        out << r.join(QLatin1Char(' '));
    return out;
}

}  // namespace att::test
