/*
 * Prepares each updater test with a new clock file in the test's folder, an open connection to it,
 * and ServerDB and LocalDB settings naming both databases.
 */
#include "tests/updater/UpdaterFixture.h"

namespace att::test {

void UpdaterDbTest::SetUp()
{
    // The base setup runs first because testDb() supplies the folder and server connection string
    // used below.
    DbTest::SetUp();
    QFile::remove(platform::Registry::defaultPath());
    const QString path = test::createLocalFile(db::LocalFile::ClockDatabase, testDb().dir());
    localString_ = localFileConnection(path);
    local_ = db::Connection::open(localString_);
    set(QStringLiteral("ServerDB"), testDb().connectionString());
    set(QStringLiteral("LocalDB"), localString_);
}

updater::UpdateConnections UpdaterDbTest::connections()
{
    // Server connection string first, then the clock file's.
    return {testDb().connectionString(), localString_};
}

}  // namespace att::test
