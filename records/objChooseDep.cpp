/*
 * Builds and runs the selection dialog of a processing run. The widgets only mirror a
 * SelectionLists: each arrow button goes through move(), which has lists_ move the rows and then
 * refills every widget from it through showLists(). The combos load the available rows from the
 * database when the user picks in them, and each read is wrapped in guard(). guard shows a
 * database error and leaves the earlier rows in place. The radio buttons choose between every
 * employee and the tabs, the tab bar swaps which of three stacked frames is visible, and
 * cmdSumit_Click turns the choice into an engine::Selection and writes the hand-over values.
 */
#include "records/objChooseDep.h"

#include "platform/Prompt.h"
#include "shared/db/FailureText.h"
#include "shared/ui/WindowUtil.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace att::records {

QString nothingChosenMessage()
{
    return QStringLiteral("กรุณาระบุค่าที่ต้องการ");
}

namespace {

// fill stores each ListItem's key under this role of column 0, because no shown column holds the
// key.
constexpr int kKeyRole = Qt::UserRole;

// Widths are given in twips and divided by 15 to get pixels; with integer division, 2000 twips
// gives 133 pixels and 1000 gives 66. The rows are flat, so no root decoration is drawn.
QTreeWidget* listView(QWidget* parent, int n, const QStringList& headers, const QList<int>& twipWidths)
{
    auto* v = new QTreeWidget(parent);
    v->setObjectName(QStringLiteral("ListView%1").arg(n));
    v->setRootIsDecorated(false);
    v->setHeaderLabels(headers);
    for (int i = 0; i < twipWidths.size(); ++i)
        v->setColumnWidth(i, twipWidths[i] / 15);
    return v;
}

// The columns are the text followed by the sub-items. The current item is cleared, so currentRow
// gives nullopt until the user clicks a row.
void fill(QTreeWidget* view, const std::vector<ListItem>& items)
{
    view->clear();
    for (const ListItem& i : items) {
        auto* row = new QTreeWidgetItem(view, QStringList{i.text} + i.sub);
        row->setData(0, kKeyRole, i.key);
    }
    view->setCurrentItem(nullptr);
}

void fill(QListWidget* list, const QStringList& rows)
{
    list->clear();
    list->addItems(rows);
    list->setCurrentRow(-1);
}

// fill adds rows in vector order, so this index is also the item's index in the matching
// SelectionLists vector. The moves rely on that to address lists_.
std::optional<int> currentRow(QTreeWidget* view)
{
    QTreeWidgetItem* item = view->currentItem();
    if (!item)
        return std::nullopt;
    return view->indexOfTopLevelItem(item);
}

// A current row that the user has deselected counts as none, so the department moves act only on a
// row that shows as highlighted.
std::optional<int> highlightedRow(QListWidget* list)
{
    const int row = list->currentRow();
    if (row < 0 || !list->item(row)->isSelected())
        return std::nullopt;
    return row;
}

QComboBox* dropDown(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    c->setMinimumWidth(150);
    return c;
}

// The blocker keeps the refill from emitting the combo's signals. With index -1, currentText is
// empty until the user picks an entry.
void setItems(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);  // nothing chosen until the user picks
}

}  // namespace

objChooseDep::objChooseDep(db::Connection& conn, const UserScope& scope, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      conn_(conn),
      scope_(scope)
{
    setObjectName(QStringLiteral("objChooseDep"));
    setWindowTitle(QStringLiteral("เลือกประมวลผลข้อมูลการทำงาน"));
    setFont(shared::thaiFont(font()));

    auto* Frame1 = new QGroupBox(QStringLiteral("ระบุแผนก / ตำแหน่ง ที่ต้องการ"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbdep_[0] = new QRadioButton(QStringLiteral("ทั้งหมด"), Frame1);
    cmbdep_[1] = new QRadioButton(QStringLiteral("อื่นๆ โปรดระบุ"), Frame1);
    cmbdep_[0]->setObjectName(QStringLiteral("cmbdep_0"));
    cmbdep_[1]->setObjectName(QStringLiteral("cmbdep_1"));
    cmbdep_[0]->setChecked(true);
    auto* cmdSumit = new QPushButton(QStringLiteral("ตกลง"), Frame1);
    cmdSumit->setObjectName(QStringLiteral("cmdSumit"));
    auto* f1 = new QHBoxLayout(Frame1);
    f1->addWidget(cmbdep_[0]);
    f1->addWidget(cmbdep_[1]);
    f1->addStretch();
    f1->addWidget(cmdSumit);

    Tab1_ = new QTabBar(this);
    Tab1_->setObjectName(QStringLiteral("Tab1"));
    Tab1_->addTab(QStringLiteral("ระบุตามแผนก / ฝ่าย"));
    Tab1_->addTab(QStringLiteral("ระบุตามตำแหน่งงาน"));
    Tab1_->addTab(QStringLiteral("ระบุตามรายบุคคล"));
    // The tabs stay disabled while "all" (cmbdep_[0]) is checked, and cmbdep_Click enables them.
    Tab1_->setEnabled(false);

    auto* frames = new QWidget(this);
    auto* stack = new QGridLayout(frames);
    stack->setContentsMargins(0, 0, 0, 0);
    const char* const arrows[] = {">", ">>", "<", "<<"};
    const char* const buttonNames[] = {"cmdSelect_%1", "cmdSelectAll_%1", "cmdRemove_%1", "cmdRemoveAll_%1"};
    // All three frames go into the same grid cell and start hidden, so they stack, and showing one
    // frame decides the tab's content.
    for (int t = 0; t < 3; ++t) {
        frmColumn_[t] = new QFrame(frames);
        frmColumn_[t]->setObjectName(QStringLiteral("frmColumn_%1").arg(t));
        frmColumn_[t]->setFrameShape(QFrame::StyledPanel);
        frmColumn_[t]->hide();
        stack->addWidget(frmColumn_[t], 0, 0);
    }

    // Tab 0: departments.
    List1_ = new QListWidget(frmColumn_[0]);
    List1_->setObjectName(QStringLiteral("List1"));
    List2_ = new QListWidget(frmColumn_[0]);
    List2_->setObjectName(QStringLiteral("List2"));
    // Tab 1: positions of a department.
    ComboDep_ = dropDown(frmColumn_[1], "ComboDep");
    const QStringList posHeaders{QStringLiteral("Position Name"), QStringLiteral("Department Name")};
    ListView_[0] = listView(frmColumn_[1], 1, posHeaders, {2000, 2000});
    ListView_[1] = listView(frmColumn_[1], 2, posHeaders, {2000, 2000});
    // Tab 2: employees of a position name.
    com1_ = dropDown(frmColumn_[2], "com1");
    com2_ = dropDown(frmColumn_[2], "com2");
    const QStringList empHeaders{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position Name"),
                                 QStringLiteral("Department Name")};
    ListView_[2] = listView(frmColumn_[2], 3, empHeaders, {1000, 2000, 2000, 2000});
    ListView_[3] = listView(frmColumn_[2], 4, empHeaders, {1000, 2000, 2000, 2000});

    struct TabParts {
        QWidget* pickers;
        QString availableLabel, chosenLabel;
        QWidget* available;
        QWidget* chosen;
    };
    // Only tabs 1 and 2 have combos above their lists. In the parts table below, tab 0 has no
    // pickers and tab 2 has no label over its available list.
    auto* pickers1 = new QWidget(frmColumn_[1]);
    auto* p1 = new QHBoxLayout(pickers1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(new QLabel(QStringLiteral("แผนก/ฝ่าย"), pickers1));
    p1->addWidget(ComboDep_);
    p1->addStretch();
    auto* pickers2 = new QWidget(frmColumn_[2]);
    auto* p2 = new QHBoxLayout(pickers2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(new QLabel(QStringLiteral("แผนก/ฝ่าย"), pickers2));
    p2->addWidget(com1_);
    p2->addWidget(new QLabel(QStringLiteral("ตำแหน่ง"), pickers2));
    p2->addWidget(com2_);
    p2->addStretch();
    const TabParts parts[] = {
        {nullptr, QStringLiteral("แผนก/ฝ่าย"), QStringLiteral("รายชื่อ แผนก/ฝ่าย ที่ต้องการ"), List1_, List2_},
        {pickers1, QStringLiteral("ตำแหน่ง"), QStringLiteral("รายชื่อตำแหน่งงาน ที่ต้องการ"), ListView_[0], ListView_[1]},
        {pickers2, QString(), QStringLiteral("รายชื่อพนักงาน ที่ต้องการ"), ListView_[2], ListView_[3]},
    };
    for (int t = 0; t < 3; ++t) {
        auto* grid = new QGridLayout(frmColumn_[t]);
        if (parts[t].pickers)
            grid->addWidget(parts[t].pickers, 0, 0, 1, 3);
        grid->addWidget(new QLabel(parts[t].availableLabel, frmColumn_[t]), 1, 0);
        grid->addWidget(new QLabel(parts[t].chosenLabel, frmColumn_[t]), 1, 2);
        grid->addWidget(parts[t].available, 2, 0);
        grid->addWidget(parts[t].chosen, 2, 2);
        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        // The buttons are created in the order >, >>, <, <<, and move()'s switches read the index
        // b in that same order: 0 select, 1 select all, 2 remove, 3 remove all.
        for (int b = 0; b < 4; ++b) {
            auto* button = new QPushButton(QLatin1String(arrows[b]), frmColumn_[t]);
            // For example, button 0 of tab 1 is named "cmdSelect_1".
            button->setObjectName(QString::fromLatin1(buttonNames[b]).arg(t));
            button->setFixedWidth(40);
            connect(button, &QPushButton::clicked, this, [this, t, b] { move(t, b); });
            buttons->addWidget(button);
        }
        buttons->addStretch();
        grid->addLayout(buttons, 2, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Tab1_);
    layout->addWidget(frames, 1);
    setFixedSize(shared::twips(10215, 7905));
    shared::centreOnScreen(this);

    connect(cmbdep_[0], &QRadioButton::clicked, this, &objChooseDep::cmbdep_Click);
    connect(cmbdep_[1], &QRadioButton::clicked, this, &objChooseDep::cmbdep_Click);
    connect(Tab1_, &QTabBar::currentChanged, this, &objChooseDep::Tab1_Click);
    connect(ComboDep_, &QComboBox::activated, this, &objChooseDep::ComboDep_Click);
    connect(com1_, &QComboBox::activated, this, &objChooseDep::com1_Click);
    connect(com2_, &QComboBox::activated, this, &objChooseDep::com2_Click);
    connect(cmdSumit, &QPushButton::clicked, this, &objChooseDep::cmdSumit_Click);

    // When the departments cannot be read, List1 and both department combos stay empty, but the
    // dialog still opens.
    QStringList departments;
    if (guard([&] { departments = scopedDepartments(conn_, scope_); })) {
        lists_.List1 = departments;
        setItems(ComboDep_, departments);
        setItems(com1_, departments);
    }
    showLists();
}

// Returns false after showing the failure. Callers replace their list only on true, so a failed
// read keeps what the widgets already show.
bool objChooseDep::guard(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const db::DbError& e) {
        platform::message(QStringLiteral("ผิดพลาด"),
                          QStringLiteral("อ่านรายการจากฐานข้อมูลไม่สำเร็จ\n") + db::failureReason(conn_, e),
                          platform::Icon::Critical);
        return false;
    }
}

// Refilling all six widgets also clears their current rows and highlights after every move.
void objChooseDep::showLists()
{
    fill(List1_, lists_.List1);
    fill(List2_, lists_.List2);
    fill(ListView_[0], lists_.ListView1);
    fill(ListView_[1], lists_.ListView2);
    fill(ListView_[2], lists_.ListView3);
    fill(ListView_[3], lists_.ListView4);
}

// A frame shows only when the second radio ("other") is checked and its index matches the current
// tab. Choosing "all" hides every frame.
void objChooseDep::cmbdep_Click()
{
    const bool some = cmbdep_[1]->isChecked();
    Tab1_->setEnabled(some);
    for (int t = 0; t < 3; ++t)
        frmColumn_[t]->setVisible(some && t == Tab1_->currentIndex());
}

// shownTab_ tracks the visible frame so that only that frame is hidden when the tab changes. It
// starts at 0, the tab bar's first index.
void objChooseDep::Tab1_Click(int tab)
{
    if (tab == shownTab_)
        return;
    frmColumn_[tab]->show();
    frmColumn_[shownTab_]->hide();
    shownTab_ = tab;
}

// Only the available positions are reloaded. The chosen positions (ListView2) stay as they were.
void objChooseDep::ComboDep_Click()
{
    std::vector<ListItem> items;
    if (guard([&] { items = positionsOfDepartment(conn_, ComboDep_->currentText(), scope_); })) {
        lists_.ListView1 = std::move(items);
        fill(ListView_[0], lists_.ListView1);
    }
}

// Picking a department only refills the position combo, which then shows no choice. The employee
// list changes only when a position is picked in com2_.
void objChooseDep::com1_Click()
{
    QStringList names;
    if (guard([&] { names = positionNamesOfDepartment(conn_, com1_->currentText(), scope_); }))
        setItems(com2_, names);
}

// employeesOfPositionName takes no scope or department, so this list holds every employee whose
// position has that name.
void objChooseDep::com2_Click()
{
    std::vector<ListItem> items;
    if (guard([&] { items = employeesOfPositionName(conn_, com2_->currentText()); })) {
        lists_.ListView3 = std::move(items);
        fill(ListView_[2], lists_.ListView3);
    }
}

void objChooseDep::SelectList()
{
    lists_.SelectList(highlightedRow(List1_));
    showLists();
}

void objChooseDep::RemoveList()
{
    lists_.RemoveList(highlightedRow(List2_));
    showLists();
}

void objChooseDep::SelectAllList()
{
    lists_.SelectAllList();
    showLists();
}

void objChooseDep::RemoveAllList()
{
    lists_.RemoveAllList();
    showLists();
}

// Tab 0 goes through the public department moves. Tabs 1 and 2 pass the current row of the
// available or chosen view, and their removes also take the department and position shown in the
// combos.
void objChooseDep::move(int tab, int button)
{
    if (tab == 0) {
        switch (button) {
        case 0: SelectList(); break;
        case 1: SelectAllList(); break;
        case 2: RemoveList(); break;
        default: RemoveAllList(); break;
        }
        return;
    }
    // result starts as Moved, so only the single select of tab 1 or tab 2 can lead to the
    // duplicate warning.
    MoveResult result = MoveResult::Moved;
    if (tab == 1) {
        switch (button) {
        case 0: result = lists_.selectPosition(currentRow(ListView_[0])); break;
        case 1: lists_.selectAllPositions(); break;
        case 2: lists_.removePosition(currentRow(ListView_[1]), ComboDep_->currentText()); break;
        default: lists_.removeAllPositions(ComboDep_->currentText()); break;
        }
    } else {
        switch (button) {
        case 0: result = lists_.selectEmployee(currentRow(ListView_[2])); break;
        case 1: lists_.selectAllEmployees(); break;
        case 2: lists_.removeEmployee(currentRow(ListView_[3]), com1_->currentText(), com2_->currentText()); break;
        default: lists_.removeAllEmployees(com1_->currentText(), com2_->currentText()); break;
        }
    }
    // On a duplicate the warning shows and showLists is skipped, so the widgets keep their rows
    // and current item.
    if (result == MoveResult::Duplicate) {
        platform::message(QStringLiteral("Warning"),
                          tab == 1 ? duplicatePositionMessage() : duplicateEmployeeMessage(),
                          platform::Icon::Critical);
        return;
    }
    showLists();
}

// Under "other", only the current tab's chosen list counts, and the lists of the other tabs are
// ignored. An empty chosen list gives the warning and the dialog stays open.
void objChooseDep::cmdSumit_Click()
{
    std::optional<engine::Selection> chosen;
    if (cmbdep_[0]->isChecked()) {
        chosen = engine::Selection::all();
    } else {
        chosen = lists_.chosen(Tab1_->currentIndex());
        if (!chosen) {
            platform::message(QStringLiteral("Warning"), nothingChosenMessage(), platform::Icon::Critical);
            return;
        }
    }
    // The choice is kept for selection() and written to the engine's hand-over values before the
    // dialog closes.
    selection_ = chosen;
    writeHandOver(*chosen);
    accept();
}

}  // namespace att::records
