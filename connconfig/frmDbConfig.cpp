/*
 * Builds the connection tool's dialog with fixed pixel positions, fills it from the stored
 * settings and the installed data sources and drivers, and leads the user to a test and a save.
 * The constructor lays out the widgets and wires the signals, then InitConfigForm loads the
 * values, calls fillLists and sets the driver, the browse button and the height. The Advance
 * button's caption is the only record of whether the window is open or collapsed: toggleAdvance
 * reads it, and applyHeight resizes the window, the frame and the button row together. onOK runs
 * the same connection test as onTest and saves only after it passes.
 */
#include "connconfig/frmDbConfig.h"

#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "shared/settings/RegEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

namespace att::connconfig {

namespace {

constexpr int kTwipsPerPixel = 15;
// Window sizes are kept in twips and turned into pixels at 15 twips to the pixel; the division
// truncates, and 5340 gives exactly 356.
constexpr int px(int twips) { return twips / kTwipsPerPixel; }

// Sizes in twips: the client area is 5340 wide; the window is 5070 high open and 3030
// collapsed, of which 330 are its title bar and borders.
constexpr int kClientWidth = 5340;
constexpr int kOpenHeight = 5070;
constexpr int kCollapsedHeight = 3030;
constexpr int kWindowChrome = 330;
// Open, the frame is px(5070 - 1095) = 265 pixels high and the buttons sit at px(5070 - 870) =
// 280; collapsed, these are 129 and 144, which leaves only the first three rows (tops 22, 58 and
// 94) inside the frame.
constexpr int kFrameGap = 1095;   // window height minus the frame's height
constexpr int kButtonGap = 870;   // window height minus the buttons' top

// Layout in pixels.
constexpr int kMargin = 8;
// Row k starts at 22 + 36k, so the seventh row (k = 6) spans 238 to 260 and fits within the open
// frame's 265.
constexpr int kRowTop = 22;
constexpr int kRowPitch = 36;
constexpr int kRowHeight = 22;
constexpr int kLabelLeft = 10;
constexpr int kLabelWidth = 80;
// Fields run from 92 to 328, inside the frame's 340-pixel width (356 less two 8-pixel margins).
constexpr int kFieldLeft = 92;
constexpr int kFieldWidth = 236;
constexpr int kBrowseWidth = 24;
constexpr int kButtonWidth = 82;
constexpr int kButtonHeight = 25;
constexpr int kButtonPitch = 86;

// toggleAdvance compares the button's text with these exact strings, so any caption change must go
// through them.
const QString kAdvanceOpen = QStringLiteral("&Advance <<");
const QString kAdvanceCollapsed = QStringLiteral("&Advance >>");

}  // namespace

// CustomizeWindowHint keeps only the listed hints, so the window has a title and a close button
// but no minimise or maximise button.
frmDbConfig::frmDbConfig(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmDbConfig"));
    setWindowTitle(QStringLiteral("Mesqin"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
    setPalette(pal);
    setAutoFillBackground(true);

    frame_ = new QGroupBox(QStringLiteral("Connection Value"), this);
    frame_->setObjectName(QStringLiteral("fraConnection"));
    frame_->move(kMargin, kMargin);

    // These helpers parent each field to the group box, so the frame's height decides which rows
    // stay visible.
    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(frame_);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(frame_);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    txtUID = lineEdit("txtUID");
    txtPWD = lineEdit("txtPWD");
    txtPWD->setEchoMode(QLineEdit::Password);
    txtPWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    cboDSNList = combo("cboDSNList");
    cboDrivers = combo("cboDrivers");
    txtDatabase = lineEdit("txtDatabase");
    txtServer = lineEdit("txtServer");
    txtPort = lineEdit("txtPort");
    btn_dir = new QPushButton(QStringLiteral("..."), frame_);
    btn_dir->setObjectName(QStringLiteral("btn_dir"));

    // Each label takes its field as buddy, so the mnemonic in its caption moves focus to that
    // field; rows are placed top to bottom in this order.
    const struct {
        const char* caption;
        QWidget* field;
    } rows[] = {
        {"&User ID:", txtUID},     {"&Password:", txtPWD}, {"&DSN:", cboDSNList},
        {"Dri&ver:", cboDrivers}, {"Data&base:", txtDatabase}, {"&Server:", txtServer},
        {"&Port:", txtPort},
    };
    int i = 0;
    for (const auto& row : rows) {
        const int top = kRowTop + i * kRowPitch;
        auto* label = new QLabel(QString::fromLatin1(row.caption), frame_);
        label->setObjectName(QStringLiteral("lblStep3_%1").arg(i));
        label->setBuddy(row.field);
        label->setGeometry(kLabelLeft, top, kLabelWidth, kRowHeight);
        row.field->setGeometry(kFieldLeft, top, kFieldWidth, kRowHeight);
        ++i;
    }
    // The database box is narrowed by the browse button's width plus a 4-pixel gap (236 - 24 - 4 =
    // 208), and the button fills the row's last 24 pixels, from 304 to 328.
    txtDatabase->resize(kFieldWidth - kBrowseWidth - 4, kRowHeight);
    btn_dir->setGeometry(kFieldLeft + kFieldWidth - kBrowseWidth, txtDatabase->y(), kBrowseWidth, kRowHeight);
    frame_->resize(px(kClientWidth) - 2 * kMargin, px(kOpenHeight - kFrameGap));

    auto button = [this](const char* name, const char* caption, int index) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, a button does not become the dialog's default when it takes
        // focus, so Enter does not press it.
        b->setAutoDefault(false);
        // Buttons are spaced 86 pixels apart from x = 8; their y stays 0 until applyHeight moves
        // them.
        b->setGeometry(kMargin + index * kButtonPitch, 0, kButtonWidth, kButtonHeight);
        return b;
    };
    cmdOK = button("cmdOK", "&OK", 0);
    cmdTest = button("cmdTest", "&Test", 1);
    cmdCancel = button("cmdCancel", "&Close", 2);
    cmdAdvance = button("cmdAdvance", "&Advance >>", 3);

    QWidget* order[] = {txtUID, txtPWD, cboDSNList, cboDrivers, txtDatabase, txtServer, txtPort,
                        cmdOK,  cmdTest, cmdCancel, cmdAdvance, btn_dir};
    // Links each widget to the next, so Tab runs from the user ID through the buttons, with the
    // browse button last although it sits in the database row.
    for (std::size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);

    // activated fires only on a user's choice and not on setCurrentIndex, which is why
    // InitConfigForm and fillLists call these handlers themselves.
    connect(cboDSNList, &QComboBox::activated, this, &frmDbConfig::onDataSourceChosen);
    connect(cboDrivers, &QComboBox::activated, this, &frmDbConfig::onDriverChosen);
    connect(btn_dir, &QPushButton::clicked, this, &frmDbConfig::onBrowse);
    connect(cmdTest, &QPushButton::clicked, this, &frmDbConfig::onTest);
    connect(cmdOK, &QPushButton::clicked, this, &frmDbConfig::onOK);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdAdvance, &QPushButton::clicked, this, &frmDbConfig::toggleAdvance);

    InitConfigForm();
}

// Order matters here: fillLists must run before a driver can be chosen, and the Advance caption
// must be set before toggleAdvance reads it.
void frmDbConfig::InitConfigForm()
{
    const StoredSettings stored = LoadConnectionSettings();
    txtUID->setText(stored.uid);
    txtDatabase->setText(stored.database);
    txtServer->setText(stored.server);
    txtPort->setText(stored.port);
    // The stored driver is kept so it can be matched against the installed drivers once fillLists
    // has filled the list.
    rememberedDriver_ = stored.driver;

    fillLists();

    // With no driver to offer, the browse button goes off too.
    cboDrivers->setCurrentIndex(cboDrivers->count() > 0 ? 0 : -1);
    onDriverChosen();
    // driverEntryFor receives the current list texts; the selection moves only when more than one
    // driver is installed and the entry is not empty, and onDriverChosen then runs again for the
    // browse button.
    const QString entry = driverEntryFor(rememberedDriver_, [this] {
        QStringList all;
        for (int k = 0; k < cboDrivers->count(); ++k)
            all << cboDrivers->itemText(k);
        return all;
    }());
    if (cboDrivers->count() > 1 && !entry.isEmpty()) {
        cboDrivers->setCurrentIndex(cboDrivers->findText(entry, Qt::MatchExactly));
        onDriverChosen();
    }

    // An empty server box is given the loopback address.
    if (txtServer->text().isEmpty())
        txtServer->setText(QStringLiteral("127.0.0.1"));

    // The window starts open; a stored user ID collapses it at once, leaving the user ID, password
    // and data-source rows.
    cmdAdvance->setText(kAdvanceOpen);
    applyHeight(kOpenHeight);
    if (!txtUID->text().isEmpty())
        toggleAdvance();
}

// Appends to both lists, so it suits an empty form; the first data-source entry is kNoDataSource
// with empty item data, and each data source carries its driver as item data, which formValues
// reads.
void frmDbConfig::fillLists()
{
    const Lists lists = GetDSNsAndDrivers();
    cboDSNList->addItem(kNoDataSource, QString());
    for (const DataSource& ds : lists.dataSources)
        cboDSNList->addItem(ds.name, ds.driver);
    cboDrivers->addItems(lists.drivers);
    // Selecting that first entry and calling onDataSourceChosen leaves the driver-side fields
    // enabled.
    cboDSNList->setCurrentIndex(0);
    onDataSourceChosen();
}

void frmDbConfig::onDataSourceChosen()
{
    // With a data source chosen, the server, port, database and driver fields are disabled, since
    // the data source supplies them.
    const bool byDriver = cboDSNList->currentText() == kNoDataSource;
    for (QWidget* w : {static_cast<QWidget*>(txtServer), static_cast<QWidget*>(txtPort),
                       static_cast<QWidget*>(txtDatabase), static_cast<QWidget*>(cboDrivers)})
        w->setEnabled(byDriver);
}

void frmDbConfig::onDriverChosen()
{
    // Only the driver whose name matches settings' name for kAccessDriver enables browsing; any
    // other selection, or none, disables the button.
    btn_dir->setEnabled(cboDrivers->currentText() == settings::odbcDriverName(kAccessDriver));
}

void frmDbConfig::onBrowse()
{
    // The file chooser starts in the folder read from that stored path.
    const QString folder = settings::RegReadPath(QStringLiteral("HKCU\\virez\\dbpath"));
    const QString file = platform::chooseOpenFile(QStringLiteral("Open Database Access"), folder, QStringLiteral("*.db"));
    // A cancelled dialog leaves the database box as it was.
    if (!file.isEmpty())
        txtDatabase->setText(file);
}

FormValues frmDbConfig::formValues() const
{
    FormValues f;
    f.uid = txtUID->text();
    f.pwd = txtPWD->text();
    f.dsn = cboDSNList->currentText();
    // The item data of the chosen data source, that is its driver; empty for kNoDataSource.
    f.dsnDriver = cboDSNList->currentData().toString();
    f.driver = cboDrivers->currentText();
    f.database = txtDatabase->text();
    f.server = txtServer->text();
    f.port = txtPort->text();
    return f;
}

void frmDbConfig::onTest()
{
    // This method reports only a success; it shows nothing itself when the test fails.
    if (TestConnection(GetConnString(formValues())))
        platform::message(QStringLiteral("Data Source"), QStringLiteral("Data Source Connected Successfully"),
                          platform::Icon::Information);
}

void frmDbConfig::onOK()
{
    const FormValues form = formValues();
    // A failed test or save returns with the dialog still open and the entered values kept.
    if (!TestConnection(GetConnString(form)))
        return;
    if (!SaveConnectionSettings(form))
        return;
    // Lets pending events, such as repaints, run before the modal message appears.
    QCoreApplication::processEvents();
    platform::message(QStringLiteral("Database Connection :"), QStringLiteral("Config Connection Complete"),
                      platform::Icon::Warning);
    accept();
}

void frmDbConfig::toggleAdvance()
{
    // The caption is the state: "Advance >>" means collapsed, so a click opens the window, and the
    // reverse.
    const bool collapsed = cmdAdvance->text() == kAdvanceCollapsed;
    cmdAdvance->setText(collapsed ? kAdvanceOpen : kAdvanceCollapsed);
    applyHeight(collapsed ? kOpenHeight : kCollapsedHeight);
}

void frmDbConfig::applyHeight(int heightTwips)
{
    // The fixed size is the client area, the stored height less 330 of chrome: open 356 × px(4740)
    // = 316, collapsed 356 × px(2700) = 180.
    setFixedSize(px(kClientWidth), px(heightTwips - kWindowChrome));
    frame_->resize(frame_->width(), px(heightTwips - kFrameGap));
    // Only y changes; the x from the constructor's 86-pixel pitch is kept.
    for (QPushButton* b : {cmdOK, cmdTest, cmdCancel, cmdAdvance})
        b->move(b->x(), px(heightTwips - kButtonGap));
}

bool frmDbConfig::event(QEvent* e)
{
    // Each time the window is activated with a user ID present, focus goes to the password with
    // its text selected, so typing replaces it; the event still reaches QDialog.
    if (e->type() == QEvent::WindowActivate && !txtUID->text().isEmpty()) {
        txtPWD->setFocus();
        txtPWD->selectAll();
    }
    return QDialog::event(e);
}

void frmDbConfig::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centres only on the first show, so a window the user has moved stays put when shown again;
    // with no screen it stays where it is.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
}

}  // namespace att::connconfig
