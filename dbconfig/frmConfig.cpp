/*
 * Implements the configuration program's main window: the Data Link of the attendance database,
 * the picture folder, a Language menu, and an OK button that stores them. The constructor builds
 * the widgets with empty captions and loads the stored values and the starting language.
 * applyTexts then fills every caption from texts_, which onBuild also hands to the Data Link
 * window. connection_ holds the full connection string while the field shows it without the
 * password; onBuild replaces it, and onOK checks it and the picture folder before storeConfig.
 */
#include "dbconfig/frmConfig.h"

#include "dbconfig/DbConfig.h"
#include "dbconfig/frmDataLink.h"
#include "dbconfig/WindowParts.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "updater/ServerSettings.h"

#include <QActionGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace att::dbconfig {

frmConfig::frmConfig(QString clockFolder, QString ownProgram, QWidget* parent)
    : QDialog(parent), clockFolder_(std::move(clockFolder)), ownProgram_(std::move(ownProgram))
{
    setObjectName(QStringLiteral("frmConfig"));

    auto* menuBar = named(new QMenuBar(this), "menuBar");
    // The menu and its actions start without text; applyTexts names them.
    MLang = named(menuBar->addMenu(QString()), "MLang");
    MLangEng = named(MLang->addAction(QString()), "MLangEng");
    MLangTha = named(MLang->addAction(QString()), "MLangTha");
    // A QActionGroup is exclusive by default, so checking one language unchecks the other.
    auto* group = new QActionGroup(this);
    for (QAction* a : {MLangEng, MLangTha}) {
        a->setCheckable(true);
        group->addAction(a);
    }

    // Widgets are created without a parent and become children of the window when their layouts
    // are installed on it.
    XPFrame1 = named(new QGroupBox, "XPFrame1");
    Label3 = named(new QLabel, "Label3");
    txtDataLink = named(new QLineEdit, "txtDataLink");
    // Read-only: connection_ changes only through Build, and the field just shows it.
    txtDataLink->setReadOnly(true);
    txtDataLink->setMinimumWidth(440);
    UDBcon = named(new QPushButton, "UDBcon");
    auto* frameLayout = new QHBoxLayout(XPFrame1);
    frameLayout->addWidget(Label3);
    frameLayout->addWidget(txtDataLink, 1);
    frameLayout->addWidget(UDBcon);

    Label5 = named(new QLabel, "Label5");
    txtImagePath = named(new QLineEdit, "txtImagePath");
    cmdImagePath = named(new QPushButton(QStringLiteral("...")), "cmdImagePath");
    cmdImagePath->setFixedWidth(28);
    Label5->setBuddy(txtImagePath);
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(txtImagePath, 1);
    imageRow->addWidget(cmdImagePath);

    Command1 = named(new QPushButton, "Command1");
    Command3 = named(new QPushButton, "Command3");
    // With auto-default off, none of these buttons becomes the default on focus, so Enter does not
    // press them.
    for (QPushButton* b : {UDBcon, cmdImagePath, Command1, Command3})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);

    auto* all = new QVBoxLayout(this);
    all->setMenuBar(menuBar);
    all->addWidget(XPFrame1);
    all->addWidget(Label5);
    all->addLayout(imageRow);
    all->addStretch();
    all->addLayout(buttons);

    connect(MLangEng, &QAction::triggered, this, [this] { setLanguage(kEnglish); });
    connect(MLangTha, &QAction::triggered, this, [this] { setLanguage(kThai); });
    connect(UDBcon, &QPushButton::clicked, this, &frmConfig::onBuild);
    connect(cmdImagePath, &QPushButton::clicked, this, &frmConfig::onChooseImage);
    connect(Command1, &QPushButton::clicked, this, &frmConfig::onOK);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);

    const StoredConfig stored = readConfig();
    // When ServerDB cannot be unsealed, connection_ stays empty, showConnection clears the field
    // so the placeholder asks for a new build, and OK refuses until one is made.
    if (stored.serverDb) {
        connection_ = *stored.serverDb;
    } else {
        txtDataLink->setPlaceholderText(
            QStringLiteral("(stored sealed with a key this user does not have: build it again)"));
    }
    txtImagePath->setText(stored.serverImage);
    showConnection();

    // Thai when the clock uses it and its file is there; English otherwise, silently.
    const QString language = clockLanguage();
    // The English branch leaves texts_ at its default English, and a missing Thai file falls back
    // the same way without a message, unlike setLanguage.
    if (const auto table = loadLanguage(clockFolder_, language); table && language == kThai) {
        texts_.useLanguage(*table);
        language_ = kThai;
        MLangTha->setChecked(true);
    } else {
        MLangEng->setChecked(true);
    }
    applyTexts();
}

bool frmConfig::setLanguage(const QString& language)
{
    const auto table = loadLanguage(clockFolder_, language);
    // By now the action group has already checked the clicked item, so the check goes back to the
    // language still in use; the warning's title uses the current texts.
    if (!table) {
        platform::message(texts_(204),
                          QStringLiteral("There is no %1 language file in %2.")
                              .arg(language, QDir::toNativeSeparators(languageMasterFolder(clockFolder_))),
                          platform::Icon::Warning);
        (language_ == kThai ? MLangTha : MLangEng)->setChecked(true);
        return false;
    }
    // On success the table replaces the previous language before the captions are refreshed.
    texts_.useLanguage(*table);
    language_ = language;
    (language == kThai ? MLangTha : MLangEng)->setChecked(true);
    applyTexts();
    return true;
}

void frmConfig::applyTexts()
{
    // Only this window's numbers are used here; texts_ is passed whole to frmDataLink in onBuild.
    setWindowTitle(texts_(204));
    MLang->setTitle(texts_(201));
    MLangEng->setText(texts_(202));
    MLangTha->setText(texts_(203));
    XPFrame1->setTitle(texts_(301));
    Label3->setText(texts_(302));
    Label5->setText(texts_(303));
    Command1->setText(texts_(304));
    Command3->setText(texts_(305));
    UDBcon->setText(texts_(306));
}

void frmConfig::showConnection()
{
    // The field shows the string without its password, the tooltip repeats it for long strings,
    // and the cursor goes back to the start so the beginning is visible.
    txtDataLink->setText(updater::withoutPassword(connection_));
    txtDataLink->setToolTip(txtDataLink->text());
    txtDataLink->setCursorPosition(0);
}

void frmConfig::onBuild()
{
    // Runs modally; a cancelled Data Link leaves connection_ as it was.
    frmDataLink link(texts_, connection_, clockFolder_, this);
    if (link.exec() != QDialog::Accepted)
        return;
    connection_ = link.connectionString();
    showConnection();
}

void frmConfig::onChooseImage()
{
    // The chooser starts at the typed folder, or at the clock's folder when the field is empty; a
    // cancelled chooser gives an empty string and changes nothing.
    const QString start = txtImagePath->text().isEmpty() ? clockFolder_ : txtImagePath->text();
    const QString folder = platform::chooseFolder(Label5->text(), start);
    if (folder.isEmpty())
        return;
    const ImageFolderCheck check = checkImageFolder(folder);
    // A rejected folder is reported and not put in the field.
    if (check != ImageFolderCheck::Usable) {
        platform::message(windowTitle(), imageFolderProblem(check, folder), platform::Icon::Warning);
        return;
    }
    txtImagePath->setText(folder);
}

void frmConfig::onOK()
{
    if (connection_.isEmpty()) {
        platform::message(windowTitle(), QStringLiteral("Build the Data Link of the attendance database first."),
                          platform::Icon::Warning);
        return;
    }
    // A Data Link stored earlier may name the clock's own file.
    if (const QString clockFile = clockFileProblem(connection_, clockFolder_); !clockFile.isEmpty()) {
        platform::message(windowTitle(), clockFile, platform::Icon::Warning);
        return;
    }
    // Trimmed here so the folder stored is the one that was checked.
    const QString image = txtImagePath->text().trimmed();
    const ImageFolderCheck check = checkImageFolder(image);
    if (check != ImageFolderCheck::Usable) {
        platform::message(windowTitle(), imageFolderProblem(check, image), platform::Icon::Warning);
        txtImagePath->setFocus();
        return;
    }
    // A failed store keeps the window open with what was built and typed.
    QString failure;
    // accept runs only after all three values are stored.
    if (!storeConfig(connection_, image, ownProgram_, &failure)) {
        platform::message(windowTitle(), QStringLiteral("The settings were not saved.\n") + failure,
                          platform::Icon::Critical);
        return;
    }
    accept();
}

}  // namespace att::dbconfig
