/*
 * Drives the terminal connection window. It has a connection panel (address, port, Connect) and,
 * once connected, an action panel for downloading or erasing the punch log and exchanging the key.
 * hTerminal_ holds the open handle, with 0 meaning none. btnconnect_Click and btnconnecten_Click
 * both go through connectTerminal. The first switches panels and saves the address and port; the
 * second hands over to the enrolment window. A finished download writes the log file, converts it
 * into the work database behind the splash window, then disconnects. Library exceptions are shown
 * in message boxes, while non-zero result codes become text in lblMsg.
 */
#include "terminaltool/frmconnect.h"

#include "platform/Prompt.h"
#include "platform/TerminalApi.h"
#include "shared/ui/frmAbout.h"
#include "terminaltool/LogConversion.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/TerminalText.h"
#include "terminaltool/ToolHelpers.h"
#include "terminaltool/ToolWindows.h"
#include "terminaltool/frmSplash.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace att::terminaltool {

namespace {

using platform::Icon;

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// name is optional: labels that nothing looks up by name are left without an object name.
QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

}  // namespace

frmconnect::frmconnect(MDIForm1& shell, QWidget* parent) : QWidget(parent), shell_(shell)
{
    setObjectName(QStringLiteral("frmconnect"));
    setWindowTitle(QStringLiteral("เชื่อมต่อ QM44"));

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menuBar"));
    QMenu* mnufile = menu->addMenu(QStringLiteral("File"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnucon = mnufile->addAction(QStringLiteral("Connect ZOF"));
    mnucon->setObjectName(QStringLiteral("mnucon"));
    mnuexit = mnufile->addAction(QStringLiteral("Exit"));
    mnuexit->setObjectName(QStringLiteral("mnuexit"));
    mnuexport = menu->addAction(QStringLiteral("Export"));
    mnuexport->setObjectName(QStringLiteral("mnuexport"));
    QMenu* mnuhelp = menu->addMenu(QStringLiteral("Help"));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));
    mnuabout = mnuhelp->addAction(QStringLiteral("About..."));
    mnuabout->setObjectName(QStringLiteral("mnuabout"));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    auto* banner = label(this, QStringLiteral("Log"), "lblBanner");
    QFont bannerFont = banner->font();
    bannerFont.setPointSize(bannerFont.pointSize() + 8);
    bannerFont.setBold(true);
    banner->setFont(bannerFont);
    banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, "
                                         "stop:1 #8fb3e0); color: white; padding: 6px;"));
    layout->addWidget(banner);

    XPFrame1 = new QGroupBox(QStringLiteral("Connect QM44"), this);
    XPFrame1->setObjectName(QStringLiteral("XPFrame1"));
    auto* g1 = new QGridLayout(XPFrame1);
    txtIP = new QLineEdit(XPFrame1);
    txtIP->setObjectName(QStringLiteral("txtIP"));
    txtPort = new QLineEdit(XPFrame1);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    btnconnect = button(XPFrame1, "btnconnect", QStringLiteral("Connect"));
    // btnconnecten starts hidden. Its click connects and opens the enrolment window instead of the
    // action panel, and showConnectButton restores the plain button.
    btnconnecten = button(XPFrame1, "btnconnecten", QStringLiteral("Connect"));
    btnconnecten->hide();
    g1->addWidget(label(XPFrame1, QStringLiteral("IP :")), 0, 0);
    g1->addWidget(txtIP, 0, 1);
    g1->addWidget(label(XPFrame1, QStringLiteral("Port :")), 1, 0);
    g1->addWidget(txtPort, 1, 1);
    g1->addWidget(btnconnect, 2, 1, Qt::AlignRight);
    g1->addWidget(btnconnecten, 3, 1, Qt::AlignRight);
    g1->addWidget(label(XPFrame1, QStringLiteral("[IP] : IP Address QM44")), 4, 0, 1, 2);
    g1->addWidget(label(XPFrame1, QStringLiteral("[Port] : Port ที่ใช้เชื่อมต่อ QM44  ค่าตั้งต้น 5001")), 5, 0, 1, 2);
    layout->addWidget(XPFrame1);

    XPFrame2 = new QGroupBox(this);
    XPFrame2->setObjectName(QStringLiteral("XPFrame2"));
    auto* g2 = new QGridLayout(XPFrame2);
    btnGetlog = button(XPFrame2, "btnGetlog", QStringLiteral("ดึงข้อมูลเวลา"));
    btnEraseLog = button(XPFrame2, "btnEraseLog", QStringLiteral("ลบข้อมูลเวลา"));
    XPButton2 = button(XPFrame2, "XPButton2", QStringLiteral("Exchange &Key"));
    // Exchange Key stays disabled until a log size request answers kKeyNotSet.
    XPButton2->setEnabled(false);
    XPButton1 = button(XPFrame2, "XPButton1", QStringLiteral("Disconnect"));
    lblMsg = label(XPFrame2, QString(), "lblMsg");
    lblMsg->setWordWrap(true);
    g2->addWidget(btnGetlog, 0, 0);
    g2->addWidget(btnEraseLog, 0, 1);
    g2->addWidget(XPButton2, 1, 0);
    g2->addWidget(XPButton1, 1, 1);
    g2->addWidget(lblMsg, 2, 0, 1, 2);
    g2->addWidget(label(XPFrame2, QStringLiteral("[ดึงข้อมูลเวลา] : ดึง Log เวลาจากกล่อง")), 3, 0, 1, 2);
    g2->addWidget(label(XPFrame2, QStringLiteral("[ลบข้อมุลเวลา] : ลบ Log เวลาในกล่อง")), 4, 0, 1, 2);
    layout->addWidget(XPFrame2);
    layout->addStretch();

    connect(btnconnect, &QPushButton::clicked, this, &frmconnect::btnconnect_Click);
    // The File menu's connect item runs the same slot as the Connect button.
    connect(mnucon, &QAction::triggered, this, &frmconnect::btnconnect_Click);
    connect(btnconnecten, &QPushButton::clicked, this, &frmconnect::btnconnecten_Click);
    connect(btnGetlog, &QPushButton::clicked, this, &frmconnect::btnGetlog_Click);
    connect(btnEraseLog, &QPushButton::clicked, this, &frmconnect::btnEraseLog_Click);
    connect(XPButton2, &QPushButton::clicked, this, &frmconnect::XPButton2_Click);
    connect(XPButton1, &QPushButton::clicked, this, &frmconnect::XPButton1_Click);
    connect(mnuexport, &QAction::triggered, this, &frmconnect::mnuexport_Click);
    connect(mnuabout, &QAction::triggered, this, &frmconnect::mnuabout_Click);
    // Export is offered only when the shell has an export host; btnEraseLog_Click applies the same
    // condition when it re-enables the item.
    mnuexport->setEnabled(shell_.exportHost() != nullptr);

    // Load.
    XPFrame2->hide();
    // The action panel stays hidden until a connection is made. Address and port come from the
    // settings file, with the port defaulting to 5001.
    const QString settings = shell_.folder().settingsFile();
    txtIP->setText(ReadIniValue(kSection, key::IP, QString(), settings));
    txtPort->setText(ReadIniValue(kSection, key::Port, QStringLiteral("5001"), settings));
}

// Destroying the window closes any open connection, just as closing it does.
frmconnect::~frmconnect() { terminate(); }

void frmconnect::closeEvent(QCloseEvent* event)
{
    terminate();
    QWidget::closeEvent(event);
}

void frmconnect::showConnectButton()
{
    btnconnect->setVisible(true);
    btnconnecten->setVisible(false);
}

void frmconnect::terminate()
{
    // 0 means not connected. The handle is cleared before the library call, so a throw or a second
    // call (close, then destruction) cannot terminate it again.
    if (hTerminal_ == 0)
        return;
    const std::uint32_t h = hTerminal_;
    hTerminal_ = 0;
    try {
        platform::currentTerminalApi().Qm44Terminate(h);
    } catch (const platform::TerminalApiError&) {
        // The library went away; there is nothing left to close.
    }
}

bool frmconnect::connectTerminal()
{
    TerminalTarget target;
    // checkTarget fills target on success and otherwise returns the problem. Only a non-numeric
    // port is shown with the critical icon, other problems with the question icon. A problem
    // without a title uses the program title.
    if (const auto problem = checkTarget(txtIP->text(), txtPort->text(), target)) {
        const bool numberError = problem->kind == TargetProblem::PortNotNumber;
        platform::message(problem->title.isEmpty() ? kProgramTitle : problem->title, problem->text,
                          numberError ? Icon::Critical : Icon::Question);
        return false;
    }
    try {
        std::uint32_t handle = 0;
        // Qm44Initialize returns 0 and writes the new handle on success. On any other code the
        // existing connection is kept, because terminate runs only after a new handle exists.
        const int r = platform::currentTerminalApi().Qm44Initialize(handle, target.address, target.port);
        if (r != 0) {
            platform::message(kProgramTitle, QStringLiteral("Failed to connect to QM44!"), Icon::Critical);
            return false;
        }
        // A connection made while one was open replaces it.
        terminate();
        hTerminal_ = handle;
    } catch (const platform::TerminalApiError& e) {
        platform::message(QStringLiteral("connect"), e.text(), Icon::Critical);
        return false;
    }
    return true;
}

void frmconnect::btnconnect_Click()
{
    // Exchange Key is disabled for each connection attempt; only a later kKeyNotSet reply enables
    // it again.
    XPButton2->setEnabled(false);
    if (!connectTerminal())
        return;
    btnconnect->setEnabled(false);
    XPFrame1->hide();
    lblMsg->clear();
    XPFrame2->show();
    const QString settings = shell_.folder().settingsFile();
    // The address and port are saved only after a successful connection, so the next window opens
    // with values that worked.
    WriteIniValue(kSection, key::IP, txtIP->text(), settings);
    WriteIniValue(kSection, key::Port, txtPort->text(), settings);
}

void frmconnect::btnconnecten_Click()
{
    if (!connectTerminal())
        return;
    shell_.showEnrolment();
    closeChild(this);
}

void frmconnect::btnGetlog_Click()
{
    auto& api = platform::currentTerminalApi();
    try {
        std::uint32_t size = 0;
        // A non-zero code is shown as its text. kKeyNotSet also enables Exchange Key, so the user
        // can run the exchange and then ask for the log again.
        int r = api.Qm44GetLogSize(hTerminal_, size);
        if (r != 0) {
            if (r == platform::qm44::kKeyNotSet)
                XPButton2->setEnabled(true);
            lblMsg->setText(GetErrorText(r));
            return;
        }
        if (size == 0) {
            lblMsg->setText(QStringLiteral("User log is empty."));
            return;
        }
        // Logs larger than kMaxLogBytes are refused before any buffer is allocated.
        if (qint64(size) > kMaxLogBytes) {
            lblMsg->setText(QStringLiteral("The log of %1 bytes is larger than the %2 bytes the tool takes.")
                                .arg(size)
                                .arg(kMaxLogBytes));
            return;
        }
        // The buffer holds one zero byte more than the reported size, which the chop after the
        // download removes. A size of 1000 allocates 1001 bytes and hands exactly 1000 to
        // storeLog.
        QByteArray buffer(qsizetype(size) + 1, '\0');
        r = api.Qm44GetLogData(hTerminal_, size, reinterpret_cast<unsigned char*>(buffer.data()));
        if (r != 0) {
            lblMsg->setText(GetErrorText(r));
            return;
        }
        buffer.chop(1);
        // storeLog has already shown its own failure message. The export editor is closed only
        // after a successful store.
        if (!storeLog(buffer))
            return;
    } catch (const platform::TerminalApiError& e) {
        platform::message(kProgramTitle, e.text(), Icon::Critical);
        return;
    }
    if (ExportHost* host = shell_.exportHost())
        host->closeEditor();
}

bool frmconnect::storeLog(const QByteArray& log)
{
    // The raw bytes go to the log file first, and the conversion reads that file back rather than
    // the buffer. The file therefore stays written even when a later step fails.
    const ToolFolder& folder = shell_.folder();
    if (const auto error = writeLogFile(folder.logFile(), log)) {
        platform::message(kProgramTitle, *error, Icon::Critical);
        return false;
    }
    // cnLocal is null when the work database is not open, and the conversion is not attempted.
    db::Connection* work = shell_.connections().cnLocal();
    if (!work) {
        platform::message(kProgramTitle, QStringLiteral("The work database is not open."), Icon::Critical);
        return false;
    }
    frmSplash* splash = shell_.showSplash();
    ConversionResult result;
    try {
        // The callback checks splash because showSplash may return null.
        result = convertLogFile(*work, folder.logFile(), [splash](const QString& percent) {
            if (splash)
                splash->setProgress(percent + QStringLiteral(" %"));
            // Processing events repaints the percent during a long conversion, while user input is
            // held back so no button can act on the window mid-conversion.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const db::DbError& e) {
        // Each failure path closes the splash before showing its message.
        shell_.closeSplash();
        platform::message(kProgramTitle, QStringLiteral("The log was not converted: ") + e.text(), Icon::Critical);
        return false;
    } catch (const std::exception& e) {
        shell_.closeSplash();
        platform::message(kProgramTitle, QString::fromStdString(e.what()), Icon::Critical);
        return false;
    }
    // outcomeOf sorts the result. Nothing keeps the connection open for another try, and any other
    // outcome counts as a finished download.
    const ConversionOutcome outcome = outcomeOf(result);
    if (outcome == ConversionOutcome::Nothing) {
        // Not a download that is done: the terminal stays connected for another try.
        shell_.closeSplash();
        platform::message(kProgramTitle, nothingConvertedText(result), Icon::Critical);
        return false;
    }
    // The download is done: the connection closes and the window goes back to its
    // connection panel, so no button can use the closed handle.
    XPButton1_Click();
    shell_.closeSplash();
    QString text = QStringLiteral("ดึงข้อมูลเรียบร้อย");
    // A partial conversion adds refusedText's text under the success line and shows the message
    // with a warning icon instead of information.
    if (outcome == ConversionOutcome::Partial)
        text += QLatin1Char('\n') + refusedText(result);
    platform::message(kProgramTitle, text,
                      outcome == ConversionOutcome::Partial ? Icon::Warning : Icon::Information);
    return true;
}

void frmconnect::btnEraseLog_Click()
{
    // Get log and Export are disabled while the prompt and erase run. Afterwards Get log is
    // re-enabled, and Export only if an export host exists.
    btnGetlog->setEnabled(false);
    mnuexport->setEnabled(false);
    const platform::Button answer =
        platform::ask({QStringLiteral("Delete"), QStringLiteral("You do want delete log?"), Icon::Information,
                       platform::Button::Yes | platform::Button::No, platform::Button::Yes});
    // Only a Yes answer erases; any other answer leaves the log on the terminal.
    if (answer == platform::Button::Yes) {
        try {
            const int r = platform::currentTerminalApi().Qm44EraseLogData(hTerminal_);
            // The connection stays open whether the erase succeeds or returns an error code.
            lblMsg->setText(r != 0 ? GetErrorText(r) : QStringLiteral("Log data is deleted!"));
        } catch (const platform::TerminalApiError& e) {
            platform::message(kProgramTitle, e.text(), Icon::Critical);
        }
    }
    btnGetlog->setEnabled(true);
    mnuexport->setEnabled(shell_.exportHost() != nullptr);
}

void frmconnect::XPButton2_Click()
{
    try {
        // On success the button is disabled until a later size request reports kKeyNotSet again. A
        // non-zero code leaves it enabled for another try.
        const int r = platform::currentTerminalApi().Qm44ExchangeKey(hTerminal_);
        if (r != 0) {
            lblMsg->setText(GetErrorText(r));
            return;
        }
        lblMsg->setText(QStringLiteral("Exchange Key successfully!"));
        XPButton2->setEnabled(false);
    } catch (const platform::TerminalApiError& e) {
        platform::message(kProgramTitle, e.text(), Icon::Critical);
    }
}

void frmconnect::XPButton1_Click()
{
    // Returns to the connection panel and re-enables Connect before closing the handle. storeLog
    // also calls this once a download is done.
    XPFrame2->hide();
    XPFrame1->show();
    btnconnect->setEnabled(true);
    terminate();
}

void frmconnect::mnuexport_Click()
{
    // Without an export host nothing happens. Otherwise this window closes before the export
    // window opens.
    ExportHost* host = shell_.exportHost();
    if (!host)
        return;
    closeChild(this);
    host->showExportAsIs();
}

void frmconnect::mnuabout_Click()
{
    shared::AboutInfo info;
    info.caption = QStringLiteral("About Drubex");
    info.title = QStringLiteral("Drubex");
    // The application version is split at dots, and missing or non-numeric parts become 0. For
    // example, "2.5" gives major 2, minor 5 and revision 0.
    const QStringList parts = QApplication::applicationVersion().split(QLatin1Char('.'));
    info.major = parts.value(0).toInt();
    info.minor = parts.value(1).toInt();
    info.revision = parts.value(2).toInt();
    shared::frmAbout about(info, this);
    about.exec();
}

}  // namespace att::terminaltool
