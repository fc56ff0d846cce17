// Pictures of the configuration program's three windows for a look by eye:
//   dbconfig_screenshots FOLDER
// The Data Link shows the demo-like SQLite database of a temporary folder.

#include "dbconfig/frmConfig.h"
#include "dbconfig/frmDataLink.h"
#include "dbconfig/frmODBC.h"
#include "platform/ScriptedPrompt.h"
#include "tests/dbconfig/DbConfigTestUtil.h"
#include "tests/support/Screenshot.h"
#include "updater/ServerSettings.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace att;
using namespace att::dbconfig;

// Needs an output folder argument and returns 2 without one. All settings go to a temporary
// folder, and each window is saved as a picture after it is shown.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = test::screenshotFolder(argc, argv, "dbconfig_screenshots FOLDER");
    if (out.isEmpty())
        return 2;
    QTemporaryDir dir;
    // Both variables are set before anything is stored, so the registry file and the key file that
    // seals ServerDB live in the temporary folder.
    qputenv("ATT_REGISTRY", dir.filePath("registry").toLocal8Bit());
    qputenv("ATT_KEYFILE", dir.filePath("keyfile").toLocal8Bit());
    platform::ScriptedPrompt prompt;
    platform::PromptScope scope(prompt);

    const QString database = dir.filePath("attendance.db");
    // An empty file, so the NoCreat=1 connection names a database that exists.
    QFile(database).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath("share/Images"));
    const QString cs = "Driver=SQLite3;Database=" + database + ";NoCreat=1";
    // Both stores run before frmConfig is built, so the picture shows a stored Data Link and
    // picture folder.
    updater::storeServerDB(cs);
    storeConfig(cs, dir.filePath("share/Images"), dir.filePath("Database Config/Config"));

    frmConfig config(dir.path(), dir.filePath("Database Config/Config"));
    config.show();
    test::saveScreenshot(&config, QDir(out).filePath("config.png"));

    const ConfigTexts english;
    frmDataLink link(english, cs, QString());
    link.show();
    test::saveScreenshot(&link, QDir(out).filePath("datalink-provider.png"));
    // Index 1 is the second tab, so the same window gives a second picture.
    link.findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    test::saveScreenshot(&link, QDir(out).filePath("datalink-connection.png"));

    frmODBC odbc(english, linkLists().drivers);
    odbc.show();
    test::saveScreenshot(&odbc, QDir(out).filePath("odbc.png"));

    // The file goes under the temporary folder, which frmConfig was given as the clock folder, so
    // setLanguage(kThai) finds it.
    test::writeLanguageMaster(dir.filePath("zuvuzavir/bin/Config/Thai.lng"),
                              {"201 ภาษา", "202 อังกฤษ", "203 ไทย", "204 ตั้งค่า", "301 เครื่องแม่ข่ายฐานข้อมูล",
                               "302 การเชื่อมต่อข้อมูล", "303 ที่เก็บรูปพนักงาน (สำหรับปรับปรุง)", "304 ตกลง", "305 ปิด",
                               "306 สร้าง"});
    config.setLanguage(kThai);
    test::saveScreenshot(&config, QDir(out).filePath("config-thai.png"));
    return 0;
}
