/*
 * Builds the export window for one ExportMode: the chosen layout with its field grid and sample
 * line, and filters for raw or labelled data, employees, days and terminals that choices()
 * gathers. The text modes write the selected punches to a file through exportText with the loaded
 * layout; the two attendance modes skip the layout and write labelled punches into the attendance
 * database through exportAttendance. The server modes first ask the server to pull its
 * controllers' logs and pass the server connection on. runBusy wraps every run: the buttons are
 * disabled and the progress bar replaces the sample until finishRun or a caught exception.
 */
#include "export/frmExport.h"

#include "export/ExportLine.h"
#include "export/ExportRuns.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/ToolHelpers.h"
#include "terminaltool/ToolWindows.h"
#include "engine/RunLock.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/QtSaveWaitNotice.h"
#include "shared/ui/WrappingHeader.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace att::exports {

namespace {

using terminaltool::ExportMode;
using terminaltool::kProgramTitle;

// Names a widget and hands it back, so it is built, named and stored in one expression.
template <typename T>
T* named(T* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// One caption serves the window title, the sub-window title, Label4 and the save dialog; a value
// outside the four modes gives an empty string.
QString captionOf(ExportMode mode)
{
    switch (mode) {
    case ExportMode::TerminalText: return QStringLiteral("Export to text");
    case ExportMode::TerminalHv: return QStringLiteral("Export to HV");
    case ExportMode::ServerText: return QStringLiteral("Export ZOF to text file");
    case ExportMode::ServerHv: return QStringLiteral("Export ZOF to HV");
    }
    return {};
}

// The outcome text with the notes of the run under it.
QString withNotes(QString text, QStringList notes, int skippedServerPunches, int unkeyable)
{
    // Pull problems come first, then the skipped server rows, then the unkeyable count; with no
    // notes the text is returned unchanged.
    if (skippedServerPunches > 0)
        notes << QStringLiteral("ข้อมูลจากเซิร์ฟเวอร์ที่ไม่มีรหัสหรือวันที่ %1 รายการ ไม่ได้ส่งออก").arg(skippedServerPunches);
    if (unkeyable > 0)
        notes << unkeyableNote(unkeyable);
    if (!notes.isEmpty())
        text += QLatin1Char('\n') + notes.join(QLatin1Char('\n'));
    return text;
}

// These two modes ignore the chosen layout: setMode disables its controls and the opening layout
// becomes HV_format.
bool writesAttendance(ExportMode mode) { return mode == ExportMode::TerminalHv || mode == ExportMode::ServerHv; }

// The column guide above the sample line: "0" and then "|10" ... "|80".
QString ruler()
{
    QString s = QStringLiteral("0");
    // Each bar sits at column 10k: "0" padded to 10 plus "|10" is 13 long, padded to 20 plus "|20"
    // is 23, and so on.
    for (int k = 1; k <= 8; ++k)
        s = s.leftJustified(10 * k, QLatin1Char(' ')) + QLatin1Char('|') + QString::number(10 * k);
    return s;
}

}  // namespace

frmExport::frmExport(terminaltool::MDIForm1& shell, ExportMode mode, QWidget* parent)
    : QWidget(parent), shell_(shell), mode_(mode), formatHV_(writesAttendance(mode))
{
    setObjectName(QStringLiteral("frmExport"));
    // The pull library is looked for in the tool folder; ZofPull loads it only at the first server
    // run.
    pull_ = std::make_unique<ZofPull>(QDir(shell_.folder().path()).filePath(QStringLiteral("libZofExtend.so")));
    auto* root = new QVBoxLayout(this);
    Label4 = named(new QLabel(this), QStringLiteral("Label4"));
    QFont big = Label4->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label4->setFont(big);
    root->addWidget(Label4);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(named(new QLabel(QStringLiteral("รูปแบบ"), this), QStringLiteral("Label3")));
    cmbFileFormat = named(new QComboBox(this), QStringLiteral("cmbFileFormat"));
    cmbFileFormat->setEditable(true);
    cmbFileFormat->setEditText(QStringLiteral("FileFormat"));
    cmbFileFormat->setMinimumWidth(200);
    formatRow->addWidget(cmbFileFormat, 1);
    cmdNew = named(new QPushButton(QStringLiteral("New"), this), QStringLiteral("cmdNew"));
    cmdNew->setToolTip(QStringLiteral("New format export"));
    cmdEdit = named(new QPushButton(QStringLiteral("Edit"), this), QStringLiteral("cmdEdit"));
    cmdEdit->setToolTip(QStringLiteral("Edit format export"));
    formatRow->addWidget(cmdNew);
    formatRow->addWidget(cmdEdit);
    root->addLayout(formatRow);

    auto* fraExport = named(new QGroupBox(QStringLiteral("ฟิลด์ส่งออก"), this), QStringLiteral("fraExport"));
    auto* fe = new QVBoxLayout(fraExport);
    MSHFlexGrid2 = named(new QTableWidget(0, 2, fraExport), QStringLiteral("MSHFlexGrid2"));
    MSHFlexGrid2->setHorizontalHeader(new shared::WrappingHeader(MSHFlexGrid2));  // "ความกว้าง" in its column
    MSHFlexGrid2->setHorizontalHeaderLabels({QStringLiteral("ฟิลด์ข้อมูล"), QStringLiteral("ความกว้าง")});
    // Sizes are integer divisions: 3680/15 = 245 and 800/15 = 53 pixels, and the fixed width
    // 4480/15 + 4 = 302.
    MSHFlexGrid2->setColumnWidth(0, 3680 / 15);
    MSHFlexGrid2->setColumnWidth(1, 800 / 15);
    MSHFlexGrid2->verticalHeader()->hide();
    MSHFlexGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSHFlexGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSHFlexGrid2->setFixedWidth((3680 + 800) / 15 + 4);
    MSHFlexGrid2->setMinimumHeight(140);
    fe->addWidget(MSHFlexGrid2);

    auto* fraSample = named(new QGroupBox(QStringLiteral("ตัวอย่าง"), this), QStringLiteral("fraSample"));
    auto* fs = new QVBoxLayout(fraSample);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The ruler and the sample line scroll together, so that the window fits the shell's
    // work area however long the ruler is.
    auto* sampleScroll = new QScrollArea(fraSample);
    sampleScroll->setFrameShape(QFrame::NoFrame);
    sampleScroll->setWidgetResizable(true);
    sampleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sampleLines = new QWidget(sampleScroll);
    auto* sl = new QVBoxLayout(sampleLines);
    sl->setContentsMargins(0, 0, 0, 0);
    Label2 = named(new QLabel(ruler(), sampleLines), QStringLiteral("Label2"));
    Label2->setFont(fixed);
    txtSimpleExport = named(new QLineEdit(QStringLiteral("12345678  123456789"), sampleLines), QStringLiteral("txtSimpleExport"));
    txtSimpleExport->setReadOnly(true);
    txtSimpleExport->setFont(fixed);
    sl->addWidget(Label2);
    sl->addWidget(txtSimpleExport);
    sampleScroll->setWidget(sampleLines);
    sampleScroll->setMinimumWidth(240);
    // The height fits the ruler and the sample plus the horizontal scroll bar, the only scroll bar
    // allowed.
    sampleScroll->setFixedHeight(sampleLines->sizeHint().height() +
                                 sampleScroll->horizontalScrollBar()->sizeHint().height());
    fs->addWidget(sampleScroll);
    ProgressBar1 = named(new QProgressBar(fraSample), QStringLiteral("ProgressBar1"));
    // The bar takes the sample line's place only while setRunning(true) is in force.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    fs->addWidget(ProgressBar1);
    fs->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addWidget(fraExport);
    middle->addWidget(fraSample, 1);
    root->addLayout(middle);

    auto* filters = new QGridLayout;
    auto* fraData = named(new QGroupBox(this), QStringLiteral("fraDataType"));
    auto* fd = new QVBoxLayout(fraData);
    optDataType[0] = named(new QRadioButton(QStringLiteral("ข้อมูลดิบ"), fraData), QStringLiteral("optDataType_0"));
    optDataType[1] = named(new QRadioButton(QStringLiteral("ข้อมูลกรอง"), fraData), QStringLiteral("optDataType_1"));
    optDataType[0]->setChecked(true);
    fd->addWidget(optDataType[0]);
    fd->addWidget(optDataType[1]);
    filters->addWidget(fraData, 0, 0);

    auto* fraEmployee = named(new QGroupBox(QStringLiteral("เลือกพนักงาน"), this), QStringLiteral("fraEmployee"));
    auto* fem = new QGridLayout(fraEmployee);
    OptSearch[0] = named(new QRadioButton(QStringLiteral("ทั้งหมด"), fraEmployee), QStringLiteral("OptSearch_0"));
    OptSearch[1] = named(new QRadioButton(QStringLiteral("เลือกรหัส"), fraEmployee), QStringLiteral("OptSearch_1"));
    txtEmployee = named(new QLineEdit(fraEmployee), QStringLiteral("txtEmployee"));
    cmdSearch = named(new QPushButton(QStringLiteral("เลือก..."), fraEmployee), QStringLiteral("cmdSearch"));
    fem->addWidget(OptSearch[0], 0, 0);
    fem->addWidget(OptSearch[1], 1, 0);
    fem->addWidget(txtEmployee, 1, 1);
    fem->addWidget(cmdSearch, 1, 2);
    filters->addWidget(fraEmployee, 0, 1);

    auto* fraSearch = named(new QGroupBox(QStringLiteral("เลือกวันที่"), this), QStringLiteral("fraSearch"));
    auto* fsr = new QGridLayout(fraSearch);
    Option1 = named(new QRadioButton(QStringLiteral("ทุกวัน"), fraSearch), QStringLiteral("Option1"));
    Option2 = named(new QRadioButton(QStringLiteral("เลือกวัน"), fraSearch), QStringLiteral("Option2"));
    const QDate today = platform::currentClock().now().date();
    for (int i = 0; i < 2; ++i) {
        dtpExport[i] = named(new QDateEdit(today, fraSearch), QStringLiteral("dtpExport_%1").arg(i));
        dtpExport[i]->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dtpExport[i]->setCalendarPopup(true);
    }
    fsr->addWidget(Option1, 0, 0);
    fsr->addWidget(Option2, 1, 0);
    fsr->addWidget(named(new QLabel(QStringLiteral("เริ่ม"), fraSearch), QStringLiteral("Label1_0")), 0, 1);
    fsr->addWidget(dtpExport[0], 0, 2);
    fsr->addWidget(named(new QLabel(QStringLiteral("ถึง"), fraSearch), QStringLiteral("Label1_1")), 1, 1);
    fsr->addWidget(dtpExport[1], 1, 2);
    filters->addWidget(fraSearch, 1, 0);

    auto* frame2 = named(new QGroupBox(QStringLiteral("เลือกเครื่องลงเวลา"), this), QStringLiteral("Frame2"));
    auto* ft = new QGridLayout(frame2);
    Option3 = named(new QRadioButton(QStringLiteral("ทั้งหมด"), frame2), QStringLiteral("Option3"));
    Option4 = named(new QRadioButton(QStringLiteral("เลือกเครื่อง"), frame2), QStringLiteral("Option4"));
    txtFID = named(new QLineEdit(frame2), QStringLiteral("txtFID"));
    XPButton1 = named(new QPushButton(QStringLiteral("เลือก..."), frame2), QStringLiteral("XPButton1"));
    ft->addWidget(Option3, 0, 0);
    ft->addWidget(Option4, 1, 0);
    ft->addWidget(txtFID, 1, 1);
    ft->addWidget(XPButton1, 1, 2);
    filters->addWidget(frame2, 1, 1);
    root->addLayout(filters);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdExport = named(new QPushButton(QStringLiteral("ส่งออกเป็นไฟล์"), this), QStringLiteral("cmdExport"));
    cmdZFOSQLExport = named(new QPushButton(QStringLiteral("ส่งออกเป็นไฟล์"), this), QStringLiteral("cmdZFOSQLExport"));
    cmdExportHV = named(new QPushButton(QStringLiteral("ส่งออกไปยัง Horvane"), this), QStringLiteral("cmdExportHV"));
    cmdZEDEDItoHV = named(new QPushButton(QStringLiteral("ส่งออกไปยัง Horvane"), this), QStringLiteral("cmdZEDEDItoHV"));
    cmdCancel = named(new QPushButton(QStringLiteral("ออก"), this), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdExport, cmdZFOSQLExport, cmdExportHV, cmdZEDEDItoHV, cmdCancel})
        buttons->addWidget(b);
    root->addLayout(buttons);


    // Choosing "all" disables the ID box and its picker button; the day and terminal pairs below
    // follow the same pattern.
    connect(OptSearch[0], &QRadioButton::toggled, this, [this](bool on) {
        cmdSearch->setEnabled(!on);
        txtEmployee->setEnabled(!on);
    });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        dtpExport[0]->setEnabled(!on);
        dtpExport[1]->setEnabled(!on);
    });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) {
        XPButton1->setEnabled(!on);
        txtFID->setEnabled(!on);
    });
    connect(cmbFileFormat, &QComboBox::activated, this, [this] { cmbFileFormat_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, &frmExport::cmdExport_Click);
    connect(cmdExportHV, &QPushButton::clicked, this, &frmExport::cmdExportHV_Click);
    connect(cmdZFOSQLExport, &QPushButton::clicked, this, &frmExport::cmdZFOSQLExport_Click);
    connect(cmdZEDEDItoHV, &QPushButton::clicked, this, &frmExport::cmdZEDEDItoHV_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmExport::cmdSearch_Click);
    connect(XPButton1, &QPushButton::clicked, this, &frmExport::XPButton1_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExport::cmdCancel_Click);
    connect(cmdNew, &QPushButton::clicked, this, [this] { emit editorRequested(true); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { emit editorRequested(false); });

    // Load.
    OptSearch[1]->setChecked(true);
    // Each pair is checked one way and then the other, so the "all" option's toggled handler runs
    // with on = true and the dependent controls start disabled.
    OptSearch[0]->setChecked(true);
    Option2->setChecked(true);
    Option1->setChecked(true);
    Option4->setChecked(true);
    Option3->setChecked(true);
    // Names come from the format folder; the placeholder edit text stays only when the folder
    // holds no layout.
    const QStringList names = terminaltool::LoadFormatList(shell_.folder().formatFolder());
    cmbFileFormat->addItems(names);
    cmbFileFormat->setEditText(QStringLiteral("FileFormat"));
    if (!names.isEmpty()) {
        // The attendance modes open HV_format; the text modes open the name saved after the last
        // run, "Default" when none was saved.
        const QString remembered =
            formatHV_ ? QStringLiteral("HV_format")
                      : terminaltool::ReadIniValue(terminaltool::kSection, terminaltool::key::FormatName,
                                                   QStringLiteral("Default"), shell_.folder().settingsFile());
        QString rememberedProblem;
        // indexOf gives -1 for an unknown name, which openingLayout treats as the first entry.
        cmbFileFormat->setCurrentIndex(openingLayout(names, int(names.indexOf(remembered)), &rememberedProblem));
        cmbFileFormat_Click();
        // A damaged remembered layout is reported after a working one was opened in its place.
        if (!rememberedProblem.isEmpty())
            platform::message(kProgramTitle, rememberedProblem, platform::Icon::Critical);
    }
    setMode(mode);
}

frmExport::~frmExport() = default;

// One export button is shown per mode; the data type, layout list, New and Edit stay enabled only
// for the text modes.
void frmExport::setMode(ExportMode mode)
{
    mode_ = mode;
    setWindowTitle(captionOf(mode));
    if (auto* sub = parentWidget())
        sub->setWindowTitle(captionOf(mode));
    Label4->setText(captionOf(mode));
    cmdExport->setVisible(mode == ExportMode::TerminalText);
    cmdExportHV->setVisible(mode == ExportMode::TerminalHv);
    cmdZFOSQLExport->setVisible(mode == ExportMode::ServerText);
    cmdZEDEDItoHV->setVisible(mode == ExportMode::ServerHv);
    const bool layoutOn = !writesAttendance(mode);
    optDataType[0]->setEnabled(layoutOn);
    optDataType[1]->setEnabled(layoutOn);
    cmbFileFormat->setEnabled(layoutOn);
    cmdNew->setEnabled(layoutOn);
    cmdEdit->setEnabled(layoutOn);
}

// A name saved for the first time is appended; matching is case-sensitive, so "a" and "A" are
// separate entries. The layout is then reread from its file.
void frmExport::layoutSaved(const QString& name)
{
    int at = cmbFileFormat->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at < 0) {
        cmbFileFormat->addItem(name);
        at = cmbFileFormat->count() - 1;
    }
    cmbFileFormat->setCurrentIndex(at);
    loadLayout(name);
}

// An entry is returned only when the edit text equals it exactly; any other typed text gives an
// empty name.
QString frmExport::chosenLayoutName() const
{
    const int at = cmbFileFormat->findText(cmbFileFormat->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return at < 0 ? QString() : cmbFileFormat->itemText(at);
}

// The ID and terminal boxes are split even when "all" is chosen; the chosen flags tell the run
// whether the lists apply.
ExportChoices frmExport::choices() const
{
    ExportChoices c;
    c.chosenIds = OptSearch[1]->isChecked();
    c.ids = splitList(txtEmployee->text());
    c.processed = optDataType[1]->isChecked();
    c.chosenDays = Option2->isChecked();
    c.d1 = ConVDate(dtpExport[0]->date());
    c.d2 = ConVDate(dtpExport[1]->date());
    c.chosenTerminals = Option4->isChecked();
    c.terminals = splitList(txtFID->text());
    return c;
}

// An empty list leaves the box as it was; IDs are joined with commas, the separator splitList
// reads back.
void frmExport::setPickedEmployees(const QStringList& ids)
{
    if (!ids.isEmpty())
        txtEmployee->setText(ids.join(QLatin1Char(',')));
}

void frmExport::setPickedTerminals(const QStringList& ids)
{
    if (!ids.isEmpty())
        txtFID->setText(ids.join(QLatin1Char(',')));
}

int frmExport::openingLayout(const QStringList& names, int remembered, QString* rememberedProblem) const
{
    // The remembered layout first, then the list in order: a damaged one is passed over
    // while one that loads is found. When none loads, the first of them is chosen (and its
    // loading tells why).
    const int first = std::max(0, remembered);
    QList<int> order{first};
    for (int i = 0; i < names.size(); ++i)
        if (i != first)
            order << i;
    for (int i : order) {
        ExportLayout probe;
        const auto problem = readLayout(probe, layoutFile(shell_.folder().formatFolder(), names[i]));
        if (!problem)
            return i;
        // Only the remembered layout's failure is kept; others are passed over without a message.
        if (i == remembered)
            *rememberedProblem = *problem;
    }
    // When none loads nothing is kept here, since loading the first layout afterwards shows its
    // own problem.
    rememberedProblem->clear();
    return first;
}

void frmExport::cmbFileFormat_Click()
{
    // activated fires only on a user choice; the constructor and layoutSaved reach loading
    // directly.
    const int i = cmbFileFormat->currentIndex();
    if (i < 0)
        return;
    loadLayout(cmbFileFormat->itemText(i));
}

void frmExport::loadLayout(const QString& name)
{
    // An empty problem means the file loaded; the text is kept so layoutUsable can repeat it
    // later.
    layoutProblem_ = readLayout(layout_, layoutFile(shell_.folder().formatFolder(), name)).value_or(QString());
    showLayout();
    if (!layoutProblem_.isEmpty())
        platform::message(kProgramTitle, layoutProblem_, platform::Icon::Critical);
}

// A layout without fields blocks a text run; the message is the last load problem when there was
// one.
bool frmExport::layoutUsable()
{
    if (!layout_.fields.empty())
        return true;
    platform::message(kProgramTitle,
                      layoutProblem_.isEmpty() ? QStringLiteral("No export layout is loaded: choose a layout first.")
                                               : layoutProblem_,
                      platform::Icon::Critical);
    return false;
}

void frmExport::showLayout()
{
    MSHFlexGrid2->setRowCount(0);
    for (const ExportField& f : layout_.fields) {
        const int r = MSHFlexGrid2->rowCount();
        MSHFlexGrid2->insertRow(r);
        MSHFlexGrid2->setItem(r, 0, new QTableWidgetItem(f.kind));
        MSHFlexGrid2->setItem(r, 1, new QTableWidgetItem(f.width));
    }
    txtSimpleExport->setText(GetSimpleText(layout_));
}

void frmExport::setRunning(bool running)
{
    // running_ guards runText and runAttendance, and disabling Exit as well keeps the window from
    // closing mid-run.
    running_ = running;
    for (QPushButton* b : {cmdExport, cmdExportHV, cmdZFOSQLExport, cmdZEDEDItoHV, cmdCancel})
        b->setEnabled(!running);
    if (running) {
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        txtSimpleExport->hide();
    } else {
        ProgressBar1->hide();
        txtSimpleExport->show();
    }
}

void frmExport::progress(int percent)
{
    ProgressBar1->setValue(percent);
    // Repaints the bar during the run while excluding user input, so clicks are not handled until
    // the run ends.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmExport::finishRun(const QString& text)
{
    // The current layout name is saved at every completed run; only the text modes read it back at
    // opening.
    terminaltool::WriteIniValue(terminaltool::kSection, terminaltool::key::FormatName, cmbFileFormat->currentText(),
                                shell_.folder().settingsFile());
    setRunning(false);
    platform::message(kProgramTitle, text, platform::Icon::Information);
}

QStringList frmExport::pullServer()
{
    // The answer chooses whether controllers erase what they hand over (1) or keep it (0).
    const bool erase = platform::question(QStringLiteral("จัดการข้อมูลในเครื่องสแกน"),
                                          QStringLiteral("ลบข้อมูลในเครื่องสแกนหลังนำเข้าข้อมูลแล้ว"));
    db::Connection* zof = shell_.connections().cnZOF();
    // An unopened server database becomes the only note; the run itself checks the connection
    // again.
    if (!zof)
        return {QStringLiteral("The server's database is not open.")};
    const QString settings = shell_.folder().settingsFile();
    const QString address =
        terminaltool::ReadIniValue(terminaltool::kSection, terminaltool::key::IPSQL, QString(), settings);
    return pull_->ImportZofLog(*zof, address, terminaltool::zofPassword(settings), erase ? 1 : 0).problems;
}

bool frmExport::daysInOrder()
{
    // Compared as the run reads them: in the Christian era.
    if (!Option2->isChecked() || ConVDate(dtpExport[0]->date()) <= ConVDate(dtpExport[1]->date()))
        return true;
    // The message shows both days as the date boxes display them.
    const QString shown = QStringLiteral("dd/MM/yyyy");
    platform::message(kProgramTitle,
                      QStringLiteral("The first day (เริ่ม) %1 is after the last day (ถึง) %2: nothing was exported. "
                                     "Choose a first day on or before the last day.")
                          .arg(dtpExport[0]->date().toString(shown), dtpExport[1]->date().toString(shown)),
                      platform::Icon::Critical);
    return false;
}

void frmExport::runText(bool server)
{
    // Checks run in order: busy, usable layout, days in order; then the pull, then the target
    // file, so a cancelled file dialog still leaves the pull done.
    if (running_ || !layoutUsable() || !daysInOrder())
        return;
    QStringList notes;
    if (server)
        notes = pullServer();
    const QString target = platform::chooseSaveFile(
        captionOf(mode_), shell_.folder().path(), QString(),
        QStringLiteral("Text Files (*.Txt);;Excle Files (*.Xls);;All Files (*.*)"));
    if (target.isEmpty())
        return;
    db::Connection* work = shell_.connections().cnLocal();
    db::Connection* zof = server ? shell_.connections().cnZOF() : nullptr;
    // A missing connection is reported before runBusy, so the progress bar never shows.
    if (!work || (server && !zof)) {
        platform::message(kProgramTitle, QStringLiteral("The database of the export is not open."), platform::Icon::Critical);
        return;
    }
    // runBusy calls the lambda at once, so capturing target, notes and the connections by
    // reference is enough.
    runBusy(QString(), [&] {
        const ExportChoices c = choices();
        int skipped = 0;
        // skipped counts server rows without a user or a date; r.unkeyable adds its own note in
        // withNotes.
        const RunResult r = exportText(*work, zof, c, layout_, target, [this](int p) { progress(p); }, &skipped);
        finishRun(withNotes(r.noData ? kNoData : kExportDone, notes, skipped, r.unkeyable));
    });
}

void frmExport::runAttendance(bool server)
{
    // No layout is needed here, unlike runText.
    if (running_ || !daysInOrder())
        return;
    QStringList notes;
    if (server)
        notes = pullServer();
    db::Connection* work = shell_.connections().cnLocal();
    db::Connection* hv = shell_.connections().cnHV();
    db::Connection* zof = server ? shell_.connections().cnZOF() : nullptr;
    if (!work || !hv || (server && !zof)) {
        platform::message(kProgramTitle, QStringLiteral("The database of the export is not open."), platform::Icon::Critical);
        return;
    }
    // A wait for another program's lock on the attendance database (another program
    // writing its file, another import into the server database) shows in the window.
    shared::QtSaveWaitNotice otherWork;
    const engine::OtherWorkWaitNoticeScope otherWorkScope(otherWork);
    runBusy(QStringLiteral("Nothing was written: "), [&] {
        ExportChoices c = choices();
        c.processed = true;  // punches go into the attendance database labelled IN or OUT
        int skipped = 0;
        const auto rows = selectRows(*work, zof, c, &skipped);
        const RunResult r = exportAttendance(*work, *hv, rows, [this](int p) { progress(p); });
        // With data, the outcome gives the count written and the count not saved for being neither
        // IN nor OUT.
        const QString text =
            r.noData ? kNoData
                     : kExportDone + QStringLiteral("\nบันทึกแล้ว %1 รายการ  ไม่ได้บันทึก (ไม่ใช่ทั้งเข้าและออก) %2 รายการ")
                                         .arg(r.written)
                                         .arg(r.skipped);
        finishRun(withNotes(text, notes, skipped, r.unkeyable));
    });
}

QString frmExport::failureText(const db::DbError& e) const
{
    // Another program's lock on the attendance database that outlasted the wait: said
    // as such, not with the driver's words.
    db::Connection* hv = shell_.connections().cnHV();
    if (hv && db::lockWaitRanOut(*hv, e))
        return QStringLiteral("another program kept the attendance database locked for longer than this program "
                              "waits for it. Export again once that program has finished.\nDetail: %1")
            .arg(e.text());
    return e.text();
}

// Only db::DbError and std::exception are caught, and each resets the window before its message.
// On success work itself calls finishRun. failurePrefix goes before the message: "Nothing was
// written: " for the attendance runs, nothing for the text runs.
void frmExport::runBusy(const QString& failurePrefix, const std::function<void()>& work)
{
    setRunning(true);
    try {
        work();
    } catch (const db::DbError& e) {
        setRunning(false);
        platform::message(kProgramTitle, failurePrefix + failureText(e), platform::Icon::Critical);
    } catch (const std::exception& e) {
        setRunning(false);
        platform::message(kProgramTitle, failurePrefix + QString::fromStdString(e.what()), platform::Icon::Critical);
    }
}

// The four export buttons map onto the two runs, with server set for the ZOF variants.
void frmExport::cmdExport_Click() { runText(false); }
void frmExport::cmdZFOSQLExport_Click() { runText(true); }
void frmExport::cmdExportHV_Click() { runAttendance(false); }
void frmExport::cmdZEDEDItoHV_Click() { runAttendance(true); }
// The window only emits a request here; setPickedEmployees and setPickedTerminals fill the boxes
// from a non-empty list.
void frmExport::cmdSearch_Click() { emit employeePickerRequested(); }
void frmExport::XPButton1_Click() { emit terminalPickerRequested(); }
void frmExport::cmdCancel_Click() { terminaltool::closeChild(this); }

}  // namespace att::exports
