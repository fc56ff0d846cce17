// main() of every test program: a QApplication (offscreen unless a display is asked
// for) and a registry and key file of its own for this process.

#include "tests/support/TestDb.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("ATT_REGISTRY"))
        qputenv("ATT_REGISTRY", home.filePath(QStringLiteral("registry")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("ATT_KEYFILE"))
        qputenv("ATT_KEYFILE", home.filePath(QStringLiteral("keyfile")).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    att::test::registerSkippedServerCases();
    return RUN_ALL_TESTS();
}
