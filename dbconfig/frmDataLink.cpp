/*
 * Builds the Data Link window and turns its choices into a connection string. Each first-tab entry
 * stores, in its item data, whether it is a data source, its name and its driver; onEntryChosen
 * reads these to enable only the second-tab fields that entry can use, and form() reads them with
 * the field texts into a LinkForm. The constructor splits the incoming string into the fields and
 * preselects the matching entry through fillList. onTest and onOK build the string with
 * linkConnectionString and check it with clockFileProblem; only OK stores it in built_. Creating
 * data sources in the ODBC window rebuilds the list.
 */
#include "dbconfig/frmDataLink.h"

#include "dbconfig/frmODBC.h"
#include "dbconfig/WindowParts.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace att::dbconfig {

namespace {

// What an entry of the first tab stands for.
constexpr int kIsDataSource = Qt::UserRole;
// For a driver entry, kName and kDriver both hold the driver; for a data source, kName is the data
// source's name and kDriver the driver it uses.
constexpr int kName = Qt::UserRole + 1;
constexpr int kDriver = Qt::UserRole + 2;

}  // namespace

frmDataLink::frmDataLink(const ConfigTexts& texts, const QString& connectionString, const QString& clockFolder,
                         QWidget* parent)
    : QDialog(parent), texts_(texts), clockFolder_(clockFolder)
{
    setObjectName(QStringLiteral("frmDataLink"));
    setWindowTitle(texts(205));

    SSTab1 = named(new QTabWidget, "SSTab1");

    // First tab: drivers and data sources.
    auto* provider = new QWidget;
    lstProvider = named(new QListWidget, "lstProvider");
    BDsn = named(new QPushButton(texts(309)), "BDsn");
    Bnext = named(new QPushButton(texts(310)), "Bnext");
    auto* providerButtons = new QHBoxLayout;
    providerButtons->addWidget(BDsn);
    providerButtons->addStretch();
    providerButtons->addWidget(Bnext);
    auto* providerLayout = new QVBoxLayout(provider);
    providerLayout->addWidget(lstProvider);
    providerLayout->addLayout(providerButtons);
    SSTab1->addTab(provider, texts(307));

    // Second tab: server, log-on and database.
    auto* connection = new QWidget;
    txtServer = named(new QLineEdit, "txtServer");
    txtPort = named(new QLineEdit, "txtPort");
    txtPort->setMaximumWidth(70);
    Option1 = named(new QRadioButton(texts(319)), "Option1");
    Option1->setEnabled(false);
    Option1->setToolTip(QStringLiteral(
        "Windows integrated security does not exist on Linux: the server takes the user name and password below."));
    // Option1 is never enabled and Option2 starts checked, so the log-on always goes by user name
    // and password; onEntryChosen toggles only Option2.
    Option2 = named(new QRadioButton(texts(320)), "Option2");
    Option2->setChecked(true);
    txtUserName = named(new QLineEdit, "txtUserName");
    txtPassword = named(new QLineEdit, "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtDatabase = named(new QLineEdit, "txtDatabase");
    cmdBrowse = named(new QPushButton(QStringLiteral("...")), "cmdBrowse");
    cmdBrowse->setFixedWidth(28);
    BTestCon = named(new QPushButton(texts(311)), "BTestCon");

    auto* grid = new QGridLayout(connection);
    // Makes the label the buddy of its field, so the label's mnemonic focuses that field. The grid
    // has five columns: labels in 0, wide fields across 1 to 3 or 1 to 4, and the port field or
    // browse button in 4.
    auto label = [&](const char* name, const QString& text, QWidget* buddy, int row, int column = 0) {
        auto* l = named(new QLabel(text), name);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column);
        return l;
    };
    label("lblServer", QStringLiteral("Server"), txtServer, 0);
    grid->addWidget(txtServer, 0, 1, 1, 2);
    label("lblPort", QStringLiteral("Port"), txtPort, 0, 3);
    grid->addWidget(txtPort, 0, 4);
    grid->addWidget(named(new QLabel(texts(316)), "Label2"), 1, 0, 1, 5);
    grid->addWidget(Option1, 2, 0, 1, 5);
    grid->addWidget(Option2, 3, 0, 1, 5);
    label("Label3", texts(317), txtUserName, 4);
    grid->addWidget(txtUserName, 4, 1, 1, 4);
    label("Label4", texts(318), txtPassword, 5);
    grid->addWidget(txtPassword, 5, 1, 1, 4);
    label("lblDatabase", texts(325), txtDatabase, 6);
    grid->addWidget(txtDatabase, 6, 1, 1, 3);
    grid->addWidget(cmdBrowse, 6, 4);
    auto* testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(BTestCon);
    grid->addLayout(testRow, 7, 0, 1, 5);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    SSTab1->addTab(connection, texts(308));

    bOk = named(new QPushButton(texts(312)), "bOk");
    bCancel = named(new QPushButton(texts(313)), "bCancel");
    // In a QDialog a push button with autoDefault becomes the default when it has focus. With it
    // off on every button, Enter in a field presses no button.
    for (QPushButton* b : {BDsn, Bnext, cmdBrowse, BTestCon, bOk, bCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(SSTab1);
    all->addLayout(buttons);
    resize(460, 400);

    connect(lstProvider, &QListWidget::currentItemChanged, this, &frmDataLink::onEntryChosen);
    // A double-click does the same as Next: it checks for a chosen entry, then shows the second
    // tab.
    connect(lstProvider, &QListWidget::itemDoubleClicked, this, &frmDataLink::onNext);
    connect(Bnext, &QPushButton::clicked, this, &frmDataLink::onNext);
    connect(BDsn, &QPushButton::clicked, this, &frmDataLink::onCreateDsn);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmDataLink::onBrowse);
    connect(BTestCon, &QPushButton::clicked, this, &frmDataLink::onTest);
    connect(bOk, &QPushButton::clicked, this, &frmDataLink::onOK);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    const LinkForm start = linkFormFrom(connectionString);
    txtServer->setText(start.server);
    txtPort->setText(start.port);
    txtDatabase->setText(start.database);
    txtUserName->setText(start.uid);
    txtPassword->setText(start.pwd);
    // Only one of the two is passed. A stored string naming a data source preselects that data
    // source, otherwise its driver. With an empty string nothing matches, no entry is current, and
    // every field starts disabled.
    fillList(start.dsnMode() ? start.dsn : QString(), start.dsnMode() ? QString() : start.driver);
}

// Lists drivers first, then data sources. A driver is matched after passing the wanted name
// through settings::odbcDriverName, a data source by exact name. When several entries match, the
// last one wins.
void frmDataLink::fillList(const QString& dataSource, const QString& driver)
{
    lstProvider->clear();
    const connconfig::Lists lists = linkLists();
    QListWidgetItem* select = nullptr;
    for (const QString& d : lists.drivers) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (ODBC driver)").arg(d), lstProvider);
        item->setData(kIsDataSource, false);
        item->setData(kName, d);
        item->setData(kDriver, d);
        if (!driver.isEmpty() && settings::odbcDriverName(driver) == d)
            select = item;
    }
    for (const platform::DataSource& ds : lists.dataSources) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (data source, %2)").arg(ds.name, ds.driver), lstProvider);
        item->setData(kIsDataSource, true);
        item->setData(kName, ds.name);
        item->setData(kDriver, ds.driver);
        if (!dataSource.isEmpty() && ds.name == dataSource)
            select = item;
    }
    lstProvider->setCurrentItem(select);
    // Called directly because setCurrentItem(nullptr) emits no change when no item was current.
    // Without this call the enabled fields could stay as they were for the old entry.
    onEntryChosen();
}

bool frmDataLink::entryChosen() const { return lstProvider->currentItem() != nullptr; }

// A data source disables server, port, database and browse. A database-file driver disables
// server, port, user and password, but enables database and browse. Any other driver enables all
// fields but browse. With no entry, every field is disabled.
void frmDataLink::onEntryChosen()
{
    const QListWidgetItem* item = lstProvider->currentItem();
    const bool dataSource = item && item->data(kIsDataSource).toBool();
    const bool file = item && isDatabaseFileDriver(item->data(kDriver).toString());
    // A data source carries its server and database; a database file needs no server
    // and no log-on.
    txtServer->setEnabled(item && !dataSource && !file);
    txtPort->setEnabled(item && !dataSource && !file);
    txtDatabase->setEnabled(item && !dataSource);
    cmdBrowse->setEnabled(item && !dataSource && file);
    txtUserName->setEnabled(item && !file);
    txtPassword->setEnabled(item && !file);
    Option2->setEnabled(item && !file);
}

// Fills either the data source or the driver, never both. Disabled fields are still copied with
// whatever text they hold.
LinkForm frmDataLink::form() const
{
    LinkForm f;
    f.uid = txtUserName->text();
    f.pwd = txtPassword->text();
    if (const QListWidgetItem* item = lstProvider->currentItem()) {
        if (item->data(kIsDataSource).toBool()) {
            f.dsn = item->data(kName).toString();
            f.dsnDriver = item->data(kDriver).toString();
        } else {
            f.driver = item->data(kDriver).toString();
        }
    } else {
        f.driver.clear();
    }
    f.database = txtDatabase->text();
    f.server = txtServer->text();
    f.port = txtPort->text();
    return f;
}

// Only Next and a double-click check for a chosen entry. Clicking the second tab directly is not
// blocked.
void frmDataLink::onNext()
{
    if (!entryChosen()) {
        platform::message(windowTitle(), QStringLiteral("Choose a driver or a data source."), platform::Icon::Warning);
        return;
    }
    SSTab1->setCurrentIndex(1);
}

void frmDataLink::onCreateDsn()
{
    frmODBC odbc(texts_, linkLists().drivers, this);
    odbc.exec();
    // Read before fillList, because clearing the list deletes its items. The list is rebuilt even
    // when the ODBC window was closed without creating anything, since it may have deleted a data
    // source. A deleted data source then matches nothing and the selection clears.
    const QListWidgetItem* item = lstProvider->currentItem();
    if (!odbc.createdName().isEmpty())
        fillList(odbc.createdName(), {});
    else if (item && item->data(kIsDataSource).toBool())
        fillList(item->data(kName).toString(), {});
    else
        fillList({}, item ? item->data(kDriver).toString() : QString());
}

void frmDataLink::onBrowse()
{
    const QString file = chooseDatabaseFile(windowTitle(), txtDatabase->text());
    if (!file.isEmpty())
        txtDatabase->setText(file);
}

void frmDataLink::onTest()
{
    const QString cs = linkConnectionString(form());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty string skips the clock-folder check and is passed to testConnection as it is.
    const QString clockFile = cs.isEmpty() ? QString() : clockFileProblem(cs, clockFolder_);
    // A string that clockFileProblem objects to counts as a failed test, with that problem as the
    // reason. The connection is then never tried.
    const TestResult result = clockFile.isEmpty() ? testConnection(cs) : TestResult{false, clockFile};
    // Restored before the message box, so the wait cursor does not stay over the message.
    QApplication::restoreOverrideCursor();
    if (result.ok)
        platform::message(windowTitle(), QStringLiteral("Test connection succeeded."), platform::Icon::Information);
    else
        platform::message(windowTitle(), QStringLiteral("Test connection failed.\n") + result.reason,
                          platform::Icon::Critical);
}

// built_ changes only here, and only on success. After Cancel, connectionString() returns built_
// unchanged, which starts empty.
void frmDataLink::onOK()
{
    const QString cs = linkConnectionString(form());
    if (cs.isEmpty()) {
        platform::message(windowTitle(), QStringLiteral("Choose a driver or a data source."), platform::Icon::Warning);
        // Goes back to the first tab, where the missing choice is made.
        SSTab1->setCurrentIndex(0);
        return;
    }
    if (const QString clockFile = clockFileProblem(cs, clockFolder_); !clockFile.isEmpty()) {
        platform::message(windowTitle(), clockFile, platform::Icon::Warning);
        return;
    }
    built_ = cs;
    accept();
}

}  // namespace att::dbconfig
