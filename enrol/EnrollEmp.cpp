/*
 * Builds the employee enrolment window and runs it: a tree of departments, positions and employees
 * beside one tab holding the employee form and finger panel, and a second tab holding one
 * position's work-time grid. Choosing an employee node loads the stored record into loaded_, fills
 * the controls and reads them back into shownLoaded_, then fills the photo, that position's
 * schedule and the stored fingers. At save time readForm puts the stored text back into every
 * field the user left as it was shown, and saveEmployee judges the request against loaded_ and
 * loadedPhoto_. Saves, deletes and finger changes go through the EmployeeRecords functions and the
 * FingerSession; afterwards the form is cleared and the tree is rebuilt. ApplyUserRights turns off
 * the writing buttons and lists for a read-only login.
 */
#include "enrol/EnrollEmp.h"

#include "enrol/EmployeeRecords.h"
#include "enrol/EnrolTree.h"
#include "enrol/FingerPanel.h"
#include "enrol/FingerSession.h"
#include "enrol/Pictures.h"
#include "enrol/Positions.h"
#include "enrol/TemplateStore.h"
#include "enrol/frmChangeDepPos.h"
#include "enrol/frmchk.h"
#include "enrol/objEmpDep.h"
#include "enrol/objEmpEnroll.h"
#include "enrol/objEmpVerify.h"
#include "enrol/objHoliday.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "records/WindowParts.h"
#include "shared/app/StartProgram.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/ColumnTextBox.h"
#include "shared/ui/ReopenOnInput.h"
#include "shared/ui/frmAbout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace att::enrol {

using namespace att::platform;

namespace {
const QString kErrorTitle = QStringLiteral("ข้อผิดพลาด");
const QString kAskTitle = QStringLiteral("ยืนยัน");
const QString kNoSchedule = QStringLiteral("ไม่มีข้อมูลช่วงเวลาทำงาน");
const QString kAllDepartments = QStringLiteral("ข้อมูลแผนก");
const QString kAllPositions = QStringLiteral("ข้อมูลตำแหน่ง");
// A date box at its minimum shows "not set": the stored date is empty.
const QDate kNotSetDate(1900, 1, 1);
// The text both date boxes show through setSpecialValueText while they sit at kNotSetDate.
const QString kNotSetText = QStringLiteral("ไม่ระบุ");
// The order is relied on: payTypeCode maps list index 0, 1, 2 to "1", "2", "3", and fillForm maps
// a stored code back with toInt() - 1.
const QStringList kPayTypes = {QStringLiteral("รายเดือน"), QStringLiteral("รายวัน"), QStringLiteral("รายกะ")};

// The list starts with no current item (index -1), so an empty form shows blank text rather than
// the first choice.
QComboBox* editableCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A read that failed, told in Thai (a lost connection, a lock another program held past
// the wait), the database's own text on a last line.
void reportDbError(const db::Connection& conn, const db::DbError& e)
{
    message(kErrorTitle, QStringLiteral("อ่านข้อมูลจากฐานข้อมูลไม่สำเร็จ\n") + db::failureReason(conn, e), Icon::Critical);
}

}  // namespace

// The session is built over the template store and given the login's write right before any widget
// exists. The tree and the lists are read in one try, so a failed read leaves an empty window that
// can still be used.
EnrollEmp::EnrollEmp(db::Connection& conn, TemplateStore& store, ScannerSdk& sdk, records::UserScope scope,
                     QWidget* parent)
    : QMainWindow(parent), conn_(conn), sdk_(sdk), scope_(std::move(scope)),
      session_(std::make_unique<FingerSession>(store))
{
    setObjectName(QStringLiteral("EnrollEmp"));
    setWindowTitle(QStringLiteral("Pellisar"));
    session_->setReadWrite(scope_.readWrite);

    auto* split = new QSplitter(this);
    setCentralWidget(split);
    tree_ = new QTreeView(split);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    model_ = new QStandardItemModel(this);
    tree_->setModel(model_);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* tabs = new QTabWidget(split);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    auto* employeeTab = new QWidget(tabs);
    auto* workTab = new QWidget(tabs);
    tabs->addTab(employeeTab, QStringLiteral("ข้อมูลพนักงาน"));
    tabs->addTab(workTab, QStringLiteral("ช่วงเวลาทำงาน"));
    // Only the tab side grows when the window is resized; the tree keeps its width.
    split->setStretchFactor(1, 1);
    buildEmployeeTab(employeeTab);
    buildWorkTimeTab(workTab);
    buildMenus();
    // A lost server connection is opened again at the user's next action; the form keeps
    // its unsaved edits for it.
    statusBar()->setObjectName(QStringLiteral("sbrEmployees"));
    new shared::ReopenOnInput(conn_, statusBar());

    // A failed read is reported once; clearing the form and applying the rights below still run.
    try {
        setUpDataNewTree();
        LoadMainDepPos();
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    ClearEmpForm();
    btnsave_->setEnabled(false);
    // The status group stays off until an employee is shown or a new one is started.
    workStatusBox_->setEnabled(false);
    ApplyUserRights();
    // Save is turned off a second time because ApplyUserRights turns it on for a read-write login,
    // even though no employee is shown yet.
    btnsave_->setEnabled(false);
}

EnrollEmp::~EnrollEmp() = default;

// Creates every control of the employee tab, lays them out in a grid with the photo in a fifth
// column, and connects their signals to the window's slots.
void EnrollEmp::buildEmployeeTab(QWidget* tab)
{
    code_ = lineEdit(tab, QStringLiteral("txtHumanID"));
    // Only the digits 0-9 can be typed into the code box; showWhole in fillForm and NewEmployee
    // sets text without typing.
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), code_));
    titleTh_ = editableCombo(tab, QStringLiteral("cmbInidialTH"),
                             {QStringLiteral("นาย"), QStringLiteral("นางสาว"), QStringLiteral("นาง"), QStringLiteral("คุณ")});
    name_ = lineEdit(tab, QStringLiteral("txtName"));
    titleEn_ = editableCombo(tab, QStringLiteral("cmbInidialEN"),
                             {QStringLiteral("Mr."), QStringLiteral("Miss."), QStringLiteral("Mrs.")});
    nameEn_ = lineEdit(tab, QStringLiteral("txtNameEN"));
    address_ = new QPlainTextEdit(tab);
    address_->setObjectName(QStringLiteral("txtAddress"));
    address_->setMaximumHeight(50);
    province_ = editableCombo(tab, QStringLiteral("cmbCountry"), {});
    post_ = lineEdit(tab, QStringLiteral("txtPost"));
    tel_ = lineEdit(tab, QStringLiteral("txtTel"));
    idCard_ = lineEdit(tab, QStringLiteral("mskNumPeople"));
    // The mask lays out the 13-digit identity number. readControls takes displayText, so places
    // left unfilled read back as the blank character.
    idCard_->setInputMask(QStringLiteral("9-9999-99999-99-9;_"));
    birthDay_ = records::datePicker(tab, QStringLiteral("dtBirthDay"));
    // The minimum date doubles as "not set". showDate puts an empty or invalid stored date there,
    // and dateText turns it back into an empty text.
    birthDay_->setMinimumDate(kNotSetDate);
    birthDay_->setSpecialValueText(kNotSetText);
    blood_ = editableCombo(tab, QStringLiteral("cmbBlood"),
                           {QStringLiteral("กรุ๊ป O"), QStringLiteral("กรุ๊ป A"), QStringLiteral("กรุ๊ป AB"),
                            QStringLiteral("กรุ๊ป B")});
    workStart_ = records::datePicker(tab, QStringLiteral("dtWorkStart"));
    workStart_->setMinimumDate(kNotSetDate);
    workStart_->setSpecialValueText(kNotSetText);
    useKeys_ = new QCheckBox(QStringLiteral("ใช้รหัสแทนลายนิ้วมือ"), tab);
    useKeys_->setObjectName(QStringLiteral("chkUseKeys"));
    bank_ = lineEdit(tab, QStringLiteral("mskNumBank"));
    // Thirteen digit places; like the identity number, unfilled places read back as blanks through
    // displayText.
    bank_->setInputMask(QStringLiteral("9999999999999;_"));
    department_ = new QComboBox(tab);
    department_->setObjectName(QStringLiteral("cmbDepartment"));
    position_ = new QComboBox(tab);
    position_->setObjectName(QStringLiteral("cmbPosition"));
    cmbTimeWork_ = new QComboBox(tab);
    cmbTimeWork_->setObjectName(QStringLiteral("cmbTimeWork"));
    cmbTimeWork_->setEditable(true);
    cmdDep_ = new QPushButton(QStringLiteral("Go"), tab);
    cmdDep_->setObjectName(QStringLiteral("cmdDep"));
    cmdDep_->setToolTip(QStringLiteral("Edit data Department"));
    amount_ = lineEdit(tab, QStringLiteral("txtSalary"));
    // The amount and hours boxes accept digits, dots and colons; amountText and NormaliseHours
    // judge the text only at save time.
    amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.:]*")), amount_));
    payType_ = new QComboBox(tab);
    payType_->setObjectName(QStringLiteral("cmbTypeWork"));
    payType_->addItems(kPayTypes);
    payType_->setCurrentIndex(-1);
    hours_ = lineEdit(tab, QStringLiteral("txtValueTime"));
    hours_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.:]*")), hours_));
    hours_->setToolTip(QStringLiteral("กำหนดหรือไม่กำหนดก็ได้  รูปแบบ เช่น 08:00"));
    relax_ = lineEdit(tab, QStringLiteral("txtRelax"));
    // The text boxes take no more than their columns hold.
    const QString employee = QStringLiteral("Employee");
    shared::limitToColumn(code_, employee, QStringLiteral("HumanID"));
    shared::limitToColumn(titleTh_, employee, QStringLiteral("InidialTH"));
    shared::limitToColumn(name_, employee, QStringLiteral("Name"));
    shared::limitToColumn(titleEn_, employee, QStringLiteral("InidialEN"));
    shared::limitToColumn(nameEn_, employee, QStringLiteral("NameEN"));
    shared::limitToColumn(address_, employee, QStringLiteral("Address"));
    shared::limitToColumn(province_, employee, QStringLiteral("Country"));
    shared::limitToColumn(post_, employee, QStringLiteral("Post"));
    shared::limitToColumn(tel_, employee, QStringLiteral("Tel"));
    shared::limitToColumn(blood_, employee, QStringLiteral("Blood"));
    // The vacation days box is limited by the DateRelax column, not by an Employee one.
    shared::limitToColumn(relax_, QStringLiteral("DateRelax"), QStringLiteral("dRelax"));
    photo_ = new QLabel(tab);
    photo_->setObjectName(QStringLiteral("imgPhoto"));
    photo_->setFixedSize(96, 120);
    // Any picture is stretched to the fixed 96 x 120 frame, whatever its own shape.
    photo_->setScaledContents(true);
    photo_->setFrameShape(QFrame::Box);
    photoButton_ = new QPushButton(QStringLiteral("พาธรูป/ไม่เกิน 10 k"), tab);
    photoButton_->setObjectName(QStringLiteral("Command1"));
    {
        // Drawn, the caption (Thai from a fallback font, then Latin) runs a few pixels wider
        // than its measured advance, which the style's size leaves no room for: the
        // button keeps a whole button margin on either side of the text.
        QStyleOptionButton opt;
        opt.initFrom(photoButton_);
        const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, photoButton_);
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, photoButton_);
        // Example: a caption 100 pixels wide, a margin of 6 and a frame of 2 give a minimum width
        // of 100 + 2 * (6 + 2) = 116.
        photoButton_->setMinimumWidth(photoButton_->fontMetrics().horizontalAdvance(photoButton_->text()) +
                                      2 * (margin + frame));
    }

    workStatusBox_ = new QGroupBox(tab);
    workStatusBox_->setObjectName(QStringLiteral("fraWorkStatus"));
    // This box turns the three status options on and off through updateWorkStatusOptions; while it
    // is unchecked, readControls gives the None status.
    check1_ = new QCheckBox(QStringLiteral("สถานะการทำงาน"), workStatusBox_);
    check1_->setObjectName(QStringLiteral("Check1"));
    option1_ = new QRadioButton(QStringLiteral("ปกติ"), workStatusBox_);
    option1_->setObjectName(QStringLiteral("Option1"));
    option2_ = new QRadioButton(QStringLiteral("พักงาน"), workStatusBox_);
    option2_->setObjectName(QStringLiteral("Option2"));
    option3_ = new QRadioButton(QStringLiteral("ลาออก"), workStatusBox_);
    option3_->setObjectName(QStringLiteral("Option3"));
    d2_ = records::datePicker(workStatusBox_, QStringLiteral("D2"));
    // The leaving date stays hidden until the resigned option is chosen (see the option3_
    // connection below).
    d2_->hide();
    auto* statusRow = new QHBoxLayout(workStatusBox_);
    for (QWidget* w : {static_cast<QWidget*>(check1_), static_cast<QWidget*>(option1_), static_cast<QWidget*>(option2_),
                       static_cast<QWidget*>(option3_), static_cast<QWidget*>(d2_)})
        statusRow->addWidget(w);
    statusRow->addStretch(1);

    panel_ = new FingerPanel(tab);
    btnverifile_ = new QPushButton(QStringLiteral("ตรวจสอบ"), tab);
    btnverifile_->setObjectName(QStringLiteral("btnverifile"));
    btnverifile_->setToolTip(QStringLiteral("Verify data finger scan "));
    cmbListRecord_ = new QComboBox(tab);
    cmbListRecord_->setObjectName(QStringLiteral("cmbListRecord"));
    cmbListRecord_->addItems({QStringLiteral("Select detail :"), QStringLiteral("ตรวจสอบลายนิ้วมือพนักงาน"),
                              QStringLiteral("แผนก-ตำแหน่งงาน"), QStringLiteral("วันหยุดประจำปี"),
                              QStringLiteral("ย้ายแผนกตำแหน่งพนักงาน")});
    xbtnNEW_ = new QPushButton(QStringLiteral("เพิ่มใหม่"), tab);
    xbtnNEW_->setObjectName(QStringLiteral("xbtnNEW"));
    xbtnNEW_->setToolTip(QStringLiteral("New Employee"));
    btnsave_ = new QPushButton(QStringLiteral("จัดเก็บ"), tab);
    btnsave_->setObjectName(QStringLiteral("btnsave"));
    btnsave_->setToolTip(QStringLiteral("Save data Employee and Finger scan"));
    xbtnDel_ = new QPushButton(QStringLiteral("ลบพนักงาน"), tab);
    xbtnDel_->setObjectName(QStringLiteral("xbtnDel"));
    xbtnDel_->setToolTip(QStringLiteral("Delete data"));
    exit_ = new QPushButton(QStringLiteral("ออก"), tab);
    exit_->setObjectName(QStringLiteral("XPButton1"));

    auto* form = new QGridLayout;
    int row = 0;
    // Each call fills one grid row: a label and a control in columns 0-1, an optional second pair
    // in columns 2-3, then moves on to the next row.
    auto put = [&](const QString& label, QWidget* a, const QString& label2 = {}, QWidget* b = nullptr) {
        form->addWidget(new QLabel(label, tab), row, 0);
        form->addWidget(a, row, 1);
        if (b) {
            form->addWidget(new QLabel(label2, tab), row, 2);
            form->addWidget(b, row, 3);
        }
        ++row;
    };
    put(QStringLiteral("รหัสพนักงาน"), code_, QStringLiteral("รหัสตำแหน่ง"), cmbTimeWork_);
    put(QStringLiteral("คำนำหน้า"), titleTh_, QStringLiteral("ชื่อ-สกุล"), name_);
    put(QStringLiteral("Title"), titleEn_, QStringLiteral("Name"), nameEn_);
    put(QStringLiteral("ที่อยู่"), address_, QStringLiteral("จังหวัด"), province_);
    put(QStringLiteral("รหัสไปรษณีย์"), post_, QStringLiteral("โทรศัพท์"), tel_);
    put(QStringLiteral("เลขบัตรประชาชน"), idCard_, QStringLiteral("วันเกิด"), birthDay_);
    put(QStringLiteral("กรุ๊ปเลือด"), blood_, QStringLiteral("วันเริ่มงาน"), workStart_);
    put(QStringLiteral("แผนก"), department_, QStringLiteral("ตำแหน่ง"), position_);
    put(QStringLiteral("เงินเดือน/ค่าจ้าง"), amount_, QStringLiteral("ประเภท"), payType_);
    put(QStringLiteral("ชั่วโมงทำงาน"), hours_, QStringLiteral("วันลาพักร้อน"), relax_);
    put(QStringLiteral("เลขบัญชีธนาคาร"), bank_, QString(), useKeys_);
    // Column 4 holds the department button beside the department row (row 7), the photo spanning
    // rows 0-4 and its button in row 5. These row numbers follow the order of the put calls above.
    form->addWidget(cmdDep_, 7, 4);
    form->addWidget(photo_, 0, 4, 5, 1, Qt::AlignTop);
    form->addWidget(photoButton_, 5, 4);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(xbtnNEW_), static_cast<QWidget*>(btnsave_),
                       static_cast<QWidget*>(xbtnDel_), static_cast<QWidget*>(cmbListRecord_)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(btnverifile_);
    buttons->addWidget(exit_);
    auto* col = new QVBoxLayout(tab);
    col->addLayout(buttons);
    col->addLayout(form);
    col->addWidget(workStatusBox_);
    col->addWidget(panel_, 1);

    // Enter in the code box makes the matching tree node current, and the currentChanged
    // connection then loads that employee into the form.
    connect(code_, &QLineEdit::returnPressed, this, [this] {
        if (code_->text().isEmpty())
            return;
        const QModelIndex found = records::findInTree(*model_, code_->text());
        if (found.isValid()) {
            tree_->setCurrentIndex(found);
            tree_->setFocus();
        }
    });
    connect(panel_, &FingerPanel::fingerClicked, this, &EnrollEmp::enrolFinger);
    connect(panel_->deleteButton(), &QPushButton::clicked, this, &EnrollEmp::DeleteCheckedFingers);
    // Whenever the finger grid changes, a read-only login gets its delete button switched off
    // again.
    connect(panel_->grid(), &QTableWidget::itemChanged, this, [this] {
        if (!scope_.readWrite)
            panel_->deleteButton()->setEnabled(false);
    });
    connect(btnverifile_, &QPushButton::clicked, this, &EnrollEmp::verify);
    connect(xbtnNEW_, &QPushButton::clicked, this, &EnrollEmp::NewEmployee);
    connect(btnsave_, &QPushButton::clicked, this, [this] { SaveEmployee(); });
    connect(xbtnDel_, &QPushButton::clicked, this, &EnrollEmp::DeleteEmployee);
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdDep_, &QPushButton::clicked, this, &EnrollEmp::openDepartments);
    connect(photoButton_, &QPushButton::clicked, this, &EnrollEmp::choosePhoto);
    connect(cmbListRecord_, &QComboBox::activated, this, &EnrollEmp::listRecordChosen);
    connect(check1_, &QCheckBox::toggled, this, &EnrollEmp::updateWorkStatusOptions);
    // Choosing resigned shows the leaving date set to today. setWorkStatus checks this option
    // before it sets a stored leaving date, so the stored date is the one that stays.
    connect(option3_, &QRadioButton::toggled, this, [this](bool on) {
        d2_->setVisible(on);
        if (on)
            d2_->setDate(platform::now().date());
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the lists in
    // code never reloads positions or schedules.
    connect(department_, &QComboBox::activated, this,
            [this](int) { departmentChosen(department_->currentText()); });
    connect(position_, &QComboBox::activated, this, [this](int) { positionChosen(position_->currentText(), false); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { nodeSelected(index); });
    // After a save refused because the employee changed since it was shown, a click on the
    // employee still highlighted (which changes no current node) shows it again.
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // Rows are compared by column 0, so a click on any column of the current row counts.
        if (staleForm_ && index.siblingAtColumn(0) == tree_->currentIndex().siblingAtColumn(0))
            nodeSelected(index);
    });
}

// Creates the work-time tab: department and position lists, add and edit options, save, copy and
// clear buttons, and a grid with a day, a day status and six in/out pairs per row.
void EnrollEmp::buildWorkTimeTab(QWidget* tab)
{
    department2_ = new QComboBox(tab);
    department2_->setObjectName(QStringLiteral("cmbDepartment2"));
    position2_ = new QComboBox(tab);
    position2_->setObjectName(QStringLiteral("cmbPosition2"));
    optAdd_ = new QRadioButton(QStringLiteral("เพิ่มข้อมูลเวลา"), tab);
    optAdd_->setObjectName(QStringLiteral("optAddTime"));
    optEdit_ = new QRadioButton(QStringLiteral("แก้ไขเวลา"), tab);
    optEdit_->setObjectName(QStringLiteral("optEditTime"));
    saveTime_ = new QPushButton(QStringLiteral("บันทึก"), tab);
    saveTime_->setObjectName(QStringLiteral("cmdSaveTime"));
    copy_ = new QPushButton(QStringLiteral("คัดลอก"), tab);
    copy_->setObjectName(QStringLiteral("cmdCopy"));
    clear_ = new QPushButton(QStringLiteral("เคลียร์"), tab);
    clear_->setObjectName(QStringLiteral("cmdClear"));
    // Sixteen columns, the same count that showSchedule and readSchedule loop over for each
    // ScheduleRow.
    timeGrid_ = new QTableWidget(0, 16, tab);
    timeGrid_->setObjectName(QStringLiteral("lvTime"));
    timeGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("วัน"), QStringLiteral("สถานะวัน"), QStringLiteral("เวลาเริ่มต้น"), QStringLiteral("เวลามาสาย"),
         QStringLiteral("เวลาเข้า1"), QStringLiteral("เวลาออก1"), QStringLiteral("เวลาเข้า2"), QStringLiteral("เวลาออก2"),
         QStringLiteral("เวลาเข้า3"), QStringLiteral("เวลาออก3"), QStringLiteral("เวลาเข้า4"), QStringLiteral("เวลาออก4"),
         QStringLiteral("เวลาเข้า5"), QStringLiteral("เวลาออก5"), QStringLiteral("เวลาเข้า6"), QStringLiteral("เวลาออก6")});
    timeGrid_->verticalHeader()->hide();
    timeGrid_->setToolTip(QStringLiteral("รูปแบบการกำหนดข้อมูลช่วงเวลาทำงาน  (HH:mm:ss) ตัวอย่าง 09:10:00"));
    timeGrid_->setColumnWidth(0, 70);
    timeGrid_->setColumnWidth(1, 80);
    for (int c = 3; c < 10; ++c)
        timeGrid_->setColumnWidth(c, 70);
    // Column 2 and in/out pairs 4-6 (columns 10-15) are hidden, yet they are still filled and read
    // back, so their stored values go back unchanged on a save.
    timeGrid_->setColumnHidden(2, true);
    for (int c = 10; c < 16; ++c)
        timeGrid_->setColumnHidden(c, true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("แผนก"), tab));
    top->addWidget(department2_, 1);
    top->addWidget(new QLabel(QStringLiteral("ตำแหน่ง"), tab));
    top->addWidget(position2_, 1);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(optAdd_), static_cast<QWidget*>(optEdit_), static_cast<QWidget*>(saveTime_),
                       static_cast<QWidget*>(copy_), static_cast<QWidget*>(clear_)})
        actions->addWidget(w);
    actions->addStretch(1);
    auto* col = new QVBoxLayout(tab);
    col->addLayout(top);
    col->addLayout(actions);
    col->addWidget(timeGrid_, 1);

    connect(department2_, &QComboBox::activated, this,
            [this](int) { departmentChosen(department2_->currentText()); });
    connect(position2_, &QComboBox::activated, this, [this](int) { positionChosen(position2_->currentText(), true); });
    // The save button's caption follows the option, and loadSchedule chooses the option: edit when
    // the position has a stored schedule, add when it has none.
    connect(optAdd_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            saveTime_->setText(QStringLiteral("บันทึก"));
    });
    connect(optEdit_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            saveTime_->setText(QStringLiteral("แก้ไข"));
    });
    connect(saveTime_, &QPushButton::clicked, this, &EnrollEmp::SaveWorkTimes);
    // Copy and clear work on the rows as the grid shows them, unsaved edits included. Nothing is
    // written until SaveWorkTimes.
    connect(copy_, &QPushButton::clicked, this, [this] {
        auto rows = readSchedule();
        copyFirstRow(rows);
        showSchedule(rows);
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        auto rows = readSchedule();
        clearRows(rows);
        showSchedule(rows);
    });
}

void EnrollEmp::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    menuNew_ = file->addAction(QStringLiteral("New"), this, &EnrollEmp::NewEmployee);
    menuNew_->setObjectName(QStringLiteral("mnuNew"));
    // Unlike the button, the menu's Save also empties the code box after the attempt, whether or
    // not the save went through.
    menuSave_ = file->addAction(QStringLiteral("Save"), this, [this] {
        SaveEmployee();
        code_->clear();
    });
    menuSave_->setObjectName(QStringLiteral("mnuSave"));
    // Save as is created but hidden and has no action connected.
    QAction* saveAs = file->addAction(QStringLiteral("Save as.."));
    saveAs->setVisible(false);
    file->addSeparator();
    file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    // Edit, View and Format are added empty and disabled.
    for (const char* name : {"&Edit", "&View", "F&ormat"})
        menuBar()->addMenu(QString::fromLatin1(name))->setEnabled(false);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("About..."), this, [this] {
        shared::AboutInfo info;
        info.caption = QStringLiteral("About Pellisar");
        info.title = QStringLiteral("Pellisar");
        info.major = 1;
        info.withButtons = true;
        shared::frmAbout about(info, this);
        about.exec();
    });
}

// Enables or disables each control that writes by the login's read-write right. For a read-write
// login the finger delete button is on only while some finger is checked.
void EnrollEmp::ApplyUserRights()
{
    const bool rw = scope_.readWrite;
    for (QWidget* w : {static_cast<QWidget*>(btnsave_), static_cast<QWidget*>(panel_->deleteButton()),
                       static_cast<QWidget*>(cmdDep_), static_cast<QWidget*>(saveTime_),
                       static_cast<QWidget*>(cmbListRecord_), static_cast<QWidget*>(xbtnNEW_),
                       static_cast<QWidget*>(xbtnDel_), static_cast<QWidget*>(department_),
                       static_cast<QWidget*>(position_)})
        w->setEnabled(rw);
    menuNew_->setEnabled(rw);
    menuSave_->setEnabled(rw);
    if (rw)
        panel_->deleteButton()->setEnabled(!panel_->checkedNames().isEmpty());
}

void EnrollEmp::setUpDataNewTree()
{
    // Columns 1-3 (code, Thai and English names) are hidden after every rebuild; nodeSelected
    // still reads the code from column 1.
    records::fillTreeModel(*model_, buildEnrolTree(conn_, scope_));
    for (int c = 1; c <= 3; ++c)
        tree_->setColumnHidden(c, true);
    tree_->expandAll();
}

// Fills both department lists and both position lists, without the login scope, each headed by its
// catch-all entry. When a source is empty the list stays empty, with no heading.
void EnrollEmp::LoadMainDepPos()
{
    const records::UserScope all;  // the employee window's lists are not limited by the scope
    QStringList departments = departmentNames(conn_, all);
    QStringList positions;
    // PosID is selected but only the name is kept. Each nPosition row adds its name, so a name
    // held by several rows appears several times.
    for (const db::Row& r : conn_.rows(QStringLiteral("SELECT PosID, PositionName FROM nPosition")))
        positions << r[1].toString();
    for (QComboBox* c : {department_, department2_}) {
        c->clear();
        if (!departments.isEmpty())
            c->addItems(QStringList{kAllDepartments} + departments);
    }
    for (QComboBox* c : {position_, position2_}) {
        c->clear();
        if (!positions.isEmpty())
            c->addItems(QStringList{kAllPositions} + positions);
    }
}

// Empties the fields and forgets the loaded employee, its shown copy, the loaded dates and both
// photos. Afterwards readForm returns the controls as they stand, and a save has no loaded state
// to compare against.
void EnrollEmp::ClearEmpForm()
{
    for (QLineEdit* e : {code_, name_, nameEn_, post_, tel_, amount_, relax_, hours_, idCard_, bank_})
        e->clear();
    for (QComboBox* c : {titleTh_, titleEn_, province_, blood_, cmbTimeWork_})
        c->setCurrentText(QString());
    payType_->setCurrentIndex(-1);
    address_->clear();
    // The date boxes show today, not "not set". With the loaded dates reset, dateText then yields
    // today's date unless the user moves the box to the minimum.
    const QDate today = platform::now().date();
    birthDay_->setDate(today);
    workStart_->setDate(today);
    loadedBirthDay_ = {};
    loadedWorkStart_ = {};
    photo_->clear();
    chosenPhoto_.reset();
    loaded_.reset();
    shownLoaded_.reset();
    loadedPhoto_.reset();
}

// Shows a stored "dd/MM/yyyy" date, or "not set" when the text is empty, invalid or no later than
// the minimum, and keeps the stored text with the date shown. Example: the stored text
// "31/02/2020" is invalid, so the box shows "not set", and an unchanged box gives "31/02/2020"
// back.
void EnrollEmp::showDate(QDateEdit* box, LoadedDate& loaded, const QString& stored)
{
    const QDate date = QDate::fromString(stored, QStringLiteral("dd/MM/yyyy"));
    box->setDate(date.isValid() && date > kNotSetDate ? date : kNotSetDate);
    loaded = {stored, box->date()};
}

// An unchanged box gives the stored text back, however odd it is. A box at or below the minimum
// gives "", and any other box gives its date as "dd/MM/yyyy".
QString EnrollEmp::dateText(const QDateEdit* box, const LoadedDate& loaded) const
{
    if (loaded.shown.isValid() && box->date() == loaded.shown)
        return loaded.text;  // not changed: the stored text as it was
    if (box->date() <= kNotSetDate)
        return QString();
    return box->date().toString(QStringLiteral("dd/MM/yyyy"));
}

void EnrollEmp::updateWorkStatusOptions()
{
    // The options can be used only while the status box is checked and both it and the group are
    // enabled.
    const bool on = check1_->isChecked() && check1_->isEnabled() && workStatusBox_->isEnabled();
    for (QRadioButton* o : {option1_, option2_, option3_}) {
        o->setEnabled(on);
        if (!on) {
            // Auto-exclusive radio buttons cannot be unchecked one by one, so exclusivity is
            // switched off around setChecked(false) to leave no option chosen.
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    }
    if (!on)
        d2_->hide();
}

void EnrollEmp::setWorkStatus(const QString& stored)
{
    // Every loaded employee gets the status box checked, and a None or unknown status shows as
    // normal. readForm then puts a stored "" back unless the user changes the option.
    const auto [status, leaving] = readWorkStatus(stored);
    check1_->setChecked(true);
    updateWorkStatusOptions();
    switch (status) {
    case WorkStatus::Suspended:
        option2_->setChecked(true);
        break;
    case WorkStatus::Resigned: {
        option3_->setChecked(true);
        const QDate d = QDate::fromString(leaving, QStringLiteral("dd/MM/yyyy"));
        // An unreadable leaving date leaves the box at the date it already had.
        if (d.isValid())
            d2_->setDate(d);
        break;
    }
    default:
        option1_->setChecked(true);
        break;
    }
}

// Puts a loaded employee into the controls. The masked boxes, the date boxes and the lists apply
// their own rules, so what they show can differ from the stored text; ShowEmployee reads the
// controls back afterwards for that reason.
void EnrollEmp::fillForm(const EmployeeForm& f)
{
    // Stored texts are shown whole, however long an SQLite file kept them.
    shared::showWhole(code_, f.code);
    shared::showWhole(titleTh_->lineEdit(), f.titleTh);
    shared::showWhole(name_, f.name);
    shared::showWhole(titleEn_->lineEdit(), f.titleEn);
    shared::showWhole(nameEn_, f.nameEn);
    shared::showWhole(address_, f.address);
    shared::showWhole(province_->lineEdit(), f.province);
    shared::showWhole(post_, f.post);
    shared::showWhole(tel_, f.tel);
    idCard_->setText(f.idCard);
    showDate(birthDay_, loadedBirthDay_, f.birthDay);
    shared::showWhole(blood_->lineEdit(), f.blood);
    showDate(workStart_, loadedWorkStart_, f.workStart);
    useKeys_->setChecked(f.useKeys);
    bank_->setText(f.bank);
    showDepartmentAndPosition(f.department, f.position);
    // The position-code list shows the employee's own PosID; the loadSchedule call that follows in
    // ShowEmployee may replace it.
    cmbTimeWork_->setCurrentText(f.posId);
    // With no Salary row, amount, hours and pay type stay blank.
    amount_->setText(f.hasSalary ? f.amount : QString());
    hours_->setText(f.hasSalary ? f.hours : QString());
    // A stored pay type outside "1"-"3" shows no choice: "" gives toInt() 0, so pay is -1.
    const int pay = f.payType.toInt() - 1;
    payType_->setCurrentIndex(f.hasSalary && pay >= 0 && pay < 3 ? pay : -1);
    shared::showWhole(relax_, f.vacationDays);
    setWorkStatus(f.workStatus);
}

// Returns the form to save. Each field the user left as it was shown gets its stored text back, so
// values the controls could not show exactly are written unchanged. Example: a stored bank "123"
// shows padded by the mask's blanks; untouched, its displayText equals shownLoaded_->bank, and
// "123" is what gets saved.
EmployeeForm EnrollEmp::readForm() const
{
    EmployeeForm f = readControls();
    if (!loaded_ || !shownLoaded_)
        return f;
    // Every text field except posId is compared. useKeys is handled after the loop, and posId and
    // hasSalary keep the values readControls gave them.
    for (QString EmployeeForm::*field :
         {&EmployeeForm::code, &EmployeeForm::titleTh, &EmployeeForm::name, &EmployeeForm::titleEn, &EmployeeForm::nameEn,
          &EmployeeForm::address, &EmployeeForm::province, &EmployeeForm::post, &EmployeeForm::tel, &EmployeeForm::idCard,
          &EmployeeForm::birthDay, &EmployeeForm::blood, &EmployeeForm::workStatus, &EmployeeForm::workStart,
          &EmployeeForm::bank, &EmployeeForm::department, &EmployeeForm::position, &EmployeeForm::amount,
          &EmployeeForm::payType, &EmployeeForm::hours, &EmployeeForm::vacationDays})
        if (f.*field == (*shownLoaded_).*field)
            f.*field = (*loaded_).*field;
    if (f.useKeys == shownLoaded_->useKeys)
        f.useKeys = loaded_->useKeys;
    return f;
}

// Reads the controls exactly as they stand, without regard to what was loaded.
EmployeeForm EnrollEmp::readControls() const
{
    EmployeeForm f;
    f.code = code_->text();
    f.titleTh = titleTh_->currentText();
    f.name = name_->text();
    f.titleEn = titleEn_->currentText();
    f.nameEn = nameEn_->text();
    f.address = address_->toPlainText();
    f.province = province_->currentText();
    f.post = post_->text();
    f.tel = tel_->text();
    // displayText includes the mask's literals and its blank characters for unfilled places.
    f.idCard = idCard_->displayText();
    f.birthDay = dateText(birthDay_, loadedBirthDay_);
    f.blood = blood_->currentText();
    WorkStatus status = WorkStatus::None;
    // A checked status box with no option chosen gives None, the same as an unchecked box.
    if (check1_->isChecked()) {
        if (option1_->isChecked())
            status = WorkStatus::Normal;
        else if (option2_->isChecked())
            status = WorkStatus::Suspended;
        else if (option3_->isChecked())
            status = WorkStatus::Resigned;
    }
    // The leaving date counts only for the resigned status.
    f.workStatus = workStatusText(status, d2_->date());
    f.workStart = dateText(workStart_, loadedWorkStart_);
    f.useKeys = useKeys_->isChecked();
    f.bank = bank_->displayText();
    f.department = department_->currentText();
    f.position = position_->currentText();
    f.amount = amount_->text();
    f.payType = payTypeCode(payType_->currentIndex(), payType_->currentText());
    f.hours = hours_->text();
    f.vacationDays = relax_->text();
    return f;
}

// Department and position nodes load no employee: ShowEmployee then gets an empty code, which
// clears the form and turns save off.
void EnrollEmp::nodeSelected(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QModelIndex first = index.siblingAtColumn(0);
    const int level = first.data(records::kLevelRole).toInt();
    // The code comes from hidden column 1 of the employee row, not from the name the node shows.
    const QString code = level == 3 ? index.siblingAtColumn(1).data().toString() : QString();
    ShowEmployee(code);
}

// Shows one employee, or a cleared form when the code is empty, when nothing is stored under it,
// or when the read fails.
void EnrollEmp::ShowEmployee(const QString& code)
{
    staleForm_ = false;
    // The session is told about the change before the form is cleared and before the new
    // employee's fingers are set as loaded.
    session_->employeeChanged();
    ClearEmpForm();
    std::optional<EmployeeForm> f;
    try {
        if (!code.isEmpty())
            f = loadEmployee(conn_, code);
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    session_->setLoadedFingers();
    // A missing employee or a failed read leaves save off and the status box unchecked inside a
    // disabled group.
    if (!f) {
        btnsave_->setEnabled(false);
        check1_->setChecked(false);
        workStatusBox_->setEnabled(false);
        updateWorkStatusOptions();
        panel_->ClearFingerPanel();
        return;
    }
    btnsave_->setEnabled(true);
    // Save is switched on first, and ApplyUserRights turns it off again for a read-only login.
    ApplyUserRights();
    workStatusBox_->setEnabled(true);
    newEmp_ = false;
    pxEmpID_ = f->code;
    fillForm(*f);
    // This must follow fillForm: loaded_ holds the stored values and shownLoaded_ the controls as
    // filled from them, and readForm compares against shownLoaded_ to decide which stored texts to
    // keep.
    loaded_ = f;
    shownLoaded_ = readControls();
    useKeys_->setEnabled(true);
    try {
        // A failed photo read is not reported. The form shows the no-photo picture, and
        // loadedPhoto_ is empty as if no photo were stored.
        loadedPhoto_ = loadPhoto(conn_, f->code);
        showPhoto(loadedPhoto_.value_or(QByteArray()));
    } catch (const db::DbError&) {
        loadedPhoto_.reset();
        showPhoto({});
    }
    try {
        // The work-time tab follows the employee's department and position.
        loadSchedule(f->department, f->position);
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    panel_->ClearFingerPanel();
    try {
        // Each finger name stored for the code is added to the panel that was just cleared.
        for (const QString& name : storedFingerNames(conn_, f->code))
            panel_->LoadEmployeeFinger(name);
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    btnverifile_->setEnabled(!code_->text().isEmpty());
}

void EnrollEmp::showPhoto(const QByteArray& bytes)
{
    QPixmap p;
    // Empty bytes, or bytes the toolkit cannot decode, show noPhotoPicture instead.
    if (bytes.isEmpty() || !p.loadFromData(bytes))
        p = noPhotoPicture();
    photo_->setPixmap(p);
}

// Only chooses and shows the picture; it is written at the next save through SaveRequest.photo.
void EnrollEmp::choosePhoto()
{
    const QString path = chooseOpenFile(QStringLiteral("เลือกรูปภาพ"), programFolder(),
                                        QStringLiteral("Images File (*.jpeg *.jpg *.gif *.img *.bmp)"));
    if (path.isEmpty())
        return;
    // A picture that cannot be used is refused now, and the form keeps the photo it had.
    const PhotoChoice choice = preparePhoto(path);
    // A refused picture leaves chosenPhoto_ and the shown photo as they were.
    if (!choice.bytes) {
        message(kErrorTitle, choice.refusal, Icon::Warning);
        return;
    }
    chosenPhoto_ = choice.bytes;
    showPhoto(*chosenPhoto_);
}

void EnrollEmp::NewEmployee()
{
    try {
        // With no position at all the department window opens instead, because a new employee has
        // to be given a position.
        if (conn_.scalar(QStringLiteral("SELECT COUNT(*) FROM nPosition")).toLongLong() == 0) {
            message(QStringLiteral("แจ้งเตือน"), QStringLiteral("ยังไม่มีแผนกและตำแหน่งกรุณาเพิ่มแผนกและตำแหน่งก่อน"),
                    Icon::Warning);
            openDepartments();
            return;
        }
        session_->employeeChanged();
        // newEmp_ and an empty pxEmpID_ make the next save a new employee with no loaded code.
        newEmp_ = true;
        pxEmpID_.clear();
        workStatusBox_->setEnabled(true);
        useKeys_->setEnabled(true);
        panel_->deleteButton()->setEnabled(false);
        btnverifile_->setEnabled(true);
        // The form is cleared before the proposed code is set, since clearing would empty the code
        // box.
        ClearEmpForm();
        // Example: when the greatest all-digit code is "099" the proposal is "100"; when it is "7"
        // the proposal is "008".
        shared::showWhole(code_, nextEmployeeCode(conn_));
        showPhoto({});
        check1_->setChecked(true);
        updateWorkStatusOptions();
        option1_->setChecked(true);
        panel_->ClearFingerPanel();
        // Save is enabled only for a read-write login, because ApplyUserRights is not called here.
        btnsave_->setEnabled(scope_.readWrite);
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
}

// Asks first, builds the request from the form and the loaded state, and saves. On success it
// clears the form and rebuilds the tree. Returns true only when the employee was saved.
bool EnrollEmp::SaveEmployee()
{
    if (!question(kAskTitle, QStringLiteral("ต้องการบันทึกข้อมูลพนักงานใช่หรือไม่")))
        return false;
    SaveRequest request;
    request.form = readForm();
    request.isNew = newEmp_;
    request.loadedCode = pxEmpID_;
    // The loaded employee and photo let saveEmployee refuse a save when the stored record or photo
    // changed since the form showed them.
    request.loaded = loaded_;
    request.fingerNames = panel_->gridNames();
    request.photo = chosenPhoto_;
    request.loadedPhoto = loadedPhoto_;
    SaveResult result;
    try {
        result = saveEmployee(conn_, *session_, request, platform::now());
    } catch (const db::DbError& e) {
        message(kErrorTitle, QStringLiteral("บันทึกข้อมูลพนักงานไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
        return false;
    }
    if (result.outcome != SaveOutcome::Saved) {
        // Only a ChangedSinceLoad refusal marks the form as stale, so a click on the same tree
        // node reloads it; every other refusal clears the mark.
        staleForm_ = result.outcome == SaveOutcome::ChangedSinceLoad;
        message(result.title, result.text, Icon::Critical);
        return false;
    }
    btnverifile_->setEnabled(true);
    panel_->deleteButton()->setEnabled(false);
    workStatusBox_->setEnabled(false);
    newEmp_ = false;
    pxEmpID_.clear();
    // After a save the form is emptied, not reloaded: the saved employee has to be chosen again
    // from the rebuilt tree.
    ClearEmpForm();
    panel_->ClearFingerPanel();
    try {
        setUpDataNewTree();
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    btnsave_->setEnabled(false);
    // The client-update program beside this one; when it is missing the save stays done.
    shared::startProgramBeside(QStringLiteral("VERidoduv.exe"));
    return true;
}

// Deletes by the code in the box, not by the loaded employee. The record is read back first, both
// to refuse a code that has no employee and to name the employee in the question.
void EnrollEmp::DeleteEmployee()
{
    const QString code = code_->text();
    if (code.isEmpty())
        return;
    std::optional<EmployeeForm> employee;
    try {
        employee = loadEmployee(conn_, code);
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
        return;
    }
    // The code in the box is what is deleted: the question names it and its employee.
    if (!employee) {
        message(QStringLiteral("แจ้งเตือน"), QStringLiteral("ไม่มีพนักงานรหัส %1 ในฐานข้อมูล ไม่มีข้อมูลที่จะลบ").arg(code),
                Icon::Warning);
        return;
    }
    // The question names the Thai name, or the English one when the Thai is blank, the same choice
    // the tree makes.
    const QString name = employee->name.trimmed().isEmpty() ? employee->nameEn : employee->name;
    if (!question(kAskTitle,
                  QStringLiteral("ต้องการลบข้อมูลพนักงานรหัส %1 %2 ใช่หรือไม่\n"
                                 "ข้อมูลพนักงาน เงินเดือน วันลาพักร้อน รูปภาพ และลายนิ้วมือของรหัสนี้จะถูกลบ\n"
                                 "ส่วนข้อมูลการลงเวลาและข้อมูลเวลาทำงานรายวันของรหัสนี้ยังคงอยู่ในฐานข้อมูล")
                      .arg(code, name)))
        return;
    try {
        // False means a read-only login; nothing was deleted.
        if (!deleteEmployee(conn_, *session_, code)) {
            message(kErrorTitle, kReadOnlyText, Icon::Warning);
            return;
        }
        ClearEmpForm();
        panel_->ClearFingerPanel();
        photo_->clear();
        pxEmpID_.clear();
        setUpDataNewTree();
    } catch (const db::DbError& e) {
        message(kErrorTitle, QStringLiteral("ลบข้อมูลพนักงานไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
    }
    // Save is turned off after every confirmed attempt, whether the delete worked or failed.
    btnsave_->setEnabled(false);
}

// Selects the department in both department lists, and refills both position lists with that
// department's positions (without the login scope) before selecting the position. An empty or
// unknown position leaves no position chosen.
void EnrollEmp::showDepartmentAndPosition(const QString& department, const QString& position)
{
    QStringList names;
    try {
        // After a failed read the position lists end up empty, but the department is still
        // selected.
        for (const auto& p : positionsOf(conn_, department, records::UserScope()))
            names << p.second;
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    for (QComboBox* c : {department_, department2_}) {
        if (!department.isEmpty() && c->findText(department) < 0)
            c->addItem(department);  // added since the lists were filled
        // An empty department matches no item, so the lists end with no selection (index -1).
        c->setCurrentIndex(c->findText(department));
    }
    for (QComboBox* c : {position_, position2_}) {
        c->clear();
        c->addItems(names);
        c->setCurrentIndex(c->findText(position));
    }
}

// After another window may have changed data, shows the loaded employee again when its stored
// record no longer equals loaded_. Otherwise it only refreshes the department and position lists,
// so unsaved edits stay in the form.
void EnrollEmp::refreshLoadedEmployee()
{
    if (newEmp_ || !loaded_)
        return;
    try {
        // A deleted employee gives nullopt, which differs from loaded_, so ShowEmployee clears the
        // form.
        if (loadEmployee(conn_, pxEmpID_) != loaded_) {
            ShowEmployee(pxEmpID_);
            return;
        }
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
        return;
    }
    showDepartmentAndPosition(loaded_->department, loaded_->position);
}

void EnrollEmp::departmentChosen(const QString& department)
{
    // The position choice is cleared; the position lists now hold the new department's positions.
    showDepartmentAndPosition(department, QString());
}

void EnrollEmp::positionChosen(const QString& position, bool fromWorkTab)
{
    // A choice on the employee tab also moves the work-time tab's lists to the same department and
    // position, and a choice on either tab loads that position's schedule.
    const QString department = (fromWorkTab ? department2_ : department_)->currentText();
    if (!fromWorkTab) {
        department2_->setCurrentText(department);
        position2_->setCurrentText(position);
    }
    try {
        loadSchedule(department, position);
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
}

// Keeps the PosID, the rows as shown and the department and position they belong to. SaveWorkTimes
// saves only while the lists still name that department and position, and it hands over
// scheduleShown_ so the save is judged against what was shown.
void EnrollEmp::loadSchedule(const QString& department, const QString& position)
{
    const Schedule s = enrol::loadSchedule(conn_, department, position);
    schedulePosId_ = s.posId;
    scheduleShown_ = s.rows;
    scheduleDepartment_ = department;
    schedulePosition_ = position;
    // A stored schedule switches the tab to edit and shows its PosID; when none is stored, the tab
    // switches to add and the position-code list shows the no-schedule text.
    if (s.stored) {
        cmbTimeWork_->setCurrentText(s.posId);
        optAdd_->setEnabled(false);
        optEdit_->setEnabled(true);
        optEdit_->setChecked(true);
    } else {
        optAdd_->setEnabled(true);
        optAdd_->setChecked(true);
        optEdit_->setEnabled(false);
        cmbTimeWork_->setCurrentText(kNoSchedule);
    }
    showSchedule(s.rows);
}

void EnrollEmp::showSchedule(const std::vector<ScheduleRow>& rows)
{
    // Setting zero rows first removes every item and cell widget left from the previous position.
    timeGrid_->setRowCount(0);
    timeGrid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < 16; ++c) {
            if (c == 1) {
                auto* status = new QComboBox(timeGrid_);
                // The status column gets an editable list with a blank entry and the two known
                // statuses, in place of a text item.
                status->addItems({QString(), QStringLiteral("ทำงาน"), QStringLiteral("วันหยุด")});
                // A stored status that is none of these is shown as stored, so that the
                // row reads back as it was shown.
                const QString& stored = rows[size_t(r)][1];
                if (status->findText(stored) < 0)
                    status->addItem(stored);
                status->setCurrentIndex(status->findText(stored));
                timeGrid_->setCellWidget(r, 1, status);
                continue;
            }
            auto* item = new QTableWidgetItem(rows[size_t(r)][size_t(c)]);
            // The day column cannot be edited; all other cells can.
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            timeGrid_->setItem(r, c, item);
        }
    }
}

// Reads the 16 cells of every row back. A missing item or status list gives an empty text.
std::vector<ScheduleRow> EnrollEmp::readSchedule() const
{
    std::vector<ScheduleRow> rows;
    for (int r = 0; r < timeGrid_->rowCount(); ++r) {
        ScheduleRow row;
        for (int c = 0; c < 16; ++c) {
            if (c == 1) {
                auto* status = qobject_cast<QComboBox*>(timeGrid_->cellWidget(r, 1));
                row[1] = status ? status->currentText() : QString();
            } else if (QTableWidgetItem* item = timeGrid_->item(r, c)) {
                row[size_t(c)] = item->text();
            }
        }
        rows.push_back(row);
    }
    return rows;
}

void EnrollEmp::SaveWorkTimes()
{
    const QString department = department2_->currentText(), position = position2_->currentText();
    // The click does nothing when no real department or position is chosen: an empty text or one
    // of the catch-all headings.
    if (department.isEmpty() || position.isEmpty() || department == kAllDepartments || position == kAllPositions)
        return;
    // The grid's rows belong to the position they were loaded for; the lists must still
    // show that position.
    if (department != scheduleDepartment_ || position != schedulePosition_)
        return;
    std::vector<ScheduleRow> rows = readSchedule();
    try {
        // The read-write right is passed on; saveScheduleOf decides the outcome and supplies its
        // message.
        const ScheduleResult r = saveScheduleOf(conn_, scope_.readWrite, schedulePosId_, rows, scheduleShown_);
        message(r.title, r.text, r.outcome == ScheduleOutcome::Saved ? Icon::Information : Icon::Critical);
        // After a save the grid is reloaded, so scheduleShown_ matches what is now stored.
        if (r.outcome == ScheduleOutcome::Saved)
            loadSchedule(department, position);
    } catch (const db::DbError& e) {
        message(kErrorTitle, QStringLiteral("บันทึกข้อมูลเวลาไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
    }
}

// Runs the department window modally, then reloads the lists and the tree and rereads the shown
// employee, whose department or position may have changed there.
void EnrollEmp::openDepartments()
{
    objEmpDep window(conn_, scope_, this);
    window.exec();
    try {
        LoadMainDepPos();
        setUpDataNewTree();
    } catch (const db::DbError& e) {
        reportDbError(conn_, e);
    }
    refreshLoadedEmployee();
    // The menu list goes back to its heading after each use.
    cmbListRecord_->setCurrentIndex(0);
}

void EnrollEmp::listRecordChosen(int index)
{
    // Index 1 falls to the default case and opens nothing; index 0 is the heading.
    switch (index) {
    case 2:
        openDepartments();
        break;
    case 3: {
        objHoliday window(conn_, scope_.readWrite, this);
        window.exec();
        break;
    }
    case 4: {
        frmChangeDepPos window(conn_, scope_, this);
        window.exec();
        try {
            setUpDataNewTree();
        } catch (const db::DbError& e) {
            reportDbError(conn_, e);
        }
        refreshLoadedEmployee();  // a moved employee is shown with its new position
        break;
    }
    default:
        break;
    }
    cmbListRecord_->setCurrentIndex(0);
}

// A finger already enrolled is not enrolled again. Otherwise the enrol dialog runs for the code in
// the box, and each finger it files is added to the panel.
void EnrollEmp::enrolFinger(int index)
{
    if (panel_->enrolled(index))
        return;
    objEmpEnroll window(sdk_, *session_, code_->text(), index, this, enrolStartDelay_);
    connect(&window, &objEmpEnroll::fingerFiled, this, [this](int i) { panel_->addFinger(i); });
    window.exec();
}

void EnrollEmp::verify()
{
    // Verification gets the session's template store and the connection, not the employee shown in
    // the form.
    objEmpVerify window(sdk_, session_->store(), conn_, this);
    window.exec();
    cmbListRecord_->setCurrentIndex(0);
}

// Stores the session's filled fingers for the code in the box and returns how many were written. A
// negative count means a read-only login, which is reported and returns 0.
int EnrollEmp::StoreFingerTemplates()
{
    if (code_->text().trimmed().isEmpty()) {
        message(kErrorTitle, QStringLiteral("ไม่ได้กำหนดชื่อและรหัสพนักงาน"), Icon::Critical);
        code_->setFocus();
        return 0;
    }
    int written = 0;
    try {
        written = session_->storeFilled(conn_, code_->text(), panel_->gridNames());
    } catch (const db::DbError& e) {
        message(kErrorTitle, QStringLiteral("บันทึกลายนิ้วมือไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
        return 0;
    }
    if (written < 0) {
        message(kErrorTitle, kReadOnlyText, Icon::Warning);
        return 0;
    }
    // The saved message is shown only when savedMessage_ was already set; every call that gets
    // this far sets it.
    if (written > 0 && savedMessage_)
        message(QStringLiteral("บันทึก"), QStringLiteral("ข้อมูลถูกจัดเก็บเรียบร้อย"));
    savedMessage_ = true;
    return written;
}

// With rows present but none checked, frmchk is shown instead of the question. Names are removed
// from the panel only after the session has deleted them.
void EnrollEmp::DeleteCheckedFingers()
{
    if (panel_->rowCount() == 0)
        return;
    const QStringList names = panel_->checkedNames();
    if (names.isEmpty()) {
        frmchk chk(this);
        chk.exec();
        return;
    }
    if (!question(kAskTitle, QStringLiteral("ต้องการลบข้อมูลลายนิ้วมือใช่หรือไม่")))
        return;
    try {
        if (!session_->deleteFingers(conn_, code_->text(), names)) {
            message(kErrorTitle, kReadOnlyText, Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        message(kErrorTitle, QStringLiteral("ลบลายนิ้วมือไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
        return;
    }
    for (const QString& name : names)
        panel_->removeFinger(name);
}

}  // namespace att::enrol
