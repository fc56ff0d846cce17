// The terminal tool's shell, terminal connection window and server connection window,
// offscreen, on the simulated terminal and the catalogue fixture.

#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedTerminal.h"
#include "terminaltool/LogConversion.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/SimulatedLog.h"
#include "terminaltool/ToolHelpers.h"
#include "terminaltool/ToolWindows.h"
#include "tests/terminaltool/ToolFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace att;
using namespace att::terminaltool;
using platform::Button;
using platform::Icon;

namespace {

// Records each ExportHost call as text in a list owned by the fixture, which outlives every shell
// that holds this host.
class RecordingHost : public ExportHost {
public:
    explicit RecordingHost(QStringList& calls) : calls_(calls) {}
    // The mode is written as its integer, so the tests look for "show 0" to "show 3".
    void showExport(ExportMode mode) override { calls_ << QStringLiteral("show %1").arg(int(mode)); }
    void showExportAsIs() override { calls_ << "show as is"; }
    void closeExport() override { calls_ << "close export"; }
    void closeEditor() override { calls_ << "close editor"; }

private:
    QStringList& calls_;
};

class ToolWindows : public ::testing::Test {
protected:
    // The work database and the catalogue exist before the shell is made.
    void SetUp() override
    {
        test::makeWorkDatabase(dir_.path());
        catalogue_ = test::makeZofCatalogue(dir_.path());
        makeShell();
    }
    // The old shell is destroyed before the new one is made on the same folder. Without a host,
    // the shell has no export windows.
    void makeShell(bool withHost = true)
    {
        shell_.reset();
        shell_ = std::make_unique<MDIForm1>(ToolFolder(dir_.path()));
        if (withHost)
            shell_->setExportHost(std::make_unique<RecordingHost>(hostCalls_));
        // hvAvailable_ is read at each open, so a test can change it after the shell exists.
        shell_->connections().setHvOpener([this] {
            if (!hvAvailable_)
                throw db::DbError("no attendance database");
            return db::Connection::open(catalogue_);
        });
        // The login is accepted only for one password. Any other password throws a DbError whose
        // text the server window shows.
        shell_->connections().setZofOpener([this](const ServerLogin& login) {
            if (login.password != "Zof#2009")
                throw db::DbError("Login failed for user '" + login.user + "'.");
            return db::Connection::open(catalogue_);
        });
        shell_->show();
    }
    // The second step runs the pending deleteLater deletions, so the QPointer checks that follow
    // see the closed windows as gone.
    static void flushDeletes()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The tool's settings file in the tool folder.
    QString settings() const { return dir_.filePath("DefFMT.txt"); }

    template <typename T>
    T* find(QWidget* in, const char* name)
    {
        // A missing child is reported by its name.
        auto* w = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    frmconnect* openConnect()
    {
        shell_->itemClick(1);
        return shell_->connectWindow();
    }
    // Opens the connection window and connects to the simulated terminal.
    frmconnect* connected()
    {
        frmconnect* w = openConnect();
        find<QLineEdit>(w, "txtIP")->setText("10.0.0.7");
        find<QLineEdit>(w, "txtPort")->setText("5001");
        w->btnconnect_Click();
        // A nonzero handle means the connection succeeded.
        EXPECT_NE(w->hTerminal(), 0u);
        return w;
    }
    QString lblMsg(frmconnect* w) { return find<QLabel>(w, "lblMsg")->text(); }
    // The operations frame is visible only while a terminal is connected.
    bool operations(frmconnect* w) { return find<QGroupBox>(w, "XPFrame2")->isVisible(); }

    // Members are destroyed in reverse order: shell_ goes first, while the terminal and prompt
    // scopes it uses are still installed, and dir_ goes last.
    QTemporaryDir dir_;
    QString catalogue_;
    QStringList hostCalls_;
    bool hvAvailable_ = true;
    platform::ScriptedPrompt prompt_;
    // Initialized from prompt_, so prompt_ must be declared before it; the same holds for
    // terminal_ and its scope.
    platform::PromptScope promptScope_{prompt_};
    platform::SimulatedTerminal terminal_;
    platform::TerminalApiScope terminalScope_{terminal_};
    std::unique_ptr<MDIForm1> shell_;
};

}  // namespace

TEST_F(ToolWindows, ItemOneOpensTheConnectionWindowOnTheWorkDatabase)
{
    // Opening the window opens the local database and asks the host to close the export window. No
    // prompt is shown.
    frmconnect* w = openConnect();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(find<QPushButton>(w, "btnconnect")->isVisible());
    EXPECT_FALSE(find<QPushButton>(w, "btnconnecten")->isVisible());
    EXPECT_FALSE(operations(w));
    EXPECT_EQ(find<QLineEdit>(w, "txtPort")->text(), "5001");
    EXPECT_EQ(find<QLineEdit>(w, "txtIP")->text(), "");
    EXPECT_NE(shell_->connections().cnLocal(), nullptr);
    EXPECT_EQ(hostCalls_, QStringList{"close export"});
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

TEST_F(ToolWindows, MissingWorkDatabaseIsNamedAndNoWindowOpens)
{
    // Without the work database, item 1 shows one critical prompt naming the path and opens no
    // window. Item 5 opens nothing either.
    QFile::remove(dir_.filePath("dataexport.db"));
    shell_->itemClick(1);
    EXPECT_EQ(shell_->connectWindow(), nullptr);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_TRUE(prompt_.last().text.contains(dir_.filePath("dataexport.db"))) << prompt_.last().text.toStdString();
    EXPECT_EQ(prompt_.last().icon, Icon::Critical);
    shell_->itemClick(5);
    EXPECT_EQ(shell_->serverWindow(), nullptr);
}

TEST_F(ToolWindows, ItemFourNeedsNoDatabase)
{
    // Item 4 runs the factory without opening the local database.
    QFile::remove(dir_.filePath("dataexport.db"));
    QPointer<QWidget> made;
    shell_->setEnrolmentFactory([&made](MDIForm1&) {
        made = new QWidget;
        made->setObjectName("frmEnroll");
        return made.data();
    });
    shell_->itemClick(4);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isVisible());
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_EQ(shell_->connections().cnLocal(), nullptr);
}

TEST_F(ToolWindows, AttendanceDatabaseItems)
{
    // Items 3 and 6 both need the attendance database. When it cannot be opened, each shows the
    // same critical prompt and nothing opens.
    hvAvailable_ = false;
    for (int item : {3, 6}) {
        prompt_.clear();
        shell_->itemClick(item);
        ASSERT_EQ(prompt_.requests().size(), 1) << item;
        EXPECT_EQ(prompt_.last().text, "Can not connect database HV");
        EXPECT_EQ(prompt_.last().title, "Not connect");
        EXPECT_EQ(prompt_.last().icon, Icon::Critical);
    }
    EXPECT_EQ(shell_->serverWindow(), nullptr);
    EXPECT_FALSE(hostCalls_.contains("show 1"));

    hvAvailable_ = true;
    shell_->itemClick(3);
    EXPECT_EQ(hostCalls_.last(), "show 1");
    shell_->itemClick(6);
    ASSERT_NE(shell_->serverWindow(), nullptr);
    // BlFrm is false when the window is opened through item 6 and true when it is opened through
    // item 5.
    EXPECT_FALSE(shell_->serverWindow()->BlFrm);
    shell_->itemClick(5);
    EXPECT_TRUE(shell_->serverWindow()->BlFrm);
}

TEST_F(ToolWindows, ItemTwoClosesTheConnectionWindow)
{
    QPointer<frmconnect> w = connected();
    // Item 2 closes the connection window, ends its terminal connection and shows export mode 0.
    shell_->itemClick(2);
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(terminal_.openConnections(), 0);  // closing the window ended the connection
    EXPECT_EQ(hostCalls_.last(), "show 0");
}

TEST_F(ToolWindows, ExportItemsAreOffWithoutExportWindows)
{
    // Without a host, items 2, 3, 5 and 6 are disabled, and clicking them opens nothing and shows
    // no prompt. Items 0 and 7 show no prompt either.
    makeShell(false);
    for (int item : {2, 3, 5, 6}) {
        EXPECT_FALSE(find<QToolButton>(shell_.get(), qPrintable(QString("sideBarItem%1").arg(item)))->isEnabled());
        shell_->itemClick(item);
    }
    EXPECT_EQ(shell_->serverWindow(), nullptr);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    shell_->itemClick(0);
    shell_->itemClick(7);
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

// Each bad input shows one prompt and keeps the panel closed. The terminal is never called and the
// settings file is never written. A port that is not a number gets the critical "connect" prompt;
// the other cases get a question prompt.
TEST_F(ToolWindows, ConnectChecksComeBeforeAnyTerminalCall)
{
    struct Case {
        const char* ip;
        const char* port;
        const char* text;
        const char* title;
        Icon icon;
    } cases[] = {
        {"   ", "5001", "IP address is required!", "Drubex", Icon::Question},
        {"10.0.0.7", "abc", "Type mismatch", "connect", Icon::Critical},
        {"10.0.0.7", "0", "Port number is invalid! Range:1-65535", "Drubex", Icon::Question},
        {"10.0.0.7", "65536", "Port number is invalid! Range:1-65535", "Drubex", Icon::Question},
        {"เครื่อง1", "5001", "The IP address may hold only ASCII letters, digits and signs!", "Drubex", Icon::Question},
    };
    frmconnect* w = openConnect();
    for (const auto& c : cases) {
        prompt_.clear();
        find<QLineEdit>(w, "txtIP")->setText(QString::fromUtf8(c.ip));
        find<QLineEdit>(w, "txtPort")->setText(c.port);
        QTest::mouseClick(find<QPushButton>(w, "btnconnect"), Qt::LeftButton);
        ASSERT_EQ(prompt_.requests().size(), 1) << c.ip << " " << c.port;
        EXPECT_EQ(prompt_.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(prompt_.last().title, c.title);
        EXPECT_EQ(prompt_.last().icon, c.icon);
        EXPECT_FALSE(operations(w));
    }
    EXPECT_TRUE(terminal_.calls().isEmpty());
    EXPECT_FALSE(QFile::exists(settings()));
}

TEST_F(ToolWindows, FailedConnectKeepsThePanel)
{
    // Only the first Initialize fails, with a socket error.
    terminal_.failNext("Qm44Initialize", platform::qm44::kSocketError);
    frmconnect* w = openConnect();
    find<QLineEdit>(w, "txtIP")->setText("10.0.0.7");
    w->btnconnect_Click();
    EXPECT_EQ(prompt_.last().text, "Failed to connect to QM44!");
    EXPECT_EQ(prompt_.last().icon, Icon::Critical);
    EXPECT_EQ(w->hTerminal(), 0u);
    EXPECT_FALSE(operations(w));
    EXPECT_FALSE(QFile::exists(settings()));
}

TEST_F(ToolWindows, ConnectStoresTheTypedValues)
{
    frmconnect* w = openConnect();
    find<QLineEdit>(w, "txtIP")->setText(" 10.0.0.7 ");
    // The terminal is called with the rounded port 5002, but the settings keep the typed text
    // "5002.5".
    find<QLineEdit>(w, "txtPort")->setText("5002.5");
    w->btnconnect_Click();
    EXPECT_TRUE(operations(w));
    EXPECT_FALSE(find<QGroupBox>(w, "XPFrame1")->isVisible());
    EXPECT_EQ(terminal_.calls(), QStringList{"Qm44Initialize 10.0.0.7 5002"});
    EXPECT_EQ(ReadIniString(kSection, key::IP, settings()), "10.0.0.7");  // the reader trims
    EXPECT_EQ(ReadIniString(kSection, key::Port, settings()), "5002.5");
}

TEST_F(ToolWindows, DownloadConvertsAndReturnsToTheConnectionPanel)
{
    // A longer file of an earlier download is replaced whole.
    ASSERT_FALSE(writeLogFile(dir_.filePath("QM44_log.bin"), QByteArray(160, '\x01')));
    terminal_.setLog(test::hexBytes(test::kRecordA) + test::hexBytes(test::kRecordB));
    frmconnect* w = connected();
    w->btnGetlog_Click();
    QFile log(dir_.filePath("QM44_log.bin"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The earlier 160-byte file is replaced whole: 2 records × 16 bytes + 1 zero byte = 33.
    EXPECT_EQ(log.size(), 33);
    EXPECT_EQ(prompt_.last().text, "ดึงข้อมูลเรียบร้อย");
    EXPECT_EQ(prompt_.last().icon, Icon::Information);
    // Rows are listed in HID order, so the 9-digit ID comes first.
    EXPECT_EQ(test::exportRows(*shell_->connections().cnLocal()),
              (QStringList{"123456789 2 5 2009/03/07 08:05:09 1", "999999999999 1 0 2009/03/07 23:00:00 2"}));
    // After a successful download the connection is ended and the connect panel is back.
    EXPECT_EQ(w->hTerminal(), 0u);
    EXPECT_FALSE(operations(w));
    EXPECT_TRUE(find<QPushButton>(w, "btnconnect")->isEnabled());
    EXPECT_TRUE(hostCalls_.contains("close editor"));
    EXPECT_TRUE(terminal_.staleCalls().isEmpty());
    EXPECT_EQ(terminal_.openConnections(), 0);
    flushDeletes();
    // The progress window is gone once the deferred deletions have run.
    for (QMdiSubWindow* sub : shell_->area()->subWindowList())
        EXPECT_NE(sub->widget()->objectName(), "frmSplash");

    // Downloading the same log again leaves one row per punch.
    w = connected();
    // Converting the same log again still leaves 2 rows.
    w->btnGetlog_Click();
    EXPECT_EQ(test::exportRows(*shell_->connections().cnLocal()).size(), 2);
}

TEST_F(ToolWindows, DownloadTellsWhatWasNotConverted)
{
    // One good record, one record dated 31 April, and 3 bytes that make no record. One row is
    // kept, and the message reports both problems with a warning icon.
    terminal_.setLog(test::hexBytes(test::kRecordA) + test::hexBytes(test::kRecordBad) + QByteArray(3, '\x05'));
    frmconnect* w = connected();
    w->btnGetlog_Click();
    EXPECT_TRUE(prompt_.last().text.startsWith("ดึงข้อมูลเรียบร้อย\n"));
    EXPECT_TRUE(prompt_.last().text.contains("1 record(s) with an impossible date or time")) << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.last().text.contains("3 byte(s)"));
    EXPECT_EQ(prompt_.last().icon, Icon::Warning);
    EXPECT_EQ(test::exportRows(*shell_->connections().cnLocal()).size(), 1);
}

// A log of which nothing can be converted is no finished download: no success message,
// and the terminal stays connected for another try.
TEST_F(ToolWindows, DownloadOfNothingConvertibleIsAFailure)
{
    QByteArray farYear = test::hexBytes(test::kRecordA);
    // The two bytes the "year 65535" case in LogTest sets, so this record is refused as well.
    farYear[8] = char(0xFF);
    farYear[9] = char(0xFF);
    terminal_.setLog(test::hexBytes(test::kRecordBad) + farYear);
    frmconnect* w = connected();
    w->btnGetlog_Click();
    EXPECT_FALSE(prompt_.last().text.contains("ดึงข้อมูลเรียบร้อย")) << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.last().text.contains("no punch that can be converted")) << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.last().text.contains("2 record(s) with an impossible date or time"));
    EXPECT_EQ(prompt_.last().icon, Icon::Critical);
    EXPECT_TRUE(test::exportRows(*shell_->connections().cnLocal()).isEmpty());
    // The download counts as failed: the terminal stays connected, and XPButton1 ends the
    // connection at the close of the test.
    EXPECT_TRUE(operations(w));
    EXPECT_NE(w->hTerminal(), 0u);
    EXPECT_FALSE(hostCalls_.contains("close editor"));
    w->XPButton1_Click();
}

TEST_F(ToolWindows, DownloadAnswersWithoutAFile)
{
    struct Case {
        const char* what;
        std::function<void()> script;
        QString message;
    } cases[] = {
        {"empty log", [] {}, "User log is empty."},
        {"log size fails", [this] { terminal_.failNext("Qm44GetLogSize", 74); }, "Receive data time out!"},
        {"log data fails",
         [this] {
             terminal_.setLog(test::hexBytes(test::kRecordA));
             terminal_.failNext("Qm44GetLogData", 73);
         },
         "CRC error!"},
        {"log too large", [this] { terminal_.setLog(QByteArray(kMaxLogBytes + 16, '\0')); },
         "The log of 67108880 bytes is larger than the 67108864 bytes the tool takes."},
    };
    for (const auto& c : cases) {
        // The log is emptied before each script, so "empty log" and "log size fails" start from no
        // data.
        terminal_.setLog({});
        c.script();
        frmconnect* w = connected();
        w->btnGetlog_Click();
        EXPECT_EQ(lblMsg(w), c.message) << c.what;
        EXPECT_FALSE(QFile::exists(dir_.filePath("QM44_log.bin"))) << c.what;
        EXPECT_TRUE(operations(w)) << c.what;  // still connected
        EXPECT_NE(w->hTerminal(), 0u) << c.what;
        // Disconnects, so the next case connects anew.
        w->XPButton1_Click();
    }
}

// The simulated terminal made from a log file in the form the download writes (records
// and one byte 0 that ends the file): a download of it converts every record without a
// word about left-over bytes, while a real partial record is still told. (The samples
// that stand in for no file are tested with the logic.)
TEST_F(ToolWindows, SimulatedTerminalOfALogFile)
{
    const QByteArray records = test::hexBytes(test::kRecordA) + test::hexBytes(test::kRecordB);
    const QString file = QDir(dir_.path()).filePath("simulated.bin");
    struct Case {
        const char* what;
        QByteArray log;
        QString message;
        Icon icon;
    } cases[] = {
        {"whole records", records, "ดึงข้อมูลเรียบร้อย", Icon::Information},
        {"a partial record", records + QByteArray(5, '\x05'),
         "ดึงข้อมูลเรียบร้อย\nThe last 5 byte(s) of the log are no whole record and were not converted.",
         Icon::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(writeLogFile(file, c.log));
        // A terminal built from the file replaces the fixture's simulator while this scope lasts.
        const auto terminal = simulatedTerminal(file, QDate(2024, 1, 5));
        platform::TerminalApiScope scope(*terminal);
        prompt_.clear();
        frmconnect* w = connected();
        w->btnGetlog_Click();
        EXPECT_EQ(prompt_.last().text.toStdString(), c.message.toStdString());
        EXPECT_EQ(prompt_.last().icon, c.icon);
        EXPECT_EQ(test::exportRows(*shell_->connections().cnLocal()).size(), 2);
        closeChild(w);  // lets go of this terminal while it is there
        flushDeletes();
        EXPECT_EQ(shell_->connectWindow(), nullptr);
    }
}

TEST_F(ToolWindows, LogFileWriteFailureIsToldAndNothingConverted)
{
    // A directory at the log's path makes the write fail. The message names the file, and no row
    // is converted.
    QDir().mkdir(dir_.filePath("QM44_log.bin"));
    terminal_.setLog(test::hexBytes(test::kRecordA));
    frmconnect* w = connected();
    w->btnGetlog_Click();
    EXPECT_TRUE(prompt_.last().text.contains("QM44_log.bin")) << prompt_.last().text.toStdString();
    EXPECT_EQ(prompt_.last().icon, Icon::Critical);
    EXPECT_TRUE(test::exportRows(*shell_->connections().cnLocal()).isEmpty());
}

TEST_F(ToolWindows, KeyExchangeAfterCode49)
{
    terminal_.setKeyRequired(true);
    terminal_.setLog(test::hexBytes(test::kRecordA));
    frmconnect* w = connected();
    auto* key = find<QPushButton>(w, "XPButton2");
    // The key button stays disabled until a download answers code 49. It stays enabled after a
    // failed exchange and is disabled again after a successful one.
    EXPECT_FALSE(key->isEnabled());
    w->btnGetlog_Click();
    EXPECT_EQ(lblMsg(w), "Encryption Key is not set!");
    EXPECT_TRUE(key->isEnabled());
    terminal_.failNext("Qm44ExchangeKey", 88);
    w->XPButton2_Click();
    EXPECT_EQ(lblMsg(w), "Hardware error!");
    EXPECT_TRUE(key->isEnabled());
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(lblMsg(w), "Exchange Key successfully!");
    EXPECT_FALSE(key->isEnabled());
    w->btnGetlog_Click();
    EXPECT_EQ(prompt_.last().text, "ดึงข้อมูลเรียบร้อย");
}

TEST_F(ToolWindows, EraseAsksFirst)
{
    terminal_.setLog(test::hexBytes(test::kRecordA));
    frmconnect* w = connected();
    // Answering No makes no erase call and leaves the other operations enabled.
    prompt_.queueAnswer(Button::No);
    w->btnEraseLog_Click();
    EXPECT_EQ(prompt_.last().text, "You do want delete log?");
    EXPECT_EQ(prompt_.last().title, "Delete");
    EXPECT_EQ(prompt_.last().buttons, Button::Yes | Button::No);
    EXPECT_EQ(prompt_.last().icon, Icon::Information);
    EXPECT_FALSE(terminal_.calls().join(",").contains("Qm44EraseLogData"));
    EXPECT_TRUE(find<QPushButton>(w, "btnGetlog")->isEnabled());
    EXPECT_TRUE(find<QAction>(w, "mnuexport")->isEnabled());

    prompt_.queueAnswer(Button::Yes);
    // A failed erase shows its error text and leaves the log in place; the next Yes erases it.
    terminal_.failNext("Qm44EraseLogData", 90);
    w->btnEraseLog_Click();
    EXPECT_EQ(lblMsg(w), "Bad flash!");
    EXPECT_FALSE(terminal_.log().isEmpty());
    prompt_.queueAnswer(Button::Yes);
    w->btnEraseLog_Click();
    EXPECT_EQ(lblMsg(w), "Log data is deleted!");
    EXPECT_TRUE(terminal_.log().isEmpty());
}

TEST_F(ToolWindows, DisconnectAndCloseEndTheConnection)
{
    frmconnect* w = connected();
    // Disconnecting returns to the connect frame and ends the connection.
    QTest::mouseClick(find<QPushButton>(w, "XPButton1"), Qt::LeftButton);
    EXPECT_FALSE(operations(w));
    EXPECT_TRUE(find<QGroupBox>(w, "XPFrame1")->isVisible());
    EXPECT_EQ(w->hTerminal(), 0u);
    EXPECT_EQ(terminal_.openConnections(), 0);

    QPointer<frmconnect> again = connected();
    // The export menu closes the connection window, shows the export as it is, and ends the
    // connection without a stale call.
    again->mnuexport_Click();
    flushDeletes();
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(hostCalls_.last(), "show as is");
    EXPECT_EQ(terminal_.openConnections(), 0);
    EXPECT_TRUE(terminal_.staleCalls().isEmpty());
}

TEST_F(ToolWindows, ServerWindowFirstRun)
{
    shell_->itemClick(5);
    frmconnectsql* w = shell_->serverWindow();
    ASSERT_NE(w, nullptr);
    for (const char* name : {"dxtxtIP", "dxtxtport", "dxtxtUser", "dxtxtpass"})
        EXPECT_EQ(find<QLineEdit>(w, name)->text(), "") << name;
    // On a first run the four fields are empty and the password is masked. Connecting without an
    // address and a port asks for them and opens no connection.
    EXPECT_EQ(find<QLineEdit>(w, "dxtxtpass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>(w, "dxtxtZofPass")->text(), "drapsil");  // the delivered default
    w->btnconnect_Click();
    EXPECT_EQ(prompt_.last().text, "Please fill in the server address and port.");
    EXPECT_EQ(shell_->connections().cnZOF(), nullptr);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ToolWindows, ServerConnectStoresTheFourValues)
{
    shell_->itemClick(5);
    QPointer<frmconnectsql> w = shell_->serverWindow();
    find<QLineEdit>(w, "dxtxtIP")->setText("10.0.0.9");
    find<QLineEdit>(w, "dxtxtport")->setText("1433");
    find<QLineEdit>(w, "dxtxtUser")->setText("sa");
    find<QLineEdit>(w, "dxtxtpass")->setText("Zof#2009");
    find<QLineEdit>(w, "dxtxtZofPass")->setText("kel-login");
    QTest::mouseClick(find<QPushButton>(w, "btnconnect"), Qt::LeftButton);
    ASSERT_NE(shell_->connections().cnZOF(), nullptr);
    // A successful connect shows export mode 2, closes the editor and closes this window.
    EXPECT_EQ(hostCalls_.mid(hostCalls_.size() - 2), (QStringList{"show 2", "close editor"}));
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(ReadIniValue(kSection, key::IPSQL, "", settings()), "10.0.0.9");
    EXPECT_EQ(ReadIniValue(kSection, key::PORTSQL, "", settings()), "1433");
    EXPECT_EQ(ReadIniValue(kSection, key::USERSQL, "", settings()), "sa");
    QFile file(settings());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Neither password appears in the settings file as typed, but zofPassword reads the stored one
    // back.
    EXPECT_FALSE(text.contains("Zof#2009"));
    EXPECT_FALSE(text.contains("kel-login"));
    EXPECT_EQ(zofPassword(settings()), "kel-login");

    // Reopened through item 6, the window is filled from the stored values, and connecting shows
    // export mode 3.
    shell_->itemClick(6);
    w = shell_->serverWindow();
    EXPECT_EQ(find<QLineEdit>(w, "dxtxtIP")->text(), "10.0.0.9");
    EXPECT_EQ(find<QLineEdit>(w, "dxtxtpass")->text(), "Zof#2009");
    w->btnconnect_Click();
    EXPECT_EQ(hostCalls_.mid(hostCalls_.size() - 2), (QStringList{"show 3", "close editor"}));
}

TEST_F(ToolWindows, RefusedServerLoginKeepsTheOpenConnection)
{
    // A password stored with EncodeByPosition is still read back into the field.
    WriteIniValue(kSection, key::PASSSQL, EncodeByPosition("Zof#2009"), settings());  // an older file
    shell_->itemClick(5);
    frmconnectsql* w = shell_->serverWindow();
    find<QLineEdit>(w, "dxtxtIP")->setText("10.0.0.9");
    EXPECT_EQ(find<QLineEdit>(w, "dxtxtpass")->text(), "Zof#2009");
    w->btnconnect_Click();
    db::Connection* open = shell_->connections().cnZOF();
    ASSERT_NE(open, nullptr);
    // The settings file after the successful login, for comparison once the next login is refused.
    const QByteArray stored = [&] {
        QFile f(settings());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    shell_->itemClick(5);
    w = shell_->serverWindow();
    find<QLineEdit>(w, "dxtxtUser")->setText("guest");
    find<QLineEdit>(w, "dxtxtpass")->setText("wrong");
    w->btnconnect_Click();
    // The refused login shows the DbError text. The open connection is kept, the window stays, and
    // the settings file is left byte for byte as it was.
    EXPECT_EQ(prompt_.last().text, "Login failed for user 'guest'.");
    EXPECT_EQ(shell_->connections().cnZOF(), open);
    EXPECT_TRUE(w->isVisible());
    QFile f(settings());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored);
}
