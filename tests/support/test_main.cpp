// main() of every test program: a QApplication (offscreen unless a display is asked
// for), a registry and key file of its own for this process, and ODBC files of its own
// (see PrivateOdbc.h), which the programs that a test starts inherit.

#include "tests/support/PrivateOdbc.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("ATT_REGISTRY"))
        qputenv("ATT_REGISTRY", home.filePath(QStringLiteral("registry")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("ATT_KEYFILE"))
        qputenv("ATT_KEYFILE", home.filePath(QStringLiteral("keyfile")).toLocal8Bit());
    // Always, whatever the environment names: the account's own data sources are never
    // the tests' business.
    QString odbcError;
    if (!att::test::usePrivateOdbcFiles(home.filePath(QStringLiteral("odbc")), &odbcError)) {
        std::fprintf(stderr, "ODBC files of the test process: %s\n", qPrintable(odbcError));
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    att::test::registerSkippedServerCases();
    return RUN_ALL_TESTS();
}
