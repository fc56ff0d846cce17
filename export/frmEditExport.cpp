/*
 * Builds the layout editor window over its own LayoutEditor: the left grid lists every field kind
 * from allFields(), the right grid mirrors editor_.layout().fields, and the Format panel shows
 * only the controls for the selected field's kind. Each widget change goes straight to editor_
 * and, where it shows in the output, is followed by rebuildSample(). Refills done by code set
 * filling_, so index changes fired by setCurrentIndex are not written back as edits. Saving checks
 * the name, a non-empty field list and the code page, asks before replacing another layout's file,
 * writes, calls onSaved_ and closes.
 */
#include "export/frmEditExport.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "terminaltool/ToolWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace att::exports {

namespace {

// Sets the object name and hands back the same pointer, so a widget is created, named and stored
// in one expression.
template <typename T>
T* named(T* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// Builds a read-only two-column grid with one selectable row at a time. Sizes are integer
// divisions: column 0 is 2000/15 = 133 pixels, column 1 is 600/15 = 40, and the fixed width is
// (2600 + extraWidth)/15 + 4, which gives 177 for the kinds grid and 194 for the export grid with
// extraWidth 250.
QTableWidget* fieldGrid(QWidget* parent, const QString& name, int extraWidth)
{
    auto* g = named(new QTableWidget(0, 2, parent), name);
    g->setHorizontalHeaderLabels({QStringLiteral("ฟิลด์ข้อมูล"), QStringLiteral("ความกว้าง")});
    g->setColumnWidth(0, 2000 / 15);
    g->setColumnWidth(1, 600 / 15);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setFixedWidth((2600 + extraWidth) / 15 + 4);
    g->setMinimumHeight(180);
    return g;
}

// Captions indexed by the same number as optDelimiter and DelimiterOption(i) in the loop below,
// which creates exactly six buttons.
const char* const kDelimiterCaptions[6] = {"Semicolon(;)", "Comma(,)", "Space( )", "Tab(      )", "Custom..", "Non"};

}  // namespace

frmEditExport::frmEditExport(const QString& formatFolder, LayoutEditor editor, bool newLayout, const QString& name,
                             QWidget* parent)
    : QWidget(parent), folder_(formatFolder), editor_(std::move(editor)), newLayout_(newLayout), loadedName_(name)
{
    setObjectName(QStringLiteral("frmEditExport"));
    setWindowTitle(QStringLiteral("แก้ไขรูปแบบ"));
    auto* root = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(named(new QLabel(QStringLiteral("ชื่อรูปแบบ"), this), QStringLiteral("lbl_4")));
    txtFileName = named(new QLineEdit(name, this), QStringLiteral("txtFileName"));
    nameRow->addWidget(txtFileName, 1);
    // txtViewName is never shown; it only carries the layout's viewName so the save can copy it
    // back into the layout it writes.
    txtViewName = named(new QLineEdit(editor_.layout().viewName, this), QStringLiteral("txtViewName"));
    txtViewName->hide();
    root->addLayout(nameRow);

    auto* grids = new QHBoxLayout;
    auto* fraExport = named(new QGroupBox(QStringLiteral("ฟิลด์ทั้งหมด"), this), QStringLiteral("fraExport"));
    auto* fe = new QVBoxLayout(fraExport);
    MSHFlexGrid1 = fieldGrid(fraExport, QStringLiteral("MSHFlexGrid1"), 0);
    // The kinds grid is filled once here; its row number is the kind index that cmdAdd_Click
    // passes to editor_.add().
    for (const ExportField& f : allFields()) {
        const int r = MSHFlexGrid1->rowCount();
        MSHFlexGrid1->insertRow(r);
        MSHFlexGrid1->setItem(r, 0, new QTableWidgetItem(f.kind));
        MSHFlexGrid1->setItem(r, 1, new QTableWidgetItem(f.width));
    }
    fe->addWidget(MSHFlexGrid1);
    grids->addWidget(fraExport);

    auto* commands = new QVBoxLayout;
    QPushButton* cmdAdd = named(new QPushButton(QStringLiteral("เลือก"), this), QStringLiteral("cmdAdd"));
    QPushButton* cmdDelete = named(new QPushButton(QStringLiteral("ลบ"), this), QStringLiteral("cmdDelete"));
    QPushButton* cmdUp = named(new QPushButton(QStringLiteral("ขึ้น"), this), QStringLiteral("cmdUp"));
    QPushButton* cmdDown = named(new QPushButton(QStringLiteral("ลง"), this), QStringLiteral("cmdDown"));
    commands->addStretch();
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdUp, cmdDown})
        commands->addWidget(b);
    commands->addStretch();
    grids->addLayout(commands);

    auto* frame1 = named(new QGroupBox(QStringLiteral("ฟิลด์ส่งออก"), this), QStringLiteral("Frame1"));
    auto* f1 = new QVBoxLayout(frame1);
    MSHFlexGrid2 = fieldGrid(frame1, QStringLiteral("MSHFlexGrid2"), 250);
    f1->addWidget(MSHFlexGrid2);
    grids->addWidget(frame1);

    Format = named(new QGroupBox(QStringLiteral("รูปแบบฟิลด์"), this), QStringLiteral("Format"));
    auto* fp = new QGridLayout(Format);
    Label1 = named(new QLabel(Format), QStringLiteral("Label1"));
    fp->addWidget(Label1, 0, 0, 1, 3);
    auto* lblWidth = named(new QLabel(QStringLiteral("ความกวาง"), Format), QStringLiteral("lbl_1"));
    txtFormatData = named(new QLineEdit(Format), QStringLiteral("txtFormatData_1"));
    // The filter sees each key press in the width box before the line edit does, so a rejected key
    // never reaches the text.
    txtFormatData->installEventFilter(this);
    auto* lblAlign = named(new QLabel(QStringLiteral("ตำแหน่ง"), Format), QStringLiteral("lbl_2"));
    cmbAlignmentData = named(new QComboBox(Format), QStringLiteral("cmbAlignmentData"));
    cmbAlignmentData->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")});
    auto* lblPad = named(new QLabel(QStringLiteral("ตัวแทรก"), Format), QStringLiteral("lbl_8"));
    txtStr = named(new QLineEdit(QStringLiteral("0"), Format), QStringLiteral("txtStr"));
    fp->addWidget(lblWidth, 1, 0);
    fp->addWidget(txtFormatData, 1, 1);
    fp->addWidget(lblAlign, 2, 0);
    fp->addWidget(cmbAlignmentData, 2, 1);
    fp->addWidget(lblPad, 3, 0);
    fp->addWidget(txtStr, 3, 1);
    auto* lblDate = named(new QLabel(QStringLiteral("รูปแบบ"), Format), QStringLiteral("lbl_3"));
    cmbDataFormat = named(new QComboBox(Format), QStringLiteral("cmbDataFormat"));
    cmbDataFormat->addItems(datePatterns());
    cmbDataFormat->setMinimumWidth(120);
    auto* lblYear = named(new QLabel(QStringLiteral("รูปแบบปี"), Format), QStringLiteral("lbl_7"));
    // The era captions follow the current clock: Option1 shows the year itself, Option2 that year
    // plus 543; clicking Option1 calls setChristianYear(true), Option2 setChristianYear(false).
    const int year = platform::currentClock().now().date().year();
    Option1 = named(new QRadioButton(QString::number(year), Format), QStringLiteral("Option1"));
    Option2 = named(new QRadioButton(QString::number(year + 543), Format), QStringLiteral("Option2"));
    fp->addWidget(lblDate, 4, 0);
    fp->addWidget(cmbDataFormat, 4, 1);
    fp->addWidget(lblYear, 5, 0);
    fp->addWidget(Option1, 5, 1);
    fp->addWidget(Option2, 5, 2);
    auto* lblTime = named(new QLabel(QStringLiteral("รูปแบบ"), Format), QStringLiteral("lbl_3_time"));
    combformatTime = named(new QComboBox(Format), QStringLiteral("combformatTime"));
    combformatTime->addItems(timePatterns());
    fp->addWidget(lblTime, 6, 0);
    fp->addWidget(combformatTime, 6, 1);
    auto* lblIn = named(new QLabel(QStringLiteral("เข้า ="), Format), QStringLiteral("lbl_5"));
    txtIN = named(new QLineEdit(Format), QStringLiteral("txtIN"));
    auto* lblOut = named(new QLabel(QStringLiteral("ออก ="), Format), QStringLiteral("lbl_6"));
    txtOUT = named(new QLineEdit(Format), QStringLiteral("txtOUT"));
    auto* xpFrame1 = named(new QWidget(Format), QStringLiteral("XPFrame1"));
    auto* xp = new QHBoxLayout(xpFrame1);
    xp->setContentsMargins(0, 0, 0, 0);
    optIN = named(new QCheckBox(QStringLiteral("เข้าอย่างเดียว"), xpFrame1), QStringLiteral("optIN"));
    optOUT = named(new QCheckBox(QStringLiteral("ออกอย่างเดียว"), xpFrame1), QStringLiteral("optOUT"));
    xp->addWidget(optIN);
    xp->addWidget(optOUT);
    fp->addWidget(lblIn, 7, 0);
    fp->addWidget(txtIN, 7, 1);
    fp->addWidget(lblOut, 8, 0);
    fp->addWidget(txtOUT, 8, 1);
    fp->addWidget(xpFrame1, 9, 0, 1, 3);
    fp->setRowStretch(10, 1);
    grids->addWidget(Format, 1);
    root->addLayout(grids);
    // These four groups are what MSHFlexGrid2_Click hides and shows: the width group for every
    // field, the others only for Date, Time or Event rows.
    widthControls_ = {lblWidth, txtFormatData, lblAlign, cmbAlignmentData, lblPad, txtStr, Label1};
    dateControls_ = {lblDate, cmbDataFormat, lblYear, Option1, Option2};
    timeControls_ = {lblTime, combformatTime};
    eventControls_ = {lblIn, txtIN, lblOut, txtOUT, xpFrame1};

    auto* frame2 = named(new QGroupBox(QStringLiteral("ตัวคั้นฟิลด์"), this), QStringLiteral("Frame2"));
    auto* f2 = new QHBoxLayout(frame2);
    for (int i = 0; i < 6; ++i) {
        optDelimiter[i] = named(new QRadioButton(QLatin1String(kDelimiterCaptions[i]), frame2),
                                QStringLiteral("optDelimiter_%1").arg(i));
        f2->addWidget(optDelimiter[i]);
        if (i == Custom) {
            txtDelimiter = named(new QLineEdit(QStringLiteral("@@"), frame2), QStringLiteral("txtDelimiter"));
            txtDelimiter->setMaximumWidth(60);
            f2->addWidget(txtDelimiter);
            // While Custom is chosen, the box is the delimiter: what is typed there is what
            // the sample shows, the save writes and the code-page check sees.
            connect(txtDelimiter, &QLineEdit::textChanged, this, [this](const QString& text) {
                if (!optDelimiter[Custom]->isChecked())
                    return;
                editor_.setDelimiter(Custom, text);
                rebuildSample();
            });
        }
        // Each option click passes the box's current text along, so choosing Custom takes whatever
        // the box already holds, for instance its initial "@@".
        connect(optDelimiter[i], &QRadioButton::clicked, this, [this, i] {
            editor_.setDelimiter(DelimiterOption(i), txtDelimiter->text());
            rebuildSample();
        });
    }
    root->addWidget(frame2);

    auto* fraSample = named(new QGroupBox(QStringLiteral("ตัวอย่าง"), this), QStringLiteral("fraSample"));
    auto* fs = new QVBoxLayout(fraSample);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Each step pads the text to 10*k columns and appends '|' and the number, so each bar sits at
    // column 10k: "0" padded to 10 plus "|10" is 13 long, then padded to 20 plus "|20", and so on
    // up to "|80".
    QString ruler = QStringLiteral("0");
    for (int k = 1; k <= 8; ++k)
        ruler = ruler.leftJustified(10 * k, QLatin1Char(' ')) + QLatin1Char('|') + QString::number(10 * k);
    auto* label2 = named(new QLabel(ruler, fraSample), QStringLiteral("Label2"));
    label2->setFont(fixed);
    txtSimpleExport = named(new QLineEdit(fraSample), QStringLiteral("txtSimpleExport"));
    txtSimpleExport->setReadOnly(true);
    txtSimpleExport->setFont(fixed);
    fs->addWidget(label2);
    fs->addWidget(txtSimpleExport);
    root->addWidget(fraSample);

    auto* buttons = new QHBoxLayout;
    QPushButton* cmdSaveExit = named(new QPushButton(QStringLiteral("บันทึก"), this), QStringLiteral("cmdSaveExit"));
    QPushButton* cmdCancel = named(new QPushButton(QStringLiteral("ยกเลิก"), this), QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdSaveExit);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    connect(cmdAdd, &QPushButton::clicked, this, &frmEditExport::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmEditExport::cmdDelete_Click);
    connect(cmdUp, &QPushButton::clicked, this, &frmEditExport::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmEditExport::cmdDown_Click);
    connect(cmdSaveExit, &QPushButton::clicked, this, &frmEditExport::cmdSaveExit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditExport::cmdCancel_Click);
    // Selecting a row shows its panel, except while fillGrid rebuilds the grid; fillGrid then
    // calls MSHFlexGrid2_Click once for the final row.
    connect(MSHFlexGrid2, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling_)
            MSHFlexGrid2_Click();
    });
    // filling_ keeps MSHFlexGrid2_Click's own setCurrentIndex from being stored back as an
    // alignment edit.
    connect(cmbAlignmentData, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_)
            editor_.setAlignment(std::max(0, currentRow()), i);
    });
    // textEdited fires only for typing or pasting, not for setText, so restoreWidth and
    // MSHFlexGrid2_Click can set the box without re-entering widthEdited.
    connect(txtFormatData, &QLineEdit::textEdited, this, &frmEditExport::widthEdited);
    // The pad box also uses textEdited, so loading a row's pad through setText needs no filling_
    // check.
    connect(txtStr, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.setPad(std::max(0, currentRow()), t); });
    connect(cmbDataFormat, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_)
            editor_.setDateIndex(i);
    });
    connect(combformatTime, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_)
            editor_.setTimeIndex(i);
    });
    connect(Option1, &QRadioButton::clicked, this, [this] { editor_.setChristianYear(true); });
    connect(Option2, &QRadioButton::clicked, this, [this] { editor_.setChristianYear(false); });
    connect(txtIN, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.setInCode(t); });
    connect(txtOUT, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.setOutCode(t); });
    // After either check box is clicked the other one is reread from the layout, so both boxes
    // show the layout's inOnly and outOnly flags after every click.
    connect(optIN, &QCheckBox::clicked, this, [this](bool on) {
        editor_.setInOnly(on);
        optOUT->setChecked(editor_.layout().outOnly == 1);
    });
    connect(optOUT, &QCheckBox::clicked, this, [this](bool on) {
        editor_.setOutOnly(on);
        optIN->setChecked(editor_.layout().inOnly == 1);
    });

    // Load.
    filling_ = true;
    // The combos start from the editor's indexes; filling_ keeps these index changes from being
    // sent back as edits.
    cmbDataFormat->setCurrentIndex(editor_.dateIndex());
    combformatTime->setCurrentIndex(editor_.timeIndex());
    filling_ = false;
    // A Custom layout puts its stored delimiter in the box before the option is checked;
    // setChecked emits toggled but not clicked, so nothing is sent to the editor here.
    const DelimiterOption option = editor_.delimiterOption();
    if (option == Custom)
        txtDelimiter->setText(editor_.layout().delimiter);
    optDelimiter[option]->setChecked(true);
    // Selects the first field, or none for an empty layout, and shows its panel.
    fillGrid(editor_.layout().fields.empty() ? -1 : 0);
    rebuildSample();
}

int frmEditExport::currentRow() const { return MSHFlexGrid2->currentRow(); }

// Rebuilds the export grid from the layout and selects row current when it exists; -1 or a row
// past the end selects none. Row changes fired during the rebuild are ignored through filling_,
// and the panel is then shown once.
void frmEditExport::fillGrid(int current)
{
    filling_ = true;
    MSHFlexGrid2->setRowCount(0);
    for (const ExportField& f : editor_.layout().fields) {
        const int r = MSHFlexGrid2->rowCount();
        MSHFlexGrid2->insertRow(r);
        MSHFlexGrid2->setItem(r, 0, new QTableWidgetItem(f.kind));
        MSHFlexGrid2->setItem(r, 1, new QTableWidgetItem(f.width));
    }
    if (current >= 0 && current < MSHFlexGrid2->rowCount())
        MSHFlexGrid2->setCurrentCell(current, 0);
    filling_ = false;
    MSHFlexGrid2_Click();
}

void frmEditExport::rebuildSample() { txtSimpleExport->setText(editor_.sample()); }

void frmEditExport::MSHFlexGrid2_Click()
{
    // Every panel is hidden first, so with no valid row the Format box stays empty.
    for (const QList<QWidget*>* group : {&widthControls_, &dateControls_, &timeControls_, &eventControls_})
        for (QWidget* w : *group)
            w->hide();
    const int row = currentRow();
    const auto& fields = editor_.layout().fields;
    if (row < 0 || row >= int(fields.size()))
        return;
    const ExportField& f = fields[size_t(row)];
    filling_ = true;
    txtFormatData->setText(f.width);
    // An alignment outside 0-2 leaves the combo with no selection (index -1) instead of showing a
    // wrong choice.
    cmbAlignmentData->setCurrentIndex(f.alignment >= 0 && f.alignment <= 2 ? f.alignment : -1);
    txtStr->setText(f.pad);
    Label1->setText(f.kind);
    filling_ = false;
    for (QWidget* w : widthControls_)
        w->show();
    // Kinds are matched exactly; any kind other than Date, Time or Event gets only the width
    // controls.
    if (f.kind == QLatin1String("Date")) {
        for (QWidget* w : dateControls_)
            w->show();
        (editor_.christianYear() ? Option1 : Option2)->setChecked(true);
    } else if (f.kind == QLatin1String("Time")) {
        for (QWidget* w : timeControls_)
            w->show();
    } else if (f.kind == QLatin1String("Event")) {
        for (QWidget* w : eventControls_)
            w->show();
        txtIN->setText(editor_.layout().inCode);
        txtOUT->setText(editor_.layout().outCode);
        optIN->setChecked(editor_.layout().inOnly == 1);
        optOUT->setChecked(editor_.layout().outOnly == 1);
    }
}

bool frmEditExport::eventFilter(QObject* watched, QEvent* event)
{
    // The width box takes digits and Backspace only; anything else leaves the row's width.
    if (watched == txtFormatData && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // A digit is a key whose text is one character from '0' to '9'; typing 'a' or a space, and
        // keys with no text such as arrows or Delete, restore the stored width and are swallowed
        // by returning true.
        const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        if (!digit && key->key() != Qt::Key_Backspace) {
            restoreWidth();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Puts the selected field's stored width back into the box; with no valid row the box is left as
// it is.
void frmEditExport::restoreWidth()
{
    const int row = currentRow();
    if (row >= 0 && row < int(editor_.layout().fields.size()))
        txtFormatData->setText(editor_.layout().fields[size_t(row)].width);
}

// Catches what the key filter cannot see, such as a paste. An all-digit text, the empty text
// included, is stored for the row, copied into the grid's width cell and shown in the sample;
// "12a" restores the stored width instead.
void frmEditExport::widthEdited(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            restoreWidth();  // a paste of anything but digits
            return;
        }
    const int row = currentRow();
    if (row < 0 || row >= int(editor_.layout().fields.size()))
        return;
    editor_.setWidth(row, text);
    MSHFlexGrid2->item(row, 1)->setText(text);
    rebuildSample();
}

// Adds the kind selected in the left grid, clears that selection so the next click needs a fresh
// choice, and rebuilds the export grid with its last field selected.
void frmEditExport::cmdAdd_Click()
{
    const int kind = MSHFlexGrid1->currentRow();
    if (kind >= 0) {
        editor_.add(kind);
        rebuildSample();
    }
    MSHFlexGrid1->setCurrentCell(-1, -1);
    MSHFlexGrid1->clearSelection();
    fillGrid(editor_.layout().fields.empty() ? -1 : int(editor_.layout().fields.size()) - 1);
}

void frmEditExport::cmdDelete_Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // remove returns the row to select next; fillGrid selects none when that row is out of range.
    const int current = editor_.remove(row);
    rebuildSample();
    fillGrid(current);
}

void frmEditExport::cmdUp_Click()
{
    // up and down receive the current row, -1 included, and return the row that fillGrid then
    // selects.
    const int current = editor_.up(currentRow());
    rebuildSample();
    fillGrid(current);
}

void frmEditExport::cmdDown_Click()
{
    const int current = editor_.down(currentRow());
    rebuildSample();
    fillGrid(current);
}

void frmEditExport::cmdSaveExit_Click()
{
    // nameProblem returns a message for an unacceptable name; the window stays open and nothing is
    // written.
    if (const auto problem = LayoutEditor::nameProblem(txtFileName->text())) {
        platform::message(QStringLiteral("ยังไม่ได้กรอกชื่อไฟล์รูปแบบ"), *problem, platform::Icon::Critical);
        return;
    }
    if (editor_.layout().fields.empty()) {
        platform::message(terminaltool::kProgramTitle, QStringLiteral("The layout has no field to save."),
                          platform::Icon::Critical);
        return;
    }
    // The save works on a copy, so the hidden box's viewName is set for the file without changing
    // editor_.
    ExportLayout layout = editor_.layout();
    layout.viewName = txtViewName->text();
    // A layout the code-page check rejects is not written; the message says why.
    if (const auto problem = codePageProblem(layout)) {
        platform::message(terminaltool::kProgramTitle, *problem, platform::Icon::Critical);
        return;
    }
    const QString name = txtFileName->text().trimmed();
    QDir().mkpath(folder_);
    const QString file = layoutFile(folder_, name);
    // The question is asked only when another layout's file would be replaced: a new layout, or a
    // rename onto an existing name. Loaded "A" saved as "A" replaces silently; loaded "A" saved as
    // an existing "B" asks, with No as the default.
    const bool replacing = QFileInfo::exists(file) && (newLayout_ || name != loadedName_);
    if (replacing && !platform::question(terminaltool::kProgramTitle,
                                         QStringLiteral("The layout \"%1\" exists. Replace it?").arg(name),
                                         platform::Button::No))
        return;
    QString error;
    // The date and time indexes and the era are written with the layout; a failed write shows its
    // error and keeps the window open for another try.
    if (!writeLayout(layout, editor_.dateIndex(), editor_.timeIndex(), editor_.christianYear(), file, &error)) {
        platform::message(terminaltool::kProgramTitle, error, platform::Icon::Critical);
        return;
    }
    // onSaved_ is optional and runs only after a successful write, before the window closes.
    if (onSaved_)
        onSaved_(name);
    terminaltool::closeChild(this);
}

void frmEditExport::cmdCancel_Click() { terminaltool::closeChild(this); }

}  // namespace att::exports
