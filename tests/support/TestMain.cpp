/*
 * Prepares the test process's environment before Qt and GoogleTest start, then runs every test and
 * returns GoogleTest's result.
 */
#include "tests/support/TestMain.h"

#include "tests/support/PrivateOdbc.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace att::test {

int runAllTests(int argc, char** argv)
{
    // Set before QApplication is constructed, since the platform is read then. A platform already
    // named is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folder lives until the function returns, so the registry, key file and ODBC files
    // outlast every test and are removed afterwards.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("ATT_REGISTRY"))
        qputenv("ATT_REGISTRY", home.filePath(QStringLiteral("registry")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("ATT_KEYFILE"))
        qputenv("ATT_KEYFILE", home.filePath(QStringLiteral("keyfile")).toLocal8Bit());
    // Always, whatever the environment names: the account's own data sources are never
    // the tests' business.
    QString odbcError;
    // A failure here ends the process with status 1 before any test runs.
    if (!usePrivateOdbcFiles(home.filePath(QStringLiteral("odbc")), &odbcError)) {
        std::fprintf(stderr, "ODBC files of the test process: %s\n", qPrintable(odbcError));
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // Runs after GoogleMock's initialisation, once GoogleTest has registered the parameterised
    // cases it walks, as TestDb.h requires.
    registerSkippedServerCases();
    return RUN_ALL_TESTS();
}

}  // namespace att::test
