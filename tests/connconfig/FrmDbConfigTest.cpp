/*
 * Drives a frmDbConfig window through its child widgets, found by object name, the way a user
 * would, and checks what it shows, what it prompts and what it stores in the settings and the ODBC
 * ini files. Each test first arranges stored settings or ini contents, then calls open() to build
 * a fresh window, so the window reads that state as it starts. Helpers pick combo entries, click
 * buttons and create empty files in a temporary directory. The fixture's prompt recorder captures
 * each message the window raises, so a test can count the messages and inspect the last one.
 */
#include "connconfig/frmDbConfig.h"
#include "platform/ScriptedFileChooser.h"
#include "shared/db/Database.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"
#include "tests/connconfig/ConnConfigFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace att;
using namespace att::connconfig;
using att::test::OdbcFiles;

namespace {

// Reads one named value from the window's settings path; store() writes one, so a test can seed
// values before open() and check afterwards what OK saved.
QString setting(const char* name) { return settings::RegReadPath(settingPath(QLatin1String(name))); }
void store(const char* name, const QString& value) { settings::RegWritePath(settingPath(QLatin1String(name)), value); }

// Collects every entry's text in display order, so a whole list can be compared in one
// expectation.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Owns the temporary directory and the window; w stays null until open() runs, so every helper
// that touches w needs open() first.
class Window : public test::ConnConfigTest {
protected:
    void open()
    {
        // Waiting for the window to be exposed lets the geometry and focus checks see laid-out
        // widgets.
        w = std::make_unique<frmDbConfig>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    template <typename T>
    T* child(const char* name)
    {
        // A missing widget is recorded as a failure carrying its name, and null is returned.
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    // Selects an entry by its exact text, as a user's pick would; an absent entry stops the helper
    // at the assertion.
    void choose(const char* comboName, const QString& text)
    {
        QComboBox* c = combo(comboName);
        const int i = c->findText(text, Qt::MatchExactly);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice,
        // so it is emitted by hand to reach handlers connected to it.
        emit c->activated(i);
    }
    // A real mouse press through QTest, so clicked fires as it would from the user.
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QString makeFile(const char* name)
    {
        // Opening for writing creates an empty file, closed when f leaves scope; tests use it as
        // an existing but empty database.
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<frmDbConfig> w;
};

}  // namespace

TEST_F(Window, FirstRunOpensAtFullHeightWithDefaults)
{
    open();
    EXPECT_EQ(w->objectName(), "frmDbConfig");
    EXPECT_EQ(w->windowTitle(), "Mesqin");
    // 316 is the expanded height; AdvanceTogglesTheHeight collapses the same window to 180.
    EXPECT_EQ(w->size(), QSize(356, 316));
    EXPECT_EQ(w->findChild<QGroupBox*>()->title(), "Connection Value");
    EXPECT_EQ(button("cmdAdvance")->text(), "&Advance <<");
    for (const char* name : {"txtUID", "txtPWD", "txtDatabase", "txtPort"})
        EXPECT_EQ(edit(name)->text(), "") << name;
    EXPECT_EQ(edit("txtServer")->text(), "127.0.0.1");
    EXPECT_EQ(edit("txtPWD")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(combo("cboDSNList")->currentText(), "(None)");
    EXPECT_EQ(combo("cboDrivers")->currentText(), "SQLite3");
    for (const char* name : {"txtDatabase", "txtServer", "txtPort", "cboDrivers", "btn_dir"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    QStringList labels;
    // Labels lblStep3_0 to lblStep3_6 are read in order, so their captions must match the fields
    // top to bottom.
    for (int i = 0; i < 7; ++i)
        labels << child<QLabel>(QStringLiteral("lblStep3_%1").arg(i).toLatin1())->text();
    EXPECT_EQ(labels, (QStringList{"&User ID:", "&Password:", "&DSN:", "Dri&ver:", "Data&base:", "&Server:", "&Port:"}));

    // Tab order: the fields top to bottom, the buttons, the browse button last.
    QStringList order;
    // The focus chain is circular, so the walk stops on returning to txtUID, keeping only widgets
    // that take tab focus.
    QWidget* at = edit("txtUID");
    do {
        if (at->focusPolicy() & Qt::TabFocus)
            order << at->objectName();
        at = at->nextInFocusChain();
    } while (at != edit("txtUID"));
    EXPECT_EQ(order, (QStringList{"txtUID", "txtPWD", "cboDSNList", "cboDrivers", "txtDatabase", "txtServer", "txtPort",
                                  "cmdOK", "cmdTest", "cmdCancel", "cmdAdvance", "btn_dir"}));
}

TEST_F(Window, StoredSettingsOpenCollapsedWithTheirDriver)
{
    store("UID", "sa");
    store("Driver", "SQL Server");
    store("Server", "db1");
    store("Port", "1433");
    store("Database", "att");
    // The stored password is never put back in the field; see the empty txtPWD below.
    store("PWD", "never shown");
    open();
    // With stored settings the window opens collapsed: 180 high, and Advance shows ">>".
    EXPECT_EQ(w->height(), 180);
    EXPECT_EQ(button("cmdAdvance")->text(), "&Advance >>");
    EXPECT_EQ(edit("txtUID")->text(), "sa");
    EXPECT_EQ(edit("txtPWD")->text(), "");
    EXPECT_EQ(edit("txtServer")->text(), "db1");
    EXPECT_EQ(edit("txtPort")->text(), "1433");
    // The stored driver name "SQL Server" is shown as the FreeTDS entry.
    EXPECT_EQ(combo("cboDrivers")->currentText(), "FreeTDS");
    // Browsing for a file is offered only with SQLite3, so a server driver disables btn_dir.
    EXPECT_FALSE(button("btn_dir")->isEnabled());

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Once the window is active, focus sits in the password field.
    EXPECT_TRUE(edit("txtPWD")->hasFocus());
}

TEST_F(Window, ListsAndModes)
{
    OdbcFiles::write(OdbcFiles::systemIni(),
                     "[Payroll]\nDriver=MariaDB Unicode\n\n[Oracle]\nDriver=Oracle 19\n\n"
                     "[Files]\nDriver=SQLite3\nDatabase=/tmp/x.db\n");
    open();
    // Oracle is left out because its driver is not in the supported list, while the SQLite3 source
    // Files is kept.
    EXPECT_EQ(items(combo("cboDSNList")), (QStringList{"(None)", "Payroll", "Files"}));
    EXPECT_EQ(items(combo("cboDrivers")), (QStringList{"SQLite3", "MariaDB Unicode", "FreeTDS"}));

    choose("cboDSNList", "Payroll");
    for (const char* name : {"txtDatabase", "txtServer", "txtPort", "cboDrivers"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    edit("txtUID")->setText("sa");
    edit("txtPWD")->setText("pw");
    // With a data source chosen the string names only DSN, UID and PWD; server, port and database
    // are not used.
    EXPECT_EQ(GetConnString(w->formValues()), "DSN=Payroll;UID=sa;PWD=pw");
    choose("cboDSNList", "Files");
    // A data source using SQLite3 also gets NoCreat=1.
    EXPECT_EQ(GetConnString(w->formValues()), "DSN=Files;UID=sa;PWD=pw;NoCreat=1");

    choose("cboDSNList", "(None)");
    for (const char* name : {"txtDatabase", "txtServer", "txtPort", "cboDrivers"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    choose("cboDrivers", "MariaDB Unicode");
    // btn_dir follows the driver: off for MariaDB Unicode, on again for SQLite3.
    EXPECT_FALSE(button("btn_dir")->isEnabled());
    choose("cboDrivers", "SQLite3");
    EXPECT_TRUE(button("btn_dir")->isEnabled());
}

TEST_F(Window, AdvanceTogglesTheHeight)
{
    open();
    QGroupBox* frame = w->findChild<QGroupBox*>();
    struct Step {
        QString caption;
        int height, frameHeight, buttonTop;
    } steps[] = {{"&Advance >>", 180, 129, 144}, {"&Advance <<", 316, 265, 280}, {"&Advance >>", 180, 129, 144}};
    for (const Step& s : steps) {
        click("cmdAdvance");
        EXPECT_EQ(button("cmdAdvance")->text(), s.caption);
        EXPECT_EQ(w->height(), s.height);
        EXPECT_EQ(frame->height(), s.frameHeight);
        for (const char* name : {"cmdOK", "cmdTest", "cmdCancel", "cmdAdvance"})
            EXPECT_EQ(button(name)->y(), s.buttonTop) << name;
    }
    // Collapsed, the frame shows user, password and data source only.
    EXPECT_LE(combo("cboDSNList")->geometry().bottom(), frame->height());
    // Collapsed, the driver combo lies below the frame's bottom edge.
    EXPECT_GE(combo("cboDrivers")->y(), frame->height());
}

TEST_F(Window, TestButtonReportsBothWays)
{
    open();
    edit("txtDatabase")->setText(dir.filePath("absent.db"));
    click("cmdTest");
    // A missing database file fails the test connection with one warning, and the file is not
    // created.
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "Warning");
    EXPECT_EQ(prompt.last().text, "Can't connect to server");
    EXPECT_FALSE(QFile::exists(dir.filePath("absent.db")));

    // An existing, even empty, SQLite file connects.
    edit("txtDatabase")->setText(makeFile("attendance.db"));
    click("cmdTest");
    ASSERT_EQ(prompt.requests().size(), 2);
    EXPECT_EQ(prompt.last().title, "Data Source");
    EXPECT_EQ(prompt.last().text, "Data Source Connected Successfully");
    EXPECT_EQ(prompt.last().icon, platform::Icon::Information);
    // Testing stores nothing and leaves the window open.
    EXPECT_EQ(setting("DSN"), "");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Window, OkStoresAndEndsOnlyAfterASuccessfulTest)
{
    open();
    const QString file = makeFile("attendance.db");
    edit("txtUID")->setText("admin");
    edit("txtPWD")->setText("secret");
    edit("txtDatabase")->setText(dir.filePath("absent.db"));
    click("cmdOK");
    // A failed connection on OK warns and keeps the window open with nothing stored.
    EXPECT_EQ(prompt.last().text, "Can't connect to server");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(setting("DSN"), "");

    // Cleared so the success path below can be counted as exactly one prompt.
    prompt.clear();
    edit("txtDatabase")->setText(file);
    click("cmdOK");
    // OK reports success with its own single prompt, not with the Test button's message.
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "Database Connection :");
    EXPECT_EQ(prompt.last().text, "Config Connection Complete");
    EXPECT_EQ(prompt.last().icon, platform::Icon::Warning);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The data source is stored under the name VIREZ, the password only in encoded form, and the
    // same database path goes into the system ini's VIREZ section.
    EXPECT_EQ(setting("DSN"), "VIREZ");
    EXPECT_EQ(setting("Database"), file);
    EXPECT_EQ(setting("UID"), "admin");
    EXPECT_EQ(settings::DecodePassword(setting("PWD")), "secret");
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::systemIni(), "VIREZ", "Database"), file);
}

TEST_F(Window, CloseEndsWithoutSaving)
{
    open();
    edit("txtDatabase")->setText(makeFile("attendance.db"));
    // Cancel rejects the dialog without prompting and writes nothing to the settings or to the
    // ini.
    click("cmdCancel");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(prompt.requests().isEmpty());
    EXPECT_EQ(setting("DSN"), "");
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("VIREZ"));
}

TEST_F(Window, BrowseFillsTheDatabaseAndCancelKeepsIt)
{
    // The stored dbpath value becomes the chooser's starting folder, checked below.
    settings::RegWritePath("HKCU\\virez\\dbpath", dir.path());
    open();
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope scope(chooser);
    chooser.queueAnswer(dir.filePath("chosen.db"));
    // An empty answer stands for the user cancelling the chooser.
    chooser.queueAnswer({});  // cancelled
    edit("txtDatabase")->setText("typed.db");
    click("btn_dir");
    ASSERT_EQ(chooser.requests().size(), 1);
    EXPECT_EQ(chooser.last().kind, platform::ChooserKind::OpenFile);
    EXPECT_EQ(chooser.last().title, "Open Database Access");
    EXPECT_EQ(chooser.last().folder, dir.path());
    // The chosen path replaces the typed text.
    EXPECT_EQ(edit("txtDatabase")->text(), dir.filePath("chosen.db"));
    click("btn_dir");
    // A cancelled chooser keeps the text the field already had.
    EXPECT_EQ(edit("txtDatabase")->text(), dir.filePath("chosen.db"));
}

// An SQLite file chosen in a Thai folder: the test connection succeeds, OK stores the
// path as chosen, and the stored settings open that file.
TEST_F(Window, AFileChosenInAThaiFolderConnectsAndIsStored)
{
    // The folder and file names hold non-ASCII letters, spaces and '#', which the path must
    // survive unchanged from chooser to settings.
    const QString folder = dir.filePath("เอกสาร/ระบบ ลงเวลา");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath("เวลา #1.db");
    {
        // The seed file is written at a plain name and closed at the end of this block, before it
        // is renamed into the folder.
        auto conn = db::Connection::open("Driver=SQLite3;Database=" + makeFile("seed.db"));
        conn->exec("CREATE TABLE marker (x TEXT)");
        conn->exec("INSERT INTO marker (x) VALUES (?)", {"chosen"});
    }
    ASSERT_TRUE(QFile::rename(dir.filePath("seed.db"), file));
    settings::RegWritePath("HKCU\\virez\\dbpath", folder);
    open();
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope scope(chooser);
    chooser.queueAnswer(file);
    click("btn_dir");
    EXPECT_EQ(edit("txtDatabase")->text(), file);

    click("cmdTest");
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().text, "Data Source Connected Successfully");
    click("cmdOK");
    EXPECT_EQ(prompt.last().text, "Config Connection Complete");
    EXPECT_EQ(setting("Database"), file);
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::systemIni(), "VIREZ", "Database"), file);
    // Opening through the stored connection string and finding the marker row shows that the
    // settings name the very file that was chosen.
    auto conn = db::Connection::open(settings::GetConnectionString());
    EXPECT_EQ(conn->scalar("SELECT x FROM marker").toString(), "chosen");
    // Only the top level of the temporary directory is listed; the chosen file lies in the
    // subfolder, and seed.db has been renamed away.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});  // no file beside the chosen one
}

TEST_F(Window, NoSupportedDriverOffersNothingToSave)
{
    // With only a PostgreSQL driver installed, no supported driver is listed, so the combo is
    // empty and OK can only fail.
    OdbcFiles::write(OdbcFiles::driversIni(), "[PostgreSQL]\nDriver=psqlodbcw.so\n");
    open();
    EXPECT_EQ(combo("cboDrivers")->count(), 0);
    EXPECT_FALSE(button("btn_dir")->isEnabled());
    click("cmdOK");
    EXPECT_EQ(prompt.last().text, "Can't connect to server");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(setting("DSN"), "");
}
