// The export window in its four modes, its pickers, filters and messages, offscreen on the
// work database, the catalogue fixture and an SQLite attendance database.

#include "engine/DayKeys.h"
#include "export/ExportRuns.h"
#include "export/ExportWindows.h"
#include "export/ExportLayout.h"
#include "platform/Clock.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/ToolHelpers.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"
#include "tests/terminaltool/ToolFixture.h"
#include "FakeZofServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTest>

using namespace att;
using namespace att::exports;
using terminaltool::ExportMode;

namespace {

// Each test gets a temporary folder holding a work database, a server catalogue, two layouts and
// an SQLite attendance database. The work database has three punches: HID 5 twice on terminal 1
// unlabelled, and HID 7 on terminal 2 already IN. The catalogue has users 17 and 18, two
// unlabelled punches of 17 and one controller, 3. The clock is fixed at 2024-01-05 09:00, so the
// date pickers open on that day.
class ExportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = test::makeWorkDatabase(dir_.path());
        catalogue_ = test::makeZofCatalogue(dir_.path());
        {
            auto w = terminaltool::openWorkDatabase(work_);
            w->exec("INSERT INTO tblExport VALUES ('5','1','0','2024/01/05','08:00:00','0'),"
                    "('5','1','0','2024/01/05','17:00:00','0'),('7','2','0','2024/01/05','08:10:00','1')");
            auto z = db::Connection::open(catalogue_);
            // User 18 has an empty name, which the server ID picker lists as "18" followed by
            // spaces only.
            z->exec("INSERT INTO [User] VALUES ('17','Somchai'),('18','')");
            z->exec("INSERT INTO RALog VALUES ('17', 3, 1, '2024-01-05 07:04:09.000', 0),"
                    "('17', 3, 1, '2024-01-05 17:00:00.000', 0)");
            // With one controller in KelDefinition, each server run sends a single pull for
            // controller 3 after its login.
            z->exec("INSERT INTO KelDefinition VALUES (3)");
        }
        QDir().mkpath(dir_.filePath("ExportFormat"));
        ExportLayout l;
        l.fields = {{"UID", "4", 1, "0"}, {"Date", "10", 0, " "}, {"Time", "5", 0, " "}, {"Event", "1", 0, ""}};
        l.delimiter = ",";
        l.inCode = "I";
        l.outCode = "O";
        // Payroll keeps all four fields, with "I" and "O" as its IN and OUT texts; its sample line
        // reads "0000,yyyy/MM/dd,HH:mm,0".
        ASSERT_TRUE(writeLayout(l, 1, 1, true, layoutFile(dir_.filePath("ExportFormat"), "Payroll")));
        // HV_format is Payroll without its Event field, so it has three fields. It sorts before
        // Payroll, so the window opens on it when no layout is remembered.
        l.fields.pop_back();
        ASSERT_TRUE(writeLayout(l, 0, 0, true, layoutFile(dir_.filePath("ExportFormat"), "HV_format")));

        shell_ = std::make_unique<terminaltool::MDIForm1>(terminaltool::ToolFolder(dir_.path()));
        auto host = std::make_unique<ExportWindows>(*shell_);
        host_ = host.get();
        // The hook runs for each export window the host creates, so every window pulls from the
        // fake server's port. It is set before the host goes to the shell because windows are only
        // made on item clicks.
        host_->setOnCreate([this](frmExport& w) {
            w.setZofPull(std::make_unique<ZofPull>(ATT_ZOF_LIBRARY, server_.port()));
        });
        shell_->setExportHost(std::move(host));
        // Each attendance connect opens another connection to the same SQLite file, so the tests
        // read the window's rows through hv_.conn().
        shell_->connections().setHvOpener([this] { return hv_.openAnother(); });
        // The server login typed in openServer is ignored; any server connect opens the catalogue
        // file.
        shell_->connections().setZofOpener([this](const terminaltool::ServerLogin&) {
            return db::Connection::open(catalogue_);
        });
        shell_->show();
    }
    // Null while no export window is open; closing the window through item 1 brings this back to
    // null after flushDeletes.
    frmExport* window() { return host_->window(); }
    // A missing child name is reported as a failed expectation naming it, and null is returned.
    template <typename T>
    T* find(const char* name)
    {
        auto* w = window()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Each of the four modes shows exactly one of these buttons. isHidden reads each button's own
    // hidden flag, so the list does not depend on whether the parents are on screen.
    QStringList visibleRunButtons()
    {
        QStringList out;
        for (const char* b : {"cmdExport", "cmdExportHV", "cmdZFOSQLExport", "cmdZEDEDItoHV"})
            if (!find<QPushButton>(b)->isHidden())
                out << b;
        return out;
    }
    // The file is decoded from code page 874, its final CRLF is chopped and the rest is split on
    // CRLF, so "a\r\nb\r\n" gives {"a", "b"}. A missing file gives the single line "<no file>",
    // which no expected list matches.
    QStringList fileLines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {"<no file>"};
        QString text = QStringDecoder("windows-874").decode(f.readAll());
        text.chop(2);
        return text.split("\r\n");
    }
    // Items 5 and 6 open the server window. The address and port are filled in only so the connect
    // button can be pressed, and connecting puts the export window into the matching server mode.
    void openServer(int item)
    {
        shell_->itemClick(item);
        auto* sql = shell_->serverWindow();
        sql->findChild<QLineEdit*>("dxtxtIP")->setText("127.0.0.1");
        sql->findChild<QLineEdit*>("dxtxtport")->setText("1433");
        sql->btnconnect_Click();
    }
    // Closed windows are deleted through posted deferred deletes, so they are sent explicitly
    // here; only after that do window() and editor() read null.
    static void flushDeletes()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir_;
    QString work_, catalogue_;
    test::TestDb hv_{test::Backend::SQLite};
    zof::test::FakeZofServer server_;
    // Each scope is declared after what it installs, so it is built after it and destroyed before
    // it.
    platform::ScriptedPrompt prompt_;
    platform::PromptScope promptScope_{prompt_};
    platform::ScriptedFileChooser chooser_;
    platform::FileChooserScope chooserScope_{chooser_};
    // Fixing the clock makes the pickers' first day and the stamps of every run the same on every
    // run.
    platform::TestClock clock_{QDateTime(QDate(2024, 1, 5), QTime(9, 0))};
    platform::ClockScope clockScope_{clock_};
    ExportWindows* host_ = nullptr;
    // Members are destroyed in reverse order, so the shell, declared last, goes first while the
    // fake server, the scripted prompt and chooser, the attendance database and the temporary
    // folder still exist.
    std::unique_ptr<terminaltool::MDIForm1> shell_;
};

}  // namespace

// Items 2, 3, 5 and 6 switch one export window between its four modes, and item 1 closes it.
TEST_F(ExportWindow, FourModesOneRunButtonEach)
{
    shell_->itemClick(2);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle(), "Export to text");
    EXPECT_EQ(visibleRunButtons(), QStringList{"cmdExport"});
    EXPECT_TRUE(find<QComboBox>("cmbFileFormat")->isEnabled());
    // "Default" is not a file in ExportFormat and is not listed, so the first listed layout is
    // shown.
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), "HV_format");  // "Default" is not listed: the first
    EXPECT_TRUE(find<QPushButton>("cmdNew")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("cmdEdit")->isEnabled());
    EXPECT_EQ(find<QDateEdit>("dtpExport_0")->date(), QDate(2024, 1, 5));
    // The employee box stays disabled until the chosen-IDs option is checked.
    EXPECT_FALSE(find<QLineEdit>("txtEmployee")->isEnabled());

    shell_->itemClick(3);
    EXPECT_EQ(window()->windowTitle(), "Export to HV");
    EXPECT_EQ(visibleRunButtons(), QStringList{"cmdExportHV"});
    // The attendance mode fixes the layout, so the format list, the second data-type option and
    // both layout buttons are disabled.
    EXPECT_FALSE(find<QComboBox>("cmbFileFormat")->isEnabled());
    EXPECT_FALSE(find<QRadioButton>("optDataType_1")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("cmdNew")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("cmdEdit")->isEnabled());

    openServer(5);
    EXPECT_EQ(window()->windowTitle(), "Export ZOF to text file");
    EXPECT_EQ(visibleRunButtons(), QStringList{"cmdZFOSQLExport"});
    EXPECT_TRUE(find<QComboBox>("cmbFileFormat")->isEnabled());
    openServer(6);
    EXPECT_EQ(window()->windowTitle(), "Export ZOF to HV");
    EXPECT_EQ(visibleRunButtons(), QStringList{"cmdZEDEDItoHV"});

    shell_->itemClick(1);  // closes the export window
    flushDeletes();
    EXPECT_EQ(window(), nullptr);
}

// Even with Payroll remembered in the settings, the attendance mode shows HV_format and holds its
// three fields.
TEST_F(ExportWindow, AttendanceModesOpenOnTheirLayout)
{
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, "Payroll",
                                dir_.filePath("DefFMT.txt"));
    shell_->itemClick(3);
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), "HV_format");
    EXPECT_EQ(window()->layout().fields.size(), 3u);
}

TEST_F(ExportWindow, TextRun)
{
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, "Payroll",
                                dir_.filePath("DefFMT.txt"));
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::IP, "10.0.0.7", dir_.filePath("DefFMT.txt"));
    shell_->itemClick(2);
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), "Payroll");
    // The sample follows Payroll: a UID of width 4 padded with zeros, the date and time formats,
    // and the Event width of 1.
    EXPECT_EQ(find<QLineEdit>("txtSimpleExport")->text(), "0000,yyyy/MM/dd,HH:mm,0");

    // A cancelled chooser writes nothing.
    find<QPushButton>("cmdExport")->click();
    // No chooser answer is queued, so the chooser acts as cancelled: no prompt is raised and no
    // file is made.
    EXPECT_TRUE(prompt_.requests().isEmpty());

    const QString out = dir_.filePath("out.txt");
    chooser_.queueAnswer(out);
    // With the second data type, 5's unlabelled punches are labelled IN then OUT, and 7's stored
    // IN stays, giving I, O, I.
    find<QRadioButton>("optDataType_1")->setChecked(true);
    find<QPushButton>("cmdExport")->click();
    EXPECT_EQ(prompt_.last().text, "Export successfully");
    EXPECT_EQ(fileLines(out), (QStringList{"0005,2024/01/05,08:00,I", "0005,2024/01/05,17:00,O",
                                           "0007,2024/01/05,08:10,I"}));
    EXPECT_EQ(chooser_.last().kind, platform::ChooserKind::SaveFile);
    // The run remembers the chosen layout name and leaves the address key written before it
    // untouched.
    EXPECT_EQ(terminaltool::ReadIniValue(terminaltool::kSection, terminaltool::key::FormatName, "",
                                         dir_.filePath("DefFMT.txt")),
              "Payroll");
    EXPECT_EQ(terminaltool::ReadIniValue(terminaltool::kSection, terminaltool::key::IP, "", dir_.filePath("DefFMT.txt")),
              "10.0.0.7");
    EXPECT_TRUE(find<QPushButton>("cmdExport")->isEnabled());

    // Chosen IDs in their own order; days without punches: no data, file unchanged.
    find<QRadioButton>("OptSearch_1")->setChecked(true);
    // " 7 , 5," is trimmed and its empty item dropped; the file then starts with 7's punch, so the
    // IDs keep the order they were typed in.
    find<QLineEdit>("txtEmployee")->setText(" 7 , 5,");
    chooser_.queueAnswer(out);
    find<QPushButton>("cmdExport")->click();
    EXPECT_EQ(fileLines(out).first(), "0007,2024/01/05,08:10,I");
    find<QRadioButton>("Option2")->setChecked(true);
    // No punch falls on 6 or 7 January, so the run reports no data and the file keeps the lines of
    // the run before.
    find<QDateEdit>("dtpExport_0")->setDate(QDate(2024, 1, 6));
    find<QDateEdit>("dtpExport_1")->setDate(QDate(2024, 1, 7));
    chooser_.queueAnswer(out);
    find<QPushButton>("cmdExport")->click();
    EXPECT_EQ(prompt_.last().text, " No data for export !!!");
    EXPECT_EQ(fileLines(out).first(), "0007,2024/01/05,08:10,I");

    // A file that cannot be written is told as a failure and the window takes the next run.
    find<QRadioButton>("Option1")->setChecked(true);
    // A path in a folder that does not exist cannot be written. The failure is a critical prompt,
    // and the run button is enabled again for the next run.
    chooser_.queueAnswer(dir_.filePath("no-such-folder/out.txt"));
    find<QPushButton>("cmdExport")->click();
    EXPECT_NE(prompt_.last().text, "Export successfully");
    EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
    EXPECT_TRUE(find<QPushButton>("cmdExport")->isEnabled());
}

// A layout file that cannot make a line is refused where it is read, with its name and
// the reason; the window holds no layout then, and a text run writes nothing.
TEST_F(ExportWindow, RefusedLayoutIsToldAndTheEarlierFileStays)
{
    // "Rows=abc" cannot be read as a row count, so this layout fails as soon as it is read.
    const QString broken = layoutFile(dir_.filePath("ExportFormat"), "Broken");
    const QString out = dir_.filePath("out.txt");
    for (const auto& [path, content] : {std::pair{broken, QByteArray("[QIVDataView]\r\nRows=abc\r\n")},
                                        std::pair{out, QByteArray("earlier\r\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, "Broken",
                                dir_.filePath("DefFMT.txt"));

    // The remembered layout is refused by name; the window opens on the first that loads.
    shell_->itemClick(2);
    // The remembered Broken layout is refused with its path and reason, and the window falls back
    // to HV_format, the first that loads.
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), "HV_format");
    const QString refusal = prompt_.last().text;
    EXPECT_TRUE(refusal.contains(broken) && refusal.contains("Rows \"abc\" is not a number")) << refusal.toStdString();
    EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
    EXPECT_EQ(window()->layout().fields.size(), 3u);

    // Chosen from the list, it is refused again; the window then holds no layout.
    auto* list = find<QComboBox>("cmbFileFormat");
    list->setCurrentIndex(list->findText("Broken"));
    window()->cmbFileFormat_Click();
    EXPECT_EQ(prompt_.last().text, refusal);
    // After a refusal from the list the field grid is emptied and the window holds no fields.
    EXPECT_EQ(find<QTableWidget>("MSHFlexGrid2")->rowCount(), 0);
    EXPECT_TRUE(window()->layout().fields.empty());

    // The run tells the refusal again before it asks for a file, and writes nothing.
    const qsizetype asked = prompt_.requests().size();
    chooser_.queueAnswer(out);
    find<QPushButton>("cmdExport")->click();
    // Exactly one more prompt, the same refusal, and the queued file answer stays pending, so the
    // chooser was never asked.
    EXPECT_EQ(prompt_.requests().size(), asked + 1);
    EXPECT_EQ(prompt_.last().text, refusal);
    EXPECT_EQ(chooser_.pendingAnswers(), 1);
    EXPECT_EQ(fileLines(out), QStringList{"earlier"});

    // A good layout chosen from the list runs as before.
    list->setCurrentIndex(list->findText("Payroll"));
    window()->cmbFileFormat_Click();
    // No answer is queued here: the chooser takes the one the refused run left pending.
    find<QPushButton>("cmdExport")->click();
    EXPECT_EQ(prompt_.last().text, "Export successfully");
    // Payroll writes one line for each of the three punches.
    EXPECT_EQ(fileLines(out).size(), 3);
}

// A damaged layout that sorts first is passed over when the window opens on no
// remembered layout, without a word; so is one whose list entry the settings remember.
TEST_F(ExportWindow, OpensOnALayoutThatLoads)
{
    // A_broken declares two rows but holds none, and 0_empty is an empty file. "0" and "A" sort
    // before "HV_format", so both come first in the list.
    for (const char* name : {"A_broken", "0_empty"}) {
        QFile f(layoutFile(dir_.filePath("ExportFormat"), name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(std::string_view(name) == "A_broken" ? "[QIVDataView]\r\nRows=2\r\n" : "");
    }
    const QString settings = dir_.filePath("DefFMT.txt");
    struct Case {
        const char* remembered;
        const char* opened;
        bool told;
    } cases[] = {{"Default", "HV_format", false}, {"Payroll", "Payroll", false}, {"A_broken", "HV_format", true}};
    for (const Case& c : cases) {
        terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, c.remembered, settings);
        const qsizetype asked = prompt_.requests().size();
        shell_->itemClick(2);
        EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), c.opened) << c.remembered;
        EXPECT_FALSE(window()->layout().fields.empty()) << c.remembered;
        EXPECT_EQ(prompt_.requests().size(), asked + (c.told ? 1 : 0)) << c.remembered;
        if (c.told) {
            EXPECT_TRUE(prompt_.last().text.contains("A_broken.ini")) << prompt_.last().text.toStdString();
        }
        // The window is closed and deleted, so each case opens a fresh one that reads the
        // remembered name again.
        shell_->itemClick(1);  // closes the export window
        flushDeletes();
    }

    // With no layout that loads, the first is chosen and its problem told.
    for (const char* good : {"HV_format", "Payroll"})
        ASSERT_TRUE(QFile::remove(layoutFile(dir_.filePath("ExportFormat"), good)));
    // Only the two damaged layouts are left, so the first, 0_empty, is chosen, its problem is told
    // and the window holds no fields.
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, "Default", settings);
    shell_->itemClick(2);
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), "0_empty");
    EXPECT_TRUE(prompt_.last().text.contains("0_empty.ini")) << prompt_.last().text.toStdString();
    EXPECT_TRUE(window()->layout().fields.empty());
}

// Chosen days that begin after they end are refused before a file is asked for, a
// server's logs are pulled or anything is written.
TEST_F(ExportWindow, ReversedDaysAreRefusedFirst)
{
    const QString out = dir_.filePath("out.txt");
    // Chosen days from 6 back to 5 January, with the day option checked so the pickers count.
    auto reverse = [this] {
        find<QRadioButton>("Option2")->setChecked(true);
        find<QDateEdit>("dtpExport_0")->setDate(QDate(2024, 1, 6));
        find<QDateEdit>("dtpExport_1")->setDate(QDate(2024, 1, 5));
    };
    // Each refusal must be a single critical prompt with the exact wording. The chooser request
    // list is never cleared, so it must stay empty across all four modes, not only the current
    // one.
    auto expectRefused = [this](const char* button) {
        const qsizetype asked = prompt_.requests().size();
        find<QPushButton>(button)->click();
        ASSERT_EQ(prompt_.requests().size(), asked + 1) << button;
        EXPECT_EQ(prompt_.last().text.toStdString(),
                  "The first day (เริ่ม) 06/01/2024 is after the last day (ถึง) 05/01/2024: nothing was exported. "
                  "Choose a first day on or before the last day.");
        EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
        EXPECT_TRUE(chooser_.requests().isEmpty()) << button;
    };
    shell_->itemClick(2);
    reverse();
    expectRefused("cmdExport");
    EXPECT_FALSE(QFile::exists(out));
    shell_->itemClick(3);
    reverse();
    expectRefused("cmdExportHV");
    openServer(5);
    reverse();
    expectRefused("cmdZFOSQLExport");
    openServer(6);
    reverse();
    expectRefused("cmdZEDEDItoHV");
    // Nothing reached the attendance database and the fake server got no frame, not even a login,
    // so the refusal comes before the pull.
    EXPECT_EQ(hv_.conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 0);
    EXPECT_EQ(server_.frames().size(), 0u);  // no pull was asked of the server

    // Every day, the pickers' dates play no part; one day is a period.
    find<QRadioButton>("Option1")->setChecked(true);
    // Every day is chosen again, so the reversed pickers no longer matter. The server run first
    // asks a question, and No is queued for it.
    prompt_.queueAnswer(platform::Button::No);
    find<QPushButton>("cmdZEDEDItoHV")->click();
    EXPECT_TRUE(prompt_.last().text.startsWith("Export successfully")) << prompt_.last().text.toStdString();
    shell_->itemClick(2);
    find<QRadioButton>("Option2")->setChecked(true);
    find<QDateEdit>("dtpExport_0")->setDate(QDate(2024, 1, 5));
    // The same day as both first and last day is a valid one-day period.
    find<QDateEdit>("dtpExport_1")->setDate(QDate(2024, 1, 5));
    chooser_.queueAnswer(out);
    find<QPushButton>("cmdExport")->click();
    EXPECT_EQ(prompt_.last().text, "Export successfully");
}

// The tool's settings file is never an export's target, by any name; the export says so
// and the file keeps the terminal's address and port.
TEST_F(ExportWindow, TextExportNeverReplacesTheSettingsFile)
{
    const QString settings = dir_.filePath("DefFMT.txt");
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::IP, "10.0.0.7", settings);
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::Port, "5005", settings);
    const QString hard = dir_.filePath("hard.txt"), soft = dir_.filePath("soft.txt");
    // A hard link made with POSIX link() and a symbolic link both name the settings file under
    // another path.
    ASSERT_EQ(::link(QFile::encodeName(settings).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::link(settings, soft));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    shell_->itemClick(2);
    // The settings file is refused under each of four names: its own, the hard link, the symbolic
    // link and a path that goes through ExportFormat and back out. Each refusal names the path as
    // given, the file's bytes stay the same, and the symbolic link is not replaced by a regular
    // file.
    for (const QString& target : {settings, hard, soft, dir_.filePath("ExportFormat/../DefFMT.txt")}) {
        chooser_.queueAnswer(target);
        find<QPushButton>("cmdExport")->click();
        EXPECT_NE(prompt_.last().text, "Export successfully") << target.toStdString();
        EXPECT_TRUE(prompt_.last().text.contains(target)) << prompt_.last().text.toStdString();
        EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << target.toStdString();
        f.close();
        EXPECT_TRUE(QFileInfo(soft).isSymLink());
    }
    EXPECT_EQ(terminaltool::ReadIniValue(terminaltool::kSection, terminaltool::key::IP, "", settings), "10.0.0.7");
    EXPECT_EQ(terminaltool::ReadIniValue(terminaltool::kSection, terminaltool::key::Port, "", settings), "5005");
}

// The attendance mode asks for no file and writes straight to the attendance database.
TEST_F(ExportWindow, AttendanceRun)
{
    shell_->itemClick(3);
    find<QPushButton>("cmdExportHV")->click();
    // The counts under the outcome are told in the window's language.
    EXPECT_EQ(prompt_.last().text.toStdString(),
              "Export successfully\nบันทึกแล้ว 3 รายการ  ไม่ได้บันทึก (ไม่ใช่ทั้งเข้าและออก) 0 รายการ");
    QStringList got;
    for (const auto& r : hv_.conn().readText("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload "
                                              "FROM tblTransaction ORDER BY HumanID, StampDateTime"))
        got << r.join("|");
    // Stamps carry the year plus 543: 2024 gives 2567. 5's punches are labelled IN then OUT, 7's
    // stays IN, and each row is stored with Process 0 and Upload 1.
    EXPECT_EQ(got, (QStringList{"1|5|2567/01/05 08:00:00|IN|0|1", "1|5|2567/01/05 17:00:00|OUT|0|1",
                                "2|7|2567/01/05 08:10:00|IN|0|1"}));

    // A database failure says that nothing was written.
    hv_.conn().exec("DROP TABLE tblTransaction");
    // With the table dropped the run fails; the prompt says nothing was written and the button is
    // enabled again.
    find<QPushButton>("cmdExportHV")->click();
    EXPECT_TRUE(prompt_.last().text.startsWith("Nothing was written: ")) << prompt_.last().text.toStdString();
    EXPECT_TRUE(find<QPushButton>("cmdExportHV")->isEnabled());
}

// Another program holds the attendance file's write lock when the export begins. The export
// reads what is stored before it writes: it waits for the lock up to the connection's
// figure like any other save, telling the wait, and stores once the file is free; a hold
// past the figure is refused as another program's lock, with nothing written.
TEST_F(ExportWindow, AttendanceRunOnAFileAnotherProgramHoldsWaitsUpToItsFigure)
{
    // The path of the attendance file is taken from the Database attribute of the connection
    // string, so the holder locks the file the export writes.
    const QString file = db::connectionAttribute(hv_.connectionString(), "Database");
    shell_->itemClick(3);
    struct Case {
        const char* name;
        int timeoutMs;  // the figure of the attendance connection
        int holdMs;     // the holder lets go once the wait has been told this long
        bool stores;
    };
    // A 3 s figure with a 3 s hold has to give up; a 60 s figure with a 1.5 s hold waits and then
    // stores. The told wait is the figure in whole seconds, 3 or 60.
    for (const Case& c : {Case{"a hold past the figure", 3000, 3000, false},
                          Case{"a shorter hold", 60000, 1500, true}}) {
        SCOPED_TRACE(c.name);
        hv_.conn().exec("DELETE FROM tblTransaction");
        // The opener adds the case's Timeout to the connection string, and ConnectHV reconnects so
        // the export runs on that figure.
        shell_->connections().setHvOpener(
            [&] { return db::Connection::open(hv_.connectionString() + QString(";Timeout=%1").arg(c.timeoutMs)); });
        ASSERT_TRUE(shell_->connections().ConnectHV());
        const test::HeldAction held =
            test::actWhileHeld(file, c.holdMs, [&] { find<QPushButton>("cmdExportHV")->click(); });
        ASSERT_EQ(held.holderFailure, "");
        EXPECT_EQ(held.told, QStringList({QString("waits up to %1 s").arg(c.timeoutMs / 1000), "wait over"}));
        const int stored = hv_.conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt();
        if (c.stores) {
            EXPECT_EQ(stored, 3);
            EXPECT_TRUE(prompt_.last().text.startsWith("Export successfully")) << prompt_.last().text.toStdString();
        } else {
            // The give-up took at least the figure, so the export did not stop early.
            EXPECT_GE(held.tookMs, c.timeoutMs) << "gave up before the figure";
            EXPECT_EQ(stored, 0);
            EXPECT_TRUE(prompt_.last().text.startsWith(
                "Nothing was written: another program kept the attendance database locked"))
                << prompt_.last().text.toStdString();
            // The refusal uses the window's own words, not the driver's "database is locked".
            EXPECT_FALSE(prompt_.last().text.contains("database is locked")) << "the driver's own words";
        }
        EXPECT_TRUE(find<QPushButton>("cmdExportHV")->isEnabled());
    }
}

// Punches on days no processing run can read are left out of both exports and counted
// under the outcome.
// The outcome counts the punches stored: one that the downloaded log holds twice (here
// once unlabelled and once as IN) is stored once and counted once.
TEST_F(ExportWindow, AttendanceRunCountsEachPunchStoredOnce)
{
    // This row repeats 5's 08:00 punch, already labelled IN, so the downloaded log holds that
    // punch twice.
    terminaltool::openWorkDatabase(work_)->exec("INSERT INTO tblExport VALUES ('5','1','0','2024/01/05','08:00:00','1')");
    shell_->itemClick(3);
    find<QPushButton>("cmdExportHV")->click();
    EXPECT_EQ(hv_.conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 3);
    EXPECT_EQ(prompt_.last().text.toStdString(),
              "Export successfully\nบันทึกแล้ว 3 รายการ  ไม่ได้บันทึก (ไม่ใช่ทั้งเข้าและออก) 0 รายการ");
}

// The years 2500 and 0001 give days the day keys cannot hold, so HID 9's two punches are left out
// of both exports. The note under the counts gives 2, and the other three punches are stored or
// written.
TEST_F(ExportWindow, DaysTheDayKeysCannotHoldAreLeftOutAndTold)
{
    terminaltool::openWorkDatabase(work_)->exec(
        "INSERT INTO tblExport VALUES ('9','1','0','2500/01/01','08:00:00','1'),('9','1','0','0001/01/01','08:00:00','2')");
    shell_->itemClick(3);
    find<QPushButton>("cmdExportHV")->click();
    EXPECT_EQ(prompt_.last().text.toStdString(),
              "Export successfully\nบันทึกแล้ว 3 รายการ  ไม่ได้บันทึก (ไม่ใช่ทั้งเข้าและออก) 0 รายการ\n" +
                  unkeyableNote(2).toStdString());
    EXPECT_TRUE(prompt_.last().text.contains(engine::keyedDaysMessage()));
    EXPECT_EQ(hv_.conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 3);
    EXPECT_EQ(hv_.conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = '9'").toInt(), 0);

    shell_->itemClick(2);
    const QString out = dir_.filePath("days.txt");
    chooser_.queueAnswer(out);
    find<QPushButton>("cmdExport")->click();
    EXPECT_EQ(prompt_.last().text.toStdString(), "Export successfully\n" + unkeyableNote(2).toStdString());
    EXPECT_EQ(fileLines(out).size(), 3);
}

// The server run asks about the scanner's data before it pulls. Answering No sends the pull for
// controller 3 with sub-code 0, and the window's HV_format writes UID, day and time.
TEST_F(ExportWindow, ServerRunsPullFirst)
{
    openServer(5);
    const QString out = dir_.filePath("server.txt");
    chooser_.queueAnswer(out);
    prompt_.queueAnswer(platform::Button::No);
    find<QRadioButton>("optDataType_1")->setChecked(true);
    find<QPushButton>("cmdZFOSQLExport")->click();
    const QList<platform::PromptRequest> asked = prompt_.requests();
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked[0].title, "จัดการข้อมูลในเครื่องสแกน");
    EXPECT_EQ(asked[0].text, "ลบข้อมูลในเครื่องสแกนหลังนำเข้าข้อมูลแล้ว");
    EXPECT_EQ(prompt_.last().text, "Export successfully");
    // Two frames are the login and the one pull.
    ASSERT_TRUE(server_.waitForFrames(2));
    EXPECT_EQ(server_.frames()[1].value(), 3u);
    EXPECT_EQ(server_.frames()[1].subCode(), 0);
    // The window opened on the first layout, HV_format: UID, Date, Time.
    EXPECT_EQ(fileLines(out), (QStringList{"0017,05/01/2024,07:04", "0017,05/01/2024,17:00"}));

    // A server punch without a user is left out and told under the counts.
    db::Connection::open(catalogue_)->exec("INSERT INTO RALog VALUES (' ', 3, 1, '2024-01-05 12:00:00.000', 0)");
    // The new row's user is a single space, so it is left out and told as one server row without
    // an ID or date.
    openServer(6);
    prompt_.queueAnswer(platform::Button::Yes);
    // Answering Yes sends the second run's pull, the fourth frame, with sub-code 1; only 17's two
    // punches are stored.
    find<QPushButton>("cmdZEDEDItoHV")->click();
    EXPECT_EQ(prompt_.last().text.toStdString(),
              "Export successfully\nบันทึกแล้ว 2 รายการ  ไม่ได้บันทึก (ไม่ใช่ทั้งเข้าและออก) 0 รายการ\n"
              "ข้อมูลจากเซิร์ฟเวอร์ที่ไม่มีรหัสหรือวันที่ 1 รายการ ไม่ได้ส่งออก");
    ASSERT_TRUE(server_.waitForFrames(4));
    EXPECT_EQ(server_.frames()[3].subCode(), 1);
    EXPECT_EQ(hv_.conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = '17'").toInt(), 2);
}

// The ID picker lists the work database's IDs, 5 and 7, and hands back the selected ones in list
// order: selecting 7 before 5 still gives "5,7".
TEST_F(ExportWindow, PickersHandTheirChoiceToTheWindow)
{
    shell_->itemClick(2);
    find<QRadioButton>("OptSearch_1")->setChecked(true);
    EXPECT_TRUE(find<QPushButton>("cmdSearch")->isEnabled());
    find<QPushButton>("cmdSearch")->click();
    IdPicker* picker = host_->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->objectName(), "frmEmployee");
    auto* list = picker->findChild<QListWidget*>("ListEmployee");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "5\t");
    list->item(1)->setSelected(true);
    list->item(0)->setSelected(true);
    picker->cmdOK_Click();
    EXPECT_EQ(find<QLineEdit>("txtEmployee")->text(), "5,7");

    // Nothing chosen: the box keeps what it held; cancel changes nothing.
    find<QPushButton>("cmdSearch")->click();
    // OK with nothing selected leaves the box as it was.
    host_->picker()->cmdOK_Click();
    EXPECT_EQ(find<QLineEdit>("txtEmployee")->text(), "5,7");

    // The terminal picker lists terminals 1 and 2; cancel drops the selection and leaves the
    // terminal box empty.
    find<QRadioButton>("Option4")->setChecked(true);
    find<QPushButton>("XPButton1")->click();
    picker = host_->picker();
    EXPECT_EQ(picker->objectName(), "frmQMID");
    list = picker->findChild<QListWidget*>("ListFID");
    ASSERT_EQ(list->count(), 2);
    list->item(1)->setSelected(true);
    picker->cmdCancel_Click();
    EXPECT_EQ(find<QLineEdit>("txtFID")->text(), "");

    // In a server mode the ID picker lists the catalogue's users with their names.
    openServer(5);
    find<QRadioButton>("OptSearch_1")->setChecked(true);
    find<QPushButton>("cmdSearch")->click();
    list = host_->picker()->findChild<QListWidget*>("ListEmployee");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "17     Somchai");
    EXPECT_EQ(list->item(1)->text(), "18     ");
}

// Rows 0, 6 and 3 of the field list are UID, Space and Date, added in that order, and the sample
// follows the new fields.
TEST_F(ExportWindow, EditorNewLayoutSavedAndUsed)
{
    shell_->itemClick(2);
    find<QPushButton>("cmdNew")->click();
    frmEditExport* ed = host_->editor();
    ASSERT_NE(ed, nullptr);
    auto* all = ed->findChild<QTableWidget*>("MSHFlexGrid1");
    for (int kind : {0, 6, 3}) {  // UID, Space, Date
        all->setCurrentCell(kind, 0);
        ed->cmdAdd_Click();
    }
    EXPECT_EQ(ed->findChild<QLineEdit*>("txtSimpleExport")->text(), "0000001 dd/MM/yyyy");
    auto* grid = ed->findChild<QTableWidget*>("MSHFlexGrid2");
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(ed->findChild<QComboBox*>("cmbDataFormat")->isVisible());

    // The width box takes digits and Backspace only.
    auto* width = ed->findChild<QLineEdit*>("txtFormatData_1");
    width->setFocus();
    // Backspace leaves "1" in the width box; "8" is taken and "x" refused, so the width becomes
    // "18", and the layout follows at once.
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClicks(width, "8x");
    EXPECT_EQ(width->text(), "18");
    EXPECT_EQ(ed->editor().layout().fields[2].width, "18");

    ed->findChild<QLineEdit*>("txtDelimiter")->setText("#");
    ed->findChild<QRadioButton*>("optDelimiter_4")->click();
    EXPECT_EQ(ed->editor().layout().delimiter, "#");
    // Once Custom is chosen, each change to the box becomes the delimiter.
    ed->findChild<QLineEdit*>("txtDelimiter")->setText("|");  // while Custom is chosen, the box is the delimiter
    EXPECT_EQ(ed->editor().layout().delimiter, "|");

    // A blank name is refused; the editor stays.
    ed->cmdSaveExit_Click();
    EXPECT_EQ(prompt_.last().title, "ยังไม่ได้กรอกชื่อไฟล์รูปแบบ");
    EXPECT_EQ(prompt_.last().text, "กรุณากรอกชื่อไฟล์รูปแบบ");
    // The name is trimmed, so " Mine " saves Mine.ini. Saving closes the editor, lists the layout
    // and makes it the window's layout with its "|" delimiter.
    ed->findChild<QLineEdit*>("txtFileName")->setText(" Mine ");
    ed->cmdSaveExit_Click();
    flushDeletes();
    EXPECT_EQ(host_->editor(), nullptr);
    EXPECT_TRUE(QFile::exists(dir_.filePath("ExportFormat/Mine.ini")));
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->currentText(), "Mine");
    EXPECT_EQ(window()->layout().delimiter, "|");

    const QString out = dir_.filePath("mine.txt");
    chooser_.queueAnswer(out);
    find<QPushButton>("cmdExport")->click();
    // The date field has a width of 18, so eight zeros pad the ten-character date.
    EXPECT_EQ(fileLines(out).first(), "000000000005| |0000000005/01/2024");

    // The same name again from New: asked first; No writes nothing and lists it once.
    find<QPushButton>("cmdNew")->click();
    ed = host_->editor();
    ed->findChild<QTableWidget*>("MSHFlexGrid1")->setCurrentCell(0, 0);
    ed->cmdAdd_Click();
    ed->findChild<QLineEdit*>("txtFileName")->setText("Mine");
    // The new layout has the name of an existing one. No keeps the editor open and writes nothing;
    // Yes replaces the file, and "Mine" stays listed once, last.
    prompt_.queueAnswer(platform::Button::No);
    ed->cmdSaveExit_Click();
    EXPECT_TRUE(prompt_.last().text.contains("Replace")) << prompt_.last().text.toStdString();
    EXPECT_NE(host_->editor(), nullptr);
    prompt_.queueAnswer(platform::Button::Yes);
    ed->cmdSaveExit_Click();
    EXPECT_EQ(find<QComboBox>("cmbFileFormat")->findText("Mine"), find<QComboBox>("cmbFileFormat")->count() - 1);
    int listed = 0;
    for (int i = 0; i < find<QComboBox>("cmbFileFormat")->count(); ++i)
        listed += find<QComboBox>("cmbFileFormat")->itemText(i) == "Mine";
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(window()->layout().fields.size(), 1u);
}

// The editor shows a delimiter the layout file cannot hold in its sample, but refuses to
// save it, naming the character; nothing is written and the editor stays open.
TEST_F(ExportWindow, EditorRefusesTextsTheCodePageCannotHold)
{
    // é is outside code page 874. The sample shows it, but the save is refused with a critical
    // prompt and no file is written.
    shell_->itemClick(2);
    find<QPushButton>("cmdNew")->click();
    frmEditExport* ed = host_->editor();
    ASSERT_NE(ed, nullptr);
    ed->findChild<QTableWidget*>("MSHFlexGrid1")->setCurrentCell(0, 0);
    ed->cmdAdd_Click();
    ed->findChild<QTableWidget*>("MSHFlexGrid1")->setCurrentCell(0, 0);
    ed->cmdAdd_Click();
    ed->findChild<QLineEdit*>("txtDelimiter")->setText(QString::fromUtf8("é"));
    ed->findChild<QRadioButton*>("optDelimiter_4")->click();
    EXPECT_EQ(ed->findChild<QLineEdit*>("txtSimpleExport")->text(), QString::fromUtf8("0000001é0000001"));
    ed->findChild<QLineEdit*>("txtFileName")->setText("Accent");
    ed->cmdSaveExit_Click();
    EXPECT_TRUE(prompt_.last().text.startsWith(
        QString::fromUtf8("The character \"é\" (U+00E9) of the delimiter (ตัวคั้นฟิลด์) cannot be written")))
        << prompt_.last().text.toStdString();
    EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
    EXPECT_FALSE(QFile::exists(dir_.filePath("ExportFormat/Accent.ini")));
    flushDeletes();
    // The editor is still the same object after pending deletes run, so the refusal did not close
    // it.
    EXPECT_EQ(host_->editor(), ed);

    // Mended, it is saved.
    ed->findChild<QLineEdit*>("txtDelimiter")->setText(QString::fromUtf8("ฯ"));
    ed->findChild<QRadioButton*>("optDelimiter_4")->click();
    ed->cmdSaveExit_Click();
    flushDeletes();
    EXPECT_EQ(host_->editor(), nullptr);
    ExportLayout back;
    ASSERT_EQ(readLayout(back, dir_.filePath("ExportFormat/Accent.ini")), std::nullopt);
    EXPECT_EQ(back.delimiter, QString::fromUtf8("ฯ"));
}

// While "Custom.." is chosen, the box beside it is the delimiter as it is typed: the
// sample follows it, the code-page check sees it and the save writes it. With another
// option chosen, typing in the box changes nothing.
TEST_F(ExportWindow, EditorCustomBoxIsTheDelimiterAsTyped)
{
    shell_->itemClick(2);
    find<QPushButton>("cmdNew")->click();
    frmEditExport* ed = host_->editor();
    ASSERT_NE(ed, nullptr);
    for (int i = 0; i < 2; ++i) {
        ed->findChild<QTableWidget*>("MSHFlexGrid1")->setCurrentCell(0, 0);  // UID
        ed->cmdAdd_Click();
    }
    auto* box = ed->findChild<QLineEdit*>("txtDelimiter");
    auto* sample = ed->findChild<QLineEdit*>("txtSimpleExport");
    // The box is cleared by selecting all and pressing Delete. Each character is then sent as a
    // key event carrying its text, so letters outside ASCII arrive as typed.
    auto retype = [box](const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        for (const QChar c : text)  // as typed, letters outside ASCII included
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    ed->findChild<QRadioButton*>("optDelimiter_4")->click();
    EXPECT_EQ(sample->text(), "0000001@@0000001");

    // A character code page 874 cannot hold, typed after choosing Custom, is refused.
    retype(QString::fromUtf8("é"));
    EXPECT_EQ(sample->text(), QString::fromUtf8("0000001é0000001"));
    ed->findChild<QLineEdit*>("txtFileName")->setText("Piped");
    ed->cmdSaveExit_Click();
    EXPECT_TRUE(prompt_.last().text.startsWith(
        QString::fromUtf8("The character \"é\" (U+00E9) of the delimiter (ตัวคั้นฟิลด์)")))
        << prompt_.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(dir_.filePath("ExportFormat/Piped.ini")));

    // Another option chosen: the box is not read.
    ed->findChild<QRadioButton*>("optDelimiter_1")->click();
    retype("#");
    EXPECT_EQ(sample->text(), "0000001,0000001");
    EXPECT_EQ(ed->editor().layout().delimiter, ",");

    // Custom again takes the box; typing there afterwards is what is saved.
    ed->findChild<QRadioButton*>("optDelimiter_4")->click();
    // Choosing Custom again takes what the box holds at that moment, "#".
    EXPECT_EQ(sample->text(), "0000001#0000001");
    retype("|");
    EXPECT_EQ(sample->text(), "0000001|0000001");
    ed->cmdSaveExit_Click();
    flushDeletes();
    EXPECT_EQ(host_->editor(), nullptr);
    QFile f(dir_.filePath("ExportFormat/Piped.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file holds the delimiter typed last, and the window takes it too.
    EXPECT_TRUE(f.readAll().contains("\r\nDelimiter=|\r\n"));
    EXPECT_EQ(window()->layout().delimiter, "|");
}

// A layout opened with Edit and saved keeps its IN and OUT texts: without an "Event"
// field those its rows carry; with one, that row's texts, also when later rows carry none.
TEST_F(ExportWindow, EditorKeepsTheInAndOutTextsOfALayout)
{
    // NoEvent has no Event field, so its IN and OUT texts are carried by its rows.
    const QString folder = dir_.filePath("ExportFormat");
    ExportLayout l;
    l.fields = {{"UID", "4", 1, "0"}, {"Time", "5", 0, " "}};
    l.inCode = "1";
    l.outCode = "2";
    ASSERT_TRUE(writeLayout(l, 0, 0, true, layoutFile(folder, "NoEvent")));
    // EventFirst is written by hand: row 1 is Event with IN 1 and OUT 2, and row 2, a UID, carries
    // no IN or OUT.
    QFile f(layoutFile(folder, "EventFirst"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[QIVDataView]\r\nRows=2\r\nDelimiter=,\r\n"
            "[QIVData\\ROW\\1]\r\nTextMatrix=Event\r\nFixedWidth=4\r\nAlignmentData=0\r\nspData=\r\n"
            "FormatDateType=0\r\nFormatTimeType=0\r\nIN=1\r\nOUT=2\r\nINOnly=0\r\nOUTOnly=0\r\n"
            "[QIVData\\ROW\\2]\r\nTextMatrix=UID\r\nFixedWidth=4\r\nAlignmentData=1\r\nspData=0\r\n"
            "FormatDateType=0\r\nFormatTimeType=0\r\n");
    f.close();
    shell_->itemClick(2);
    for (const char* name : {"NoEvent", "EventFirst"}) {
        SCOPED_TRACE(name);
        const QString file = layoutFile(folder, name);
        auto* list = find<QComboBox>("cmbFileFormat");
        list->setCurrentIndex(list->findText(name));
        window()->cmbFileFormat_Click();
        ASSERT_EQ(window()->chosenLayoutName(), name);
        find<QPushButton>("cmdEdit")->click();
        frmEditExport* ed = host_->editor();
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->editor().layout().inCode.toStdString(), "1");
        EXPECT_EQ(ed->editor().layout().outCode.toStdString(), "2");
        // The first row's width is changed to 6, so the layout is saved again with a real edit.
        ed->findChild<QTableWidget*>("MSHFlexGrid2")->setCurrentCell(0, 0);
        auto* width = ed->findChild<QLineEdit*>("txtFormatData_1");
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Backspace);
        QTest::keyClicks(width, "6");
        ed->cmdSaveExit_Click();
        flushDeletes();
        EXPECT_EQ(host_->editor(), nullptr);
        // The save raises no prompt at all, and both rows of each file then carry IN 1 and OUT 2.
        EXPECT_TRUE(prompt_.requests().isEmpty()) << prompt_.last().text.toStdString();
        for (const char* row : {"QIVData\\ROW\\1", "QIVData\\ROW\\2"}) {
            EXPECT_EQ(terminaltool::ReadIniString(row, "IN", file).toStdString(), "1") << row;
            EXPECT_EQ(terminaltool::ReadIniString(row, "OUT", file).toStdString(), "2") << row;
        }
        EXPECT_EQ(terminaltool::ReadIniString("QIVData\\ROW\\1", "FixedWidth", file).toStdString(), "6");
    }
}

// The code-page check comes before the question whether to replace a layout of that
// name: a text that cannot be saved is told first, and nothing is asked.
TEST_F(ExportWindow, EditorRefusesTheCodePageBeforeAskingToReplace)
{
    // Payroll already exists, so saving the new layout under that name would raise the replace
    // question.
    shell_->itemClick(2);
    QFile f(dir_.filePath("ExportFormat/Payroll.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    find<QPushButton>("cmdNew")->click();
    frmEditExport* ed = host_->editor();
    ASSERT_NE(ed, nullptr);
    ed->findChild<QTableWidget*>("MSHFlexGrid1")->setCurrentCell(0, 0);
    ed->cmdAdd_Click();
    ed->findChild<QLineEdit*>("txtDelimiter")->setText(QString::fromUtf8("é"));
    ed->findChild<QRadioButton*>("optDelimiter_4")->click();
    ed->findChild<QLineEdit*>("txtFileName")->setText("Payroll");
    // Any unqueued question is answered Yes, so a replace question would overwrite Payroll if it
    // came first.
    prompt_.setEmptyQueueAnswer(platform::Button::Yes);  // a replace question would be answered Yes
    ed->cmdSaveExit_Click();
    // Only one prompt is raised: the code-page refusal with an OK button alone, and Payroll's
    // bytes stay the same.
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_TRUE(prompt_.last().text.startsWith(QString::fromUtf8("The character \"é\"")))
        << prompt_.last().text.toStdString();
    EXPECT_EQ(prompt_.last().buttons, platform::Buttons(platform::Button::Ok));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Edit opens Payroll with its name and the comma option. A field is deleted and the
// empty-delimiter option chosen before Cancel.
TEST_F(ExportWindow, EditorCancelLeavesTheExportAsItWas)
{
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, "Payroll",
                                dir_.filePath("DefFMT.txt"));
    shell_->itemClick(2);
    const ExportLayout before = window()->layout();
    QFile f(dir_.filePath("ExportFormat/Payroll.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray fileBefore = f.readAll();
    f.close();
    find<QPushButton>("cmdEdit")->click();
    frmEditExport* ed = host_->editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->findChild<QLineEdit*>("txtFileName")->text(), "Payroll");
    EXPECT_TRUE(ed->findChild<QRadioButton*>("optDelimiter_1")->isChecked());
    auto* grid = ed->findChild<QTableWidget*>("MSHFlexGrid2");
    grid->setCurrentCell(1, 0);
    ed->cmdDelete_Click();
    ed->findChild<QRadioButton*>("optDelimiter_5")->click();
    EXPECT_EQ(ed->editor().layout().delimiter, "");
    ed->cmdCancel_Click();
    flushDeletes();
    // After Cancel the window keeps its fields and comma, and the file on disk is unchanged.
    EXPECT_EQ(window()->layout().fields, before.fields);
    EXPECT_EQ(window()->layout().delimiter, ",");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fileBefore);
}
