/*
 * Runs the records window. It has a searchable employee tree, an employee panel, a date range with
 * display options, and two tabs: the day-record grid (DayRecordView) and the raw punch grid
 * (RawPunchModel). The toolbar and menus start processing runs, imports and outside programs.
 * Services come in through DravolerServices, and the constructor fills any that are missing with
 * defaults. Choosing a tree node first passes through settleUnsaved and may be undone, then fills
 * the panel and empties both grids. cmdRecordTime loads the days, and each dayLoaded signal
 * appends that day's raw punches. Write commands depend on scope_.readWrite, both through disabled
 * widgets and through checks inside the handlers.
 */
#include "records/Dravoler.h"

#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "engine/HandOver.h"
#include "engine/RunStore.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "records/BetweenTimeDialog.h"
#include "records/DayRecordView.h"
#include "records/EmployeeTree.h"
#include "records/Outcome.h"
#include "records/WindowParts.h"
#include "records/frmtextfile.h"
#include "records/objChooseDep.h"
#include "records/objClientPorgressBar.h"
#include "records/objSelectTime.h"
#include "shared/app/ModKeyb.h"
#include "shared/app/ModPicture.h"
#include "shared/app/StartProgram.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/settings/RegEdit.h"
#include "shared/ui/ReopenOnInput.h"
#include "shared/ui/WindowUtil.h"
#include "shared/ui/frmAbout.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace att::records {

namespace {

// Message-box captions shared by every prompt in the window.
const QString kConfirm = QStringLiteral("ยืนยัน");
const QString kError = QStringLiteral("ผิดพลาด");
const QString kDone = QStringLiteral("เรียบร้อย");
const QString kNotice = QStringLiteral("แจ้งเตือน");
// The tree pane's width in pixels, kept between runs.
const QString kTreeWidthSetting = QStringLiteral("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane\\TreeWidth");

// kDetailCaptions is the panel's text before any choice. kDetailChosen prefixes the employee's
// values after a node is chosen, and its department caption differs.
const QString kDetailCaptions[4] = {QStringLiteral("รหัสพนักงาน :"), QStringLiteral("ชื่อ :"), QStringLiteral("แผนก :"),
                                    QStringLiteral("ตำแหน่ง :")};
const QString kDetailChosen[4] = {QStringLiteral("รหัสพนักงาน :"), QStringLiteral("ชื่อ :"),
                                  QStringLiteral("แผนก/ฝ่าย :"), QStringLiteral("ตำแหน่ง :")};

template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Builds a sunken line. The toolbar uses vertical ones between its buttons, and the body uses a
// horizontal one under the toolbar.
QFrame* separator(QWidget* parent, QFrame::Shape shape, const QString& name)
{
    auto* f = named(new QFrame(parent), name);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Qt refuses setChecked(false) on the checked button of an auto-exclusive group. Dropping
// exclusivity for the call lets the button go unchecked, and restoring it afterwards keeps the
// group behaviour.
void uncheck(QRadioButton* option)
{
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

}  // namespace

// Missing services are filled before any builder or handler can call them. ownRuns_ exists only
// when no runner was injected, and services_.runs then points at it.
Dravoler::Dravoler(db::Connection& conn, const UserScope& scope, DravolerServices services, QWidget* parent)
    : QMainWindow(parent), conn_(conn), scope_(scope), services_(std::move(services))
{
    setObjectName(QStringLiteral("Dravoler"));
    setWindowTitle(QStringLiteral("Horvane Records Manage"));
    setFont(shared::thaiFont(font()));
    if (!services_.runs) {
        ownRuns_ = std::make_unique<EngineRuns>(conn_, this);
        services_.runs = ownRuns_.get();
    }
    if (!services_.startProgram)
        services_.startProgram = [](const QString& name) { return shared::startProgramBeside(name); };
    if (!services_.showTimeWindows)
        services_.showTimeWindows = [this](QWidget* window) { showTimeWindows(conn_, window); };
    if (!services_.showAbout)
        services_.showAbout = [](QWidget* window) {
            const QStringList v = QApplication::applicationVersion().split(QLatin1Char('.'));
            shared::AboutInfo info;
            info.caption = QStringLiteral("About Horvane");
            info.title = QStringLiteral("Horvane");
            info.major = v.value(0).toInt();
            info.minor = v.value(1).toInt();
            info.revision = v.value(2).toInt();
            shared::frmAbout about(info, window);
            about.exec();
        };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The builders store the widgets that loadWindow and the handlers use, so all of them must run
    // before loadWindow.
    buildToolBar(central, layout);
    layout->addWidget(separator(central, QFrame::HLine, QStringLiteral("XPFrame3")));

    // The tree and the right-hand side share the width by a splitter that the user moves;
    // the tree's width is kept for the next run.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    auto* splitter = named(new QSplitter(Qt::Horizontal, central), QStringLiteral("splTree"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildLeft(splitter));
    auto* rightSide = new QWidget(splitter);
    auto* right = new QVBoxLayout(rightSide);
    right->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(buildPanel(rightSide), 1);
    top->addWidget(buildDateRange(rightSide));
    right->addLayout(top);
    auto* tabs = named(new QTabWidget(rightSide), QStringLiteral("TabStrip1"));
    // buildDayTab connects signals that reach rawModel_, which buildRawTab creates next. Those
    // lambdas only run later, when the model signals.
    tabs->addTab(buildDayTab(tabs), QStringLiteral("ตารางแสดงช่วงเวลา"));
    tabs->addTab(buildRawTab(tabs), QStringLiteral("ตารางแสดงเวลาเข้าออกงาน"));
    right->addWidget(tabs, 1);
    splitter->addWidget(rightSide);
    splitter->setStretchFactor(1, 1);
    body->addWidget(splitter, 1);
    layout->addLayout(body, 1);
    setCentralWidget(central);
    // Menus are built before loadWindow so that applyRight finds the tools actions in
    // rightActions_.
    buildMenus();
    // The outcome of the last import or run stays in the status bar until the next one;
    // a label, so that menus passing over the bar do not wipe it.
    statusBar()->setObjectName(QStringLiteral("sbrRecords"));
    lblOutcome_ = named(new QLabel(statusBar()), QStringLiteral("lblOutcome"));
    statusBar()->addWidget(lblOutcome_, 1);
    // A lost server connection is opened again at the user's next action; the grid keeps
    // its unsaved edits for it.
    new shared::ReopenOnInput(conn_, statusBar());

    // Runs after everything is built. It also fills the tree, so the width measured below uses the
    // real nodes.
    loadWindow();

    // The tree's width: the user's, else wide enough for its longest text.
    bool stored = false;
    // stored is false when the setting is absent or not a number. That case, and a zero or
    // negative width, fall back to the measured width. The right pane starts at 15360 / 15 = 1024
    // pixels, and the splitter shares out the rest.
    const int treeWidth = settings::RegReadPath(kTreeWidthSetting).toInt(&stored);
    splitter->setSizes({stored && treeWidth > 0 ? treeWidth : defaultTreeWidth(), 15360 / 15});
    // Every move of the splitter writes the tree pane's current width.
    connect(splitter, &QSplitter::splitterMoved, this, [splitter] {
        settings::RegWriteDWordPath(kTreeWidthSetting, quint32(splitter->sizes().value(0)));
    });
}

Dravoler::~Dravoler() = default;

// ---------------------------------------------------------------- layout

void Dravoler::buildToolBar(QWidget* parent, QBoxLayout* into)
{
    auto* bar = named(new QFrame(parent), QStringLiteral("XPFrame1"));
    // 1095 / 15 = 73 pixels tall, and each button is 6 less, at 67.
    bar->setFixedHeight(1095 / 15);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    // One row per toolbar command: object name, caption, standard icon and the member function
    // that a lambda calls through the pointer.
    struct Button {
        const char* name;
        const char16_t* caption;
        QStyle::StandardPixmap icon;
        void (Dravoler::*command)();
    };
    const Button buttons[] = {
        {"XPButton4", u"ดึงเวลา- QM40/44", QStyle::SP_DriveNetIcon, &Dravoler::XPButton4_Click},
        {"btnProcess", u"ประมวลผล", QStyle::SP_MediaPlay, &Dravoler::btnProcess_Click},
        {"btnReport", u"รายงาน", QStyle::SP_FileDialogContentsView, &Dravoler::btnReport_Click},
        {"btnexport", u"ส่งออก", QStyle::SP_DialogSaveButton, &Dravoler::btnexport_Click},
        {"btnSetting", u"กำหนดช่วงเวลา", QStyle::SP_FileDialogDetailedView, &Dravoler::btnSetting_Click},
        {"btnExit", u"จบการทำงาน", QStyle::SP_DialogCloseButton, &Dravoler::btnExit_Click},
    };
    // Numbers the separators so each gets its own name. With six buttons there are seven
    // separators, XPFrame2_0 to XPFrame2_6.
    int bars = 0;
    row->addWidget(separator(bar, QFrame::VLine, QStringLiteral("XPFrame2_%1").arg(bars++)));
    for (const Button& b : buttons) {
        auto* button = named(new QToolButton(bar), QLatin1String(b.name));
        button->setText(QString::fromUtf16(b.caption));
        button->setIcon(style()->standardIcon(b.icon));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // 1335 / 15 = 89 pixels.
        button->setMinimumWidth(1335 / 15);  // wider when the caption needs it
        button->setFixedHeight(1095 / 15 - 6);
        connect(button, &QToolButton::clicked, this, [this, command = b.command] { (this->*command)(); });
        row->addWidget(button);
        row->addWidget(separator(bar, QFrame::VLine, QStringLiteral("XPFrame2_%1").arg(bars++)));
    }
    row->addStretch();
    into->addWidget(bar);
}

QWidget* Dravoler::buildLeft(QWidget* parent)
{
    auto* left = new QWidget(parent);
    left->setMinimumWidth(120);
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("ค้นหา"), left));
    Text2_ = named(new QLineEdit(left), QStringLiteral("Text2"));
    Text2_->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 225);"));
    search->addWidget(Text2_, 1);
    auto* BtnSearch = named(new QPushButton(left), QStringLiteral("BtnSearch"));
    BtnSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BtnSearch->setFixedWidth(28);
    search->addWidget(BtnSearch);
    col->addLayout(search);

    treeModel_ = new QStandardItemModel(this);
    tvwColumns_ = named(new QTreeView(left), QStringLiteral("tvwColumns"));
    tvwColumns_->setModel(treeModel_);
    tvwColumns_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwColumns_->setUniformRowHeights(true);
    col->addWidget(tvwColumns_, 1);

    connect(BtnSearch, &QPushButton::clicked, this, &Dravoler::BtnSearch_Click);
    connect(Text2_, &QLineEdit::returnPressed, this, &Dravoler::BtnSearch_Click);
    // While revertingNode_ is set, the change comes from returnToNode and is ignored. Otherwise
    // the unsaved day edits are settled before the new node is shown.
    connect(tvwColumns_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (revertingNode_)
                    return;
                if (!dayView_->settleUnsaved()) {
                    // Stay: the tree shows the employee whose rows the grid still holds.
                    returnToNode(previous);
                    return;
                }
                nodeChosen(current);
            });
    return left;
}

QWidget* Dravoler::buildPanel(QWidget* parent)
{
    auto* frame = named(new QGroupBox(QStringLiteral("ข้อมูลพนักงาน"), parent), QStringLiteral("Frame1"));
    imgEmp_ = named(new QLabel(frame), QStringLiteral("imgEmp"));
    // A fixed frame, so every photo is scaled to 96 by 112 pixels.
    imgEmp_->setFixedSize(96, 112);
    imgEmp_->setScaledContents(true);
    imgEmp_->setFrameShape(QFrame::Box);
    auto* details = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        lbDetailEmp_[i] = named(new QLabel(kDetailCaptions[i], frame), QStringLiteral("lbDetailEmp_%1").arg(i));
        details->addWidget(lbDetailEmp_[i]);
    }
    details->addStretch();
    auto* row = new QHBoxLayout(frame);
    row->addWidget(imgEmp_);
    row->addLayout(details, 1);
    return frame;
}

QWidget* Dravoler::buildDateRange(QWidget* parent)
{
    auto* frame = named(new QGroupBox(QStringLiteral("กำหนดช่วงวันที่แสดงข้อมูลเวลา"), parent), QStringLiteral("XPFrame4"));
    dtpBegin_ = dayKeyPicker(frame, QStringLiteral("dtpBegin"));
    dtpEnd_ = dayKeyPicker(frame, QStringLiteral("dtpEnd"));
    lbDateTotal_ = named(new QLabel(frame), QStringLiteral("lbDateTotal"));
    opRawData_ = named(new QRadioButton(QStringLiteral("ข้อมูลดิบ"), frame), QStringLiteral("opRawData"));
    opAllProcess_ = named(new QRadioButton(QStringLiteral("ผ่านการประมวลผล"), frame), QStringLiteral("opAllProcess"));
    opRawData_->setChecked(true);
    chkPos_ = named(new QCheckBox(QStringLiteral(" เงื่อนไขการแสดงข้อมูล"), frame), QStringLiteral("chkPos"));
    chkPos_->setChecked(true);
    auto* cmdRecordTime = named(new QPushButton(QStringLiteral("แสดงข้อมูลเวลา"), frame), QStringLiteral("cmdRecordTime"));

    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("วันที่"), frame), 0, 0);
    grid->addWidget(dtpBegin_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ถึง"), frame), 0, 2);
    grid->addWidget(dtpEnd_, 0, 3);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("จำนวน"), frame));
    count->addWidget(lbDateTotal_);
    count->addWidget(new QLabel(QStringLiteral("วัน"), frame));
    count->addStretch();
    grid->addLayout(count, 1, 0, 1, 4);
    grid->addWidget(chkPos_, 2, 0, 1, 4);
    grid->addWidget(opRawData_, 3, 0, 1, 2);
    grid->addWidget(opAllProcess_, 3, 2, 1, 2);
    grid->addWidget(cmdRecordTime, 4, 0, 1, 4);

    // Either date edit recounts the days.
    connect(dtpBegin_, &QDateEdit::dateChanged, this, &Dravoler::dateChanged);
    connect(dtpEnd_, &QDateEdit::dateChanged, this, &Dravoler::dateChanged);
    connect(chkPos_, &QCheckBox::clicked, this, &Dravoler::chkPos_Click);
    connect(cmdRecordTime, &QPushButton::clicked, this, &Dravoler::cmdRecordTime_Click);
    return frame;
}

QWidget* Dravoler::buildDayTab(QWidget* parent)
{
    dayView_ = new DayRecordView(conn_, parent);
    // The day tab's write buttons join the window's rightWidgets_ so that applyRight turns them on
    // and off with the others. The lookup depends on the names DayRecordView gives them.
    for (const char* name : {"imgSave1", "imgMoney", "imgDel1", "imgEdit1"})
        rightWidgets_ << dayView_->findChild<QWidget*>(QLatin1String(name));
    DayRecordModel* days = dayView_->model();
    // Raw punches are emptied when a load starts, so the dayLoaded calls of that load append to an
    // empty list.
    connect(days, &DayRecordModel::loadStarted, this, [this] { rawModel_->clear(); });
    connect(days, &DayRecordModel::dayLoaded, this, &Dravoler::pRecordTimeIN_OUT);
    // After a save, the processed option is selected.
    connect(days, &DayRecordModel::saved, this, [this] { opAllProcess_->setChecked(true); });
    connect(dayView_, &DayRecordView::printRequested, this, &Dravoler::btnReport_Click);
    return dayView_;
}

QWidget* Dravoler::buildRawTab(QWidget* parent)
{
    auto* panel = named(new QWidget(parent), QStringLiteral("picRecordTimeINOUT"));
    auto* col = new QVBoxLayout(panel);
    auto* choice = new QHBoxLayout;
    opComAll_ = named(new QRadioButton(QStringLiteral("แสดงข้อมูลทุกเครื่อง"), panel), QStringLiteral("opComAll"));
    opComSelect_ = named(new QRadioButton(QStringLiteral("เลือกเครื่องลงเวลา"), panel), QStringLiteral("opComSelect"));
    opComAll_->setChecked(true);
    cmbComSelect_ = named(new QComboBox(panel), QStringLiteral("cmbComSelect"));
    // The terminal list is editable, so a typed name is also used as the filter. It stays hidden
    // until opComSelect is chosen.
    cmbComSelect_->setEditable(true);
    cmbComSelect_->setMinimumWidth(120);
    cmbComSelect_->hide();
    choice->addWidget(opComAll_);
    choice->addWidget(opComSelect_);
    choice->addWidget(cmbComSelect_);
    choice->addStretch();
    col->addLayout(choice);

    rawModel_ = new RawPunchModel(this);
    igTimeInOut_ = named(new QTableView(panel), QStringLiteral("igTimeInOut"));
    igTimeInOut_->setModel(rawModel_);
    // A column with width 0 is hidden. The others get the model's fixed width.
    for (int c = 0; c < RawPunchModel::ColumnCount; ++c) {
        igTimeInOut_->setColumnWidth(c, RawPunchModel::columnWidth(c));
        igTimeInOut_->setColumnHidden(c, RawPunchModel::columnWidth(c) == 0);
    }
    igTimeInOut_->verticalHeader()->setDefaultSectionSize(20);
    igTimeInOut_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    col->addWidget(igTimeInOut_, 1);

    auto* buttons = new QHBoxLayout;
    auto* XPButton2 = named(new QPushButton(QStringLiteral("บันทึกการแก้ไขข้อมูลดิบ"), panel), QStringLiteral("XPButton2"));
    auto* XPButton3 = named(new QPushButton(QStringLiteral("ลบข้อมูลดิบ"), panel), QStringLiteral("XPButton3"));
    buttons->addStretch();
    buttons->addWidget(XPButton2);
    buttons->addWidget(XPButton3);
    col->addLayout(buttons);
    rightWidgets_ << XPButton2 << XPButton3;

    connect(opComAll_, &QRadioButton::clicked, this, &Dravoler::opCom_Click);
    connect(opComSelect_, &QRadioButton::clicked, this, &Dravoler::opCom_Click);
    connect(XPButton2, &QPushButton::clicked, this, &Dravoler::XPButton2_Click);
    connect(XPButton3, &QPushButton::clicked, this, &Dravoler::XPButton3_Click);
    return panel;
}

void Dravoler::buildMenus()
{
    // Returns the action so the tools entries can be collected for the read-write check.
    auto action = [this](QMenu* menu, const char* name, const QString& text, void (Dravoler::*command)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ไฟล์"));
    action(file, "mnuexit", QStringLiteral("Exit"), &Dravoler::btnExit_Click);
    QMenu* data = menuBar()->addMenu(QStringLiteral("ข้อมูล"));
    action(data, "mnuUpdate", QStringLiteral("Client Update"), &Dravoler::mnuUpdate_Click);
    QMenu* view = menuBar()->addMenu(QStringLiteral("มุมมอง"));
    action(view, "mnureport", QStringLiteral("รายงาน"), &Dravoler::btnReport_Click);
    QMenu* tools = menuBar()->addMenu(QStringLiteral("เครื่องมือ"));
    // Only these three menu entries depend on the right. Exit, update, report and about stay
    // enabled.
    rightActions_ << action(tools, "mnusetting", QStringLiteral("กำหนดช่วงเวลา"), &Dravoler::btnSetting_Click);
    rightActions_ << action(tools, "mnuexport", QStringLiteral("ส่งออก"), &Dravoler::btnexport_Click);
    rightActions_ << action(tools, "mnuinput", QStringLiteral("นำเข้า"), &Dravoler::mnuinput_Click);
    QMenu* help = menuBar()->addMenu(QStringLiteral("ช่วยเหลือ"));
    action(help, "mnuabout", QStringLiteral("About..."), &Dravoler::mnuabout_Click);
}

// ---------------------------------------------------------------- loading

void Dravoler::applyRight()
{
    // The toolbar's write buttons are found by name and appended on each call.
    for (const char* name : {"btnProcess", "btnexport", "XPButton4", "btnSetting"})
        rightWidgets_ << findChild<QWidget*>(QLatin1String(name));
    for (QWidget* w : rightWidgets_)
        w->setEnabled(scope_.readWrite);
    for (QAction* a : rightActions_)
        a->setEnabled(scope_.readWrite);
    // The day tab keeps its own copy, which it uses for its buttons and for its unsaved-changes
    // question.
    dayView_->setWritable(scope_.readWrite);
}

void Dravoler::loadWindow()
{
    // Reset here so that the first activation after loading sends its key again.
    ChSpec_ = false;
    applyRight();
    setUpDataNewTree();
    // A failed terminal query is reported, and the window still opens with an empty terminal list.
    try {
        cmbComSelect_->clear();
        cmbComSelect_->addItems(terminalNames(conn_));
    } catch (const db::DbError& e) {
        reportDbError(QString(), e);
    }
    // Both dates start today, so the day count shows 1.
    const QDate today = platform::now().date();
    dtpBegin_->setDate(today);
    dtpEnd_->setDate(today);
    dateChanged();
    rawModel_->setCalendar(engine::systemCalendar());
    // Converts the window size from twips through shared::twips.
    resize(shared::twips(15360, 11520));
    tvwColumns_->setFocus();
}

void Dravoler::ImportRoundTime()
{
    records::ImportRoundTime(conn_);
}

void Dravoler::setUpDataNewTree()
{
    // Both calls share one try block. If the round-time import fails, the tree is not built and
    // the tree model is filled from an empty list.
    std::vector<TreeNode> tree;
    try {
        ImportRoundTime();
        tree = buildEmployeeTree(conn_, scope_);
    } catch (const db::DbError& e) {
        reportDbError(QString(), e);
    }
    fillTreeModel(*treeModel_, tree);
    // Each node's picture follows its level.
    const QIcon icons[] = {style()->standardIcon(QStyle::SP_DirHomeIcon), style()->standardIcon(QStyle::SP_DirIcon),
                           style()->standardIcon(QStyle::SP_FileDialogListView),
                           style()->standardIcon(QStyle::SP_FileIcon)};
    // Walks every node recursively. Levels outside 0 to 3 are clamped to the nearest icon, so
    // level 5 gets the file icon and -1 the home icon.
    std::function<void(const QModelIndex&)> decorate = [&](const QModelIndex& parent) {
        for (int r = 0; r < treeModel_->rowCount(parent); ++r) {
            const QModelIndex node = treeModel_->index(r, 0, parent);
            treeModel_->setData(node, icons[std::clamp(node.data(kLevelRole).toInt(), 0, 3)], Qt::DecorationRole);
            decorate(node);
        }
    };
    decorate({});
    // Only the first column is shown. nodeChosen still reads the employee id from hidden column 1.
    for (int c = 1; c <= 3; ++c)
        tvwColumns_->setColumnHidden(c, true);
}

bool Dravoler::event(QEvent* e)
{
    // The flag limits this to the first activation of the window.
    if (e->type() == QEvent::WindowActivate && !ChSpec_) {
        // One space for the focused control of this window at the first activation;
        // it never goes to another program.
        ChSpec_ = true;
        shared::TapKey(32);
    }
    return QMainWindow::event(e);
}

void Dravoler::closeEvent(QCloseEvent* e)
{
    // The close is refused when the user cancels or the save fails.
    if (!dayView_->settleUnsaved()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
    // The program ends with this window: the report window and its viewers close too.
    QList<QPointer<QWidget>> others;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            others << w;
    for (const QPointer<QWidget>& w : others)
        if (w)  // closing one window may have ended another
            w->close();
    // Emitted only when the close went ahead.
    emit closed();
}

// ---------------------------------------------------------------- the tree and the panel

void Dravoler::showDefaultPicture()
{
    // An unset path or a file that does not load as a picture leaves the photo blank.
    const QString path = settings::RegReadPath(QStringLiteral("HKCU\\virez\\picpathfalse"));
    const QPixmap picture(path);
    if (path.isEmpty() || picture.isNull())
        imgEmp_->clear();
    else
        imgEmp_->setPixmap(picture);
}

void Dravoler::resetPanel()
{
    // With nid_ empty, the raw-punch commands do nothing and a load carries no employee.
    nid_.clear();
    for (int i = 0; i < 4; ++i)
        lbDetailEmp_[i]->setText(kDetailChosen[i]);
    showDefaultPicture();
}

void Dravoler::returnToNode(const QModelIndex& node)
{
    // A click selects its node after the tree's signal, so the choice goes back once more
    // when the click is done.
    const auto back = [this, keep = QPersistentModelIndex(node)] {
        revertingNode_ = true;
        tvwColumns_->selectionModel()->setCurrentIndex(keep,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        revertingNode_ = false;
    };
    back();
    // The second, queued selection lands after the click has finished selecting its own node.
    QMetaObject::invokeMethod(this, back, Qt::QueuedConnection);
}

void Dravoler::nodeChosen(const QModelIndex& current)
{
    try {
        // The row's first column holds the level, whichever column was clicked.
        const QModelIndex node = current.siblingAtColumn(0);
        // Only an employee node names an employee.
        std::optional<EmployeeDetails> e;
        // Only a level-3 node is looked up, by the id in column 1. An empty optional, whether from
        // another level or from no match, resets the panel.
        if (node.isValid() && node.data(kLevelRole).toInt() == 3)
            e = lookupEmployee(conn_, node.siblingAtColumn(1).data().toString());
        if (!e) {
            resetPanel();
        } else {
            nid_ = e->humanId;
            const QString values[4] = {e->humanId, e->name, e->departmentName, e->positionName};
            for (int i = 0; i < 4; ++i)
                lbDetailEmp_[i]->setText(kDetailChosen[i] + values[i]);
            QImage photo;
            // A photo whose bytes do not decode leaves the frame blank rather than showing the
            // default picture.
            if (!e->photo)
                showDefaultPicture();
            else if (shared::LoadPictureFromBytes(*e->photo, e->photoSize, photo))
                imgEmp_->setPixmap(QPixmap::fromImage(photo));
            else
                imgEmp_->clear();
        }
    } catch (const db::DbError& ex) {
        // Nothing of the window changes: the panel and the grids keep the employee shown,
        // and so does the tree, so that the next click on the node that failed loads it.
        reportDbError(QString(), ex);
        // shownNode_ is the last node whose choice succeeded.
        returnToNode(shownNode_);
        return;
    }
    // Reached after any successful choice, including non-employee nodes. Both grids are emptied
    // and the raw-data option is reselected.
    shownNode_ = current;
    opRawData_->setChecked(true);
    dayView_->clear();
    rawModel_->clear();
}

void Dravoler::BtnSearch_Click()
{
    if (Text2_->text().isEmpty())
        return;
    // When nothing matches, the selection stays and only the focus moves to the tree.
    const QModelIndex found = findInTree(*treeModel_, Text2_->text());
    if (found.isValid()) {
        // Every ancestor is expanded so the found node can be seen.
        for (QModelIndex p = found.parent(); p.isValid(); p = p.parent())
            tvwColumns_->expand(p);
        // This raises the same currentChanged as a click, so settleUnsaved and nodeChosen run as
        // usual.
        tvwColumns_->setCurrentIndex(found);
        tvwColumns_->scrollTo(found);
    }
    tvwColumns_->setFocus();
}

// ---------------------------------------------------------------- date range and raw punches

void Dravoler::dateChanged()
{
    // The count includes both ends: from the 1st to the 3rd gives 2 + 1 = 3. An end before the
    // begin shows 0 or less, for example -1 for the 5th to the 3rd.
    lbDateTotal_->setText(QString::number(dtpBegin_->date().daysTo(dtpEnd_->date()) + 1));
}

void Dravoler::chkPos_Click()
{
    // Checked enables both options and reselects raw data. Unchecked disables both and unchecks
    // raw data. A checked processed option is left as it was.
    const bool on = chkPos_->isChecked();
    opAllProcess_->setEnabled(on);
    opRawData_->setEnabled(on);
    if (on)
        opRawData_->setChecked(true);
    else
        uncheck(opRawData_);
}

void Dravoler::opCom_Click()
{
    // The terminal list is shown only while its option is chosen.
    cmbComSelect_->setVisible(opComSelect_->isChecked());
}

// Called once per loaded day. An empty optional asks for every terminal, and otherwise the combo
// box's current text, typed or picked, filters the punches.
void Dravoler::pRecordTimeIN_OUT(const QString& humanId, const QString& dayKey)
{
    std::optional<QString> terminal;
    if (opComSelect_->isChecked())
        terminal = cmbComSelect_->currentText();
    try {
        rawModel_->append(punchesOfDay(conn_, humanId, dayKey, terminal));
    } catch (const db::DbError& e) {
        reportDbError(QString(), e);
    }
}

void Dravoler::cmdRecordTime_Click()
{
    // The load replaces the rows only when the display condition is chosen.
    if (chkPos_->isChecked() && !dayView_->settleUnsaved())
        return;
    // The calendar is set again on each load.
    rawModel_->setCalendar(engine::systemCalendar());
    DayLoadRequest request;
    request.conditionChecked = chkPos_->isChecked();
    request.processed = opAllProcess_->isChecked();
    // nid_ is empty when no employee is chosen, and it is passed on as it is.
    request.humanId = nid_;
    request.begin = dtpBegin_->date();
    request.end = dtpEnd_->date();
    dayView_->load(request);
}

void Dravoler::XPButton2_Click()
{
    // Does nothing, with no message, for a read-only user, an empty grid or no chosen employee.
    if (!writable() || rawModel_->rowCount() == 0 || nid_.isEmpty())
        return;
    if (!platform::question(kConfirm, QStringLiteral("คุณต้องการจะบันทึกการแก้ไขข้อมูลเวลาหรือไม่"), platform::Button::Yes))
        return;
    // Every status is checked before any write. The first bad row is made current in the grid and
    // nothing is written.
    std::vector<RawPunch> rows = rawModel_->punches();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!isPunchStatus(rows[i].status)) {
            igTimeInOut_->setCurrentIndex(rawModel_->index(int(i), RawPunchModel::Status));
            platform::message(kError, QStringLiteral("รูปแบบข้อมูลการแก้ไขไม่ถูกต้อง กรุณาตรวจสอบ"), platform::Icon::Critical);
            return;
        }
    }
    // saveStatuses works on the copy. writeRawPunches puts the copy into the grid only after the
    // write succeeds.
    writeRawPunches(std::move(rows), [this](std::vector<RawPunch>& r) { saveStatuses(conn_, r); },
                    QStringLiteral("แก้ไขข้อมูลไม่สำเร็จ"), QStringLiteral("ไม่มีการแก้ไขข้อมูลใด"),
                    QStringLiteral("บันทึกเสร็จเรียบร้อย !!!"));
}

void Dravoler::XPButton3_Click()
{
    if (!writable() || rawModel_->rowCount() == 0 || nid_.isEmpty())
        return;
    if (!platform::question(kConfirm,
                            QStringLiteral(" เมื่อคุณลบข้อมูลเวลานี้ไปแล้วคุณจะไม่สามารถดึงกลับมาใช้ได้อีก คุณต้องการจะลบข้อมูลเวลาหรือไม่"),
                            platform::Button::Yes))
        return;
    std::vector<RawPunch> rows = rawModel_->punches();
    // With no row marked, a notice is shown and the database is not touched.
    if (std::none_of(rows.begin(), rows.end(), [](const RawPunch& p) { return p.marked; })) {
        platform::message(kNotice, QStringLiteral("ไม่มีข้อมูลเวลาที่ถูกเลือก จึงไม่ได้ลบข้อมูลใด"), platform::Icon::Information);
        return;
    }
    writeRawPunches(std::move(rows), [this](std::vector<RawPunch>& r) { deleteMarked(conn_, r); },
                    QStringLiteral("ลบเวลาไม่สำเร็จ"), QStringLiteral("ไม่มีการลบข้อมูลใด"),
                    QStringLiteral("ลบเวลาเสร็จเรียบร้อย !!!"));
}

// Runs write on the caller's rows. PunchNotFound names the missing row by its index in that same
// vector, and the message shows its date and the last 8 characters of its stamp. On either failure
// the grid keeps its rows. On success the written rows replace them.
void Dravoler::writeRawPunches(std::vector<RawPunch> rows, const std::function<void(std::vector<RawPunch>&)>& write,
                               const QString& failed, const QString& nothingWritten, const QString& done)
{
    try {
        write(rows);
    } catch (const PunchNotFound& gone) {
        const RawPunch& p = rows[size_t(gone.row)];
        platform::message(kError,
                          QStringLiteral("%1\nไม่พบข้อมูลเวลา %2 %3 ในฐานข้อมูล %4")
                              .arg(failed, RawPunchModel::dateCell(p.stamp, engine::systemCalendar()),
                                   p.stamp.right(8), nothingWritten),
                          platform::Icon::Critical);
        return;
    } catch (const db::DbError& e) {
        // One transaction: whatever ended it, nothing of it was written.
        platform::message(kError, failed + QLatin1Char('\n') + db::saveFailureText(conn_, e), platform::Icon::Critical);
        return;
    }
    rawModel_->reset(std::move(rows));
    platform::message(kDone, done, platform::Icon::Information);
}

// ---------------------------------------------------------------- commands

int Dravoler::defaultTreeWidth() const
{
    // At least the designed width; at most a third of the designed window.
    constexpr int designed = 3255 / 15;
    // designed is 3255 / 15 = 217 pixels, and widest is 1024 / 3 = 341 pixels.
    constexpr int widest = 15360 / 15 / 3;
    const QFontMetrics metrics(tvwColumns_->font());
    const int perLevel = tvwColumns_->indentation();
    // The view's icon size is used when it is set, and the style's small icon size otherwise.
    const int icon = tvwColumns_->iconSize().isValid() ? tvwColumns_->iconSize().width()
                                                       : style()->pixelMetric(QStyle::PM_SmallIconSize);
    int need = 0;
    std::function<void(const QModelIndex&, int)> measure = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < treeModel_->rowCount(parent); ++r) {
            const QModelIndex node = treeModel_->index(r, 0, parent);
            // The indent grows with depth. With an indent of 20, an icon of 16 and text 100 wide
            // at depth 1, the need is 20 × 2 + 16 + 100 = 156.
            need = std::max(need, perLevel * (depth + 1) + icon + metrics.horizontalAdvance(node.data().toString()));
            measure(node, depth + 1);
        }
    };
    measure({}, 0);
    // Room for the item's margins and a vertical scroll bar.
    need += 16 + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For example, a need of 156 becomes 217, and 400 becomes 341.
    return std::clamp(need, designed, widest);
}

QString Dravoler::outcomeText() const
{
    return lblOutcome_->text();
}

void Dravoler::showOutcome(const QString& text)
{
    lblOutcome_->setText(text);
    // The tooltip shows the whole text when the label cuts it off.
    lblOutcome_->setToolTip(text);
}

bool Dravoler::writable() const
{
    return scope_.readWrite;
}

void Dravoler::reportDbError(const QString& what, const db::DbError& e)
{
    // An empty what falls back to the generic read-failure headline.
    const QString headline = what.isEmpty() ? QStringLiteral("อ่านข้อมูลจากฐานข้อมูลไม่สำเร็จ") : what;
    platform::message(kError, headline + QLatin1Char('\n') + db::failureReason(conn_, e), platform::Icon::Critical);
}

void Dravoler::btnExit_Click()
{
    close();
}

void Dravoler::XPButton4_Click()
{
    if (!writable())
        return;
    // This is the only handler that reports a failed start of an outside program.
    if (!services_.startProgram(QStringLiteral("Drubex.exe")))
        platform::message(kNotice, QStringLiteral("ไม่สามารถเปิดโปรแกรม Drubex ได้"), platform::Icon::Information);
}

void Dravoler::btnProcess_Click()
{
    if (!writable())
        return;
    if (platform::question(kConfirm, QStringLiteral("ต้องการประมวลผลข้อมูลจากตารางบันทึกเวลาเข้าออกของพนักงานใช่หรือไม่"),
                           platform::Button::Yes)) {
        // Once processing is confirmed, the update menu no longer starts its program.
        chkupdate_ = true;
        std::optional<engine::Selection> selection;
        {
            // Scoped so the department dialog is gone before the period dialog opens.
            objChooseDep choose(conn_, scope_, this);
            if (choose.exec() == QDialog::Accepted)
                selection = choose.selection();
        }
        if (selection) {
            // The period dialog's result is not checked. What counts is engine::gPeriod, which
            // chooseRun reads next.
            objSelectTime period(this);
            period.exec();
        }
        const RunKind kind = chooseRun(engine::gPeriod);
        // The run needs a selection, a kind other than None and a start no later than the stop.
        if (selection && kind != RunKind::None && engine::gPeriod.dStart <= engine::gPeriod.dStop) {
            // The period is copied before the run, so the outcome text and the refresh use the
            // dates the run was given.
            const engine::PeriodValues period = engine::gPeriod;
            // The last outcome is cleared while the run is in progress.
            showOutcome(QString());
            const engine::RunResult result = services_.runs->run(kind, *selection, period);
            showOutcome(runOutcomeText(result, period.dStart, period.dStop, engine::systemCalendar()));
            if (kind == RunKind::MultiPeriod || kind == RunKind::OnePeriodOT)
                QApplication::processEvents();
            if (result.employeesWithoutSchedule > 0)
                platform::message(kNotice, withoutScheduleText(result), platform::Icon::Warning);
            refreshAfterRun(*selection, period.dStart, period.dStop);
        }
    }
    // Reached on every path, including a declined question.
    engine::gPeriod.ProcessTrue = false;
}

void Dravoler::refreshAfterRun(const engine::Selection& selection, const QDate& first, const QDate& last)
{
    // The run rewrote days on screen: they are shown as stored now. Unsaved edits are kept
    // instead; the save judges what the run changed as it judges any change made since
    // the load.
    DayRecordModel& grid = *dayView_->model();
    // Nothing is reloaded when the grid holds edits, has no employee, or shows none of the run's
    // days.
    if (grid.modified() || grid.humanId().isEmpty() || !grid.showsAnyDay(first, last))
        return;
    // An All selection covers every employee. An Employees selection is checked against its id
    // list. Any other kind asks the database which employees it selects.
    bool covered = selection.kind == engine::Selection::Kind::All;
    if (selection.kind == engine::Selection::Kind::Employees) {
        covered = selection.items.contains(grid.humanId());
    } else if (!covered) {
        try {
            const std::vector<engine::EmployeeRow> chosen = engine::selectEmployees(conn_, selection, nullptr);
            covered = std::any_of(chosen.begin(), chosen.end(),
                                  [&](const engine::EmployeeRow& e) { return e.humanId == grid.humanId(); });
        } catch (const db::DbError&) {
            covered = true;  // when in doubt the days count as rewritten
        }
    }
    if (covered)
        grid.reload();
}

void Dravoler::btnReport_Click()
{
    if (services_.showReports)
        services_.showReports(this);
}

void Dravoler::btnexport_Click()
{
    if (!writable())
        return;
    services_.startProgram(QStringLiteral("ExportQIV.exe"));  // an outside program: a failure is passed over
}

void Dravoler::btnSetting_Click()
{
    if (!writable())
        return;
    if (services_.showTimeWindows)
        services_.showTimeWindows(this);
}

void Dravoler::mnuinput_Click()
{
    if (!writable())
        return;
    // The import's outcome replaces the status-bar text through the callback.
    runTextFileImport(conn_, this, [this](const FileImportOutcome& outcome) {
        showOutcome(importOutcomeText(outcome));
    });
}

void Dravoler::mnuUpdate_Click()
{
    // The outside program and its progress dialog run only while chkupdate_ is false. The flag is
    // then set, so this happens at most once, and never after processing has been confirmed.
    if (!chkupdate_) {
        services_.startProgram(QStringLiteral("VERidoduv.exe"));  // an outside program: a failure is passed over
        objClientPorgressBar progress(this, services_.clientUpdatePassMs);
        progress.exec();
    }
    chkupdate_ = true;
}

void Dravoler::mnuabout_Click()
{
    // The constructor always sets showAbout, so it is called without a check.
    services_.showAbout(this);
}

}  // namespace att::records
