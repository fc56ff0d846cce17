/*
 * Creates and deletes the user's own data sources. The driver list comes from the caller, and the
 * name box offers userDataSourceNames. Add and Delete both read the trimmed name, and both refuse
 * the time clock's data source. Add asks before replacing an existing name, and on success keeps
 * the name in created_ and closes the window. Delete asks first, then refreshes the names and
 * leaves the window open.
 */
#include "dbconfig/frmODBC.h"

#include "dbconfig/DbConfig.h"
#include "dbconfig/WindowParts.h"
#include "platform/Prompt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace att::dbconfig {

namespace {

// Why the clock's data source is left as it is; `more` follows the reason.
QString clockDataSourceRefusal(const QString& name, const QString& more)
{
    // `more` is appended directly after "for the clock", so each caller ends the sentence itself.
    return QStringLiteral("\"%1\" is the time clock's own data source: the clock and the updater open the clock's "
                          "local database through it. It is kept for the clock%2")
        .arg(name, more);
}

}  // namespace

frmODBC::frmODBC(const ConfigTexts& texts, const QStringList& drivers, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmODBC"));
    setWindowTitle(texts(206));

    cboDriver = named(new QComboBox, "cboDriver");
    cboDriver->addItems(drivers);
    cboDSNName = named(new QComboBox, "cboDSNName");
    cboDSNName->setEditable(true);
    // The typed name is never added to the list, which holds only names read by fillNames.
    cboDSNName->setInsertPolicy(QComboBox::NoInsert);
    txtDatabase = named(new QLineEdit, "txtDatabase");
    txtDatabase->setMinimumWidth(260);
    cmdBrowse = named(new QPushButton(QStringLiteral("...")), "cmdBrowse");
    cmdBrowse->setFixedWidth(28);
    cmdAddDSN = named(new QPushButton(texts(321)), "cmdAddDSN");
    cmdDeleteDSN = named(new QPushButton(texts(322)), "cmdDeleteDSN");
    for (QPushButton* b : {cmdBrowse, cmdAddDSN, cmdDeleteDSN})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    auto label = [&](const char* name, int number, QWidget* buddy, int row) {
        auto* l = named(new QLabel(texts(number)), name);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    label("Label1", 323, cboDriver, 0);
    grid->addWidget(cboDriver, 0, 1, 1, 2);
    label("Label2", 324, cboDSNName, 1);
    grid->addWidget(cboDSNName, 1, 1, 1, 2);
    label("Label3", 325, txtDatabase, 2);
    grid->addWidget(txtDatabase, 2, 1);
    grid->addWidget(cmdBrowse, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAddDSN);
    buttons->addWidget(cmdDeleteDSN);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttons);

    connect(cboDriver, &QComboBox::currentIndexChanged, this, &frmODBC::onDriverChosen);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmODBC::onBrowse);
    connect(cmdAddDSN, &QPushButton::clicked, this, &frmODBC::onAdd);
    connect(cmdDeleteDSN, &QPushButton::clicked, this, &frmODBC::onDelete);
    // addItems above ran before the signal was connected, so the first onDriverChosen call is made
    // by hand. With no drivers, Add stays disabled.
    fillNames();
    onDriverChosen();
}

void frmODBC::fillNames()
{
    cboDSNName->clear();
    cboDSNName->addItems(userDataSourceNames());
    // Starts with a blank name rather than the first existing data source.
    cboDSNName->setCurrentIndex(-1);
    cboDSNName->setEditText(QString());
}

void frmODBC::onDriverChosen()
{
    // Only the browse button follows the driver; the database field is always editable.
    cmdBrowse->setEnabled(isDatabaseFileDriver(cboDriver->currentText()));
    cmdAddDSN->setEnabled(cboDriver->count() > 0);
}

void frmODBC::onBrowse()
{
    const QString file = chooseDatabaseFile(windowTitle(), txtDatabase->text());
    if (!file.isEmpty())
        txtDatabase->setText(file);
}

void frmODBC::onAdd()
{
    const QString title = windowTitle();
    const QString name = cboDSNName->currentText().trimmed();
    const QString driver = cboDriver->currentText();
    if (name.isEmpty()) {
        platform::message(title, QStringLiteral("Type a name for the data source."), platform::Icon::Warning);
        return;
    }
    if (isClockDataSource(name)) {
        platform::message(title,
                          clockDataSourceRefusal(name, QStringLiteral("; choose another name for the data source.")),
                          platform::Icon::Warning);
        return;
    }
    // The question's default answer is No.
    if (dataSourceExists(name)
        && !platform::question(title, QStringLiteral("A data source named \"%1\" exists already. Replace it?").arg(name),
                               platform::Button::No))
        return;
    if (!createUserDataSource(driver, name, txtDatabase->text())) {
        // A missing database file has been reported already.
        if (!isDatabaseFileDriver(driver) || QFileInfo(txtDatabase->text().trimmed()).isFile())
            platform::message(title, QStringLiteral("The data source \"%1\" could not be created.").arg(name),
                              platform::Icon::Critical);
        return;
    }
    // Set only after creating succeeds. frmDataLink reads it to preselect the new data source.
    created_ = name;
    accept();
}

void frmODBC::onDelete()
{
    const QString title = windowTitle();
    const QString name = cboDSNName->currentText().trimmed();
    // An empty name does nothing and shows no message.
    if (name.isEmpty())
        return;
    if (isClockDataSource(name)) {
        platform::message(title, clockDataSourceRefusal(name, QStringLiteral(".")), platform::Icon::Warning);
        return;
    }
    // Only names from the user's own list can be deleted; any other name is refused with a
    // message.
    if (!userDataSourceNames().contains(name)) {
        platform::message(title, QStringLiteral("\"%1\" is not one of your own data sources.").arg(name),
                          platform::Icon::Warning);
        return;
    }
    if (!platform::question(title, QStringLiteral("Delete the data source \"%1\"?").arg(name), platform::Button::No))
        return;
    if (!deleteUserDataSource(name))
        platform::message(title, QStringLiteral("The data source \"%1\" could not be deleted.").arg(name),
                          platform::Icon::Critical);
    // Runs whether or not deleting succeeded. It also blanks the typed name.
    fillNames();
}

}  // namespace att::dbconfig
