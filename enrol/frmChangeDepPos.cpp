/*
 * A two-sided move dialog: the left combo and lists (dep1_, pos1_, emp1_) are the source and the
 * right ones (dep2_, pos2_, emp2_) are the target. Picking a department fills its positions from
 * positionsOf. Selecting positions fills the employee list under them from employeesOf, and each
 * employee item also stores the position it was listed under. The two ">>" buttons pass either
 * every shown source employee or only the selected ones to move(). move() sends them with the
 * single selected target position to moveEmployees, then reloads the lists from the database.
 */
#include "enrol/frmChangeDepPos.h"

#include "enrol/Positions.h"
#include "platform/Prompt.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace att::enrol {

using namespace att::platform;

namespace {
// An employee item keeps the position it is listed in.
constexpr int kPosIdRole = Qt::UserRole + 1;

// Returns the Qt::UserRole strings of the selected items in row order, or an empty list when
// nothing is selected; for a position list these are the position ids set by fillPositions.
QStringList selectedData(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

// The employees of `list` as it shows them; only the selected ones when `selectedOnly`.
std::vector<ShownEmployee> shownEmployees(QListWidget* list, bool selectedOnly)
{
    // Each entry pairs the employee id (Qt::UserRole) with the position id that fillEmployees
    // stored under kPosIdRole; with `selectedOnly` false every row is taken whatever its
    // selection.
    std::vector<ShownEmployee> out;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected())
            out.push_back({list->item(i)->data(Qt::UserRole).toString(), list->item(i)->data(kPosIdRole).toString()});
    return out;
}
}  // namespace

frmChangeDepPos::frmChangeDepPos(db::Connection& conn, records::UserScope scope, QWidget* parent)
    : QDialog(parent), conn_(conn), scope_(std::move(scope))
{
    setObjectName(QStringLiteral("frmChangeDepPos"));
    setWindowTitle(QStringLiteral("ย้ายตำแหน่งงาน"));
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto list = [this](const char* name, bool multi) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        // Sources allow several selections and targets one, so targetPosId never has more than one
        // id to choose from.
        l->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
        return l;
    };
    dep1_ = combo("cmbDep1");
    dep2_ = combo("cmbDep2");
    pos1_ = list("lstPos1", true);
    pos2_ = list("lstPos2", false);
    emp1_ = list("lstEmp1", true);
    emp2_ = list("lstEmp2", false);
    auto* movePos = new QPushButton(QStringLiteral(">>"), this);
    movePos->setObjectName(QStringLiteral("cmdMovePos"));
    auto* moveEmp = new QPushButton(QStringLiteral(">>"), this);
    moveEmp->setObjectName(QStringLiteral("cmdMoveEmp"));
    auto* close = new QPushButton(QStringLiteral("จบการทำงาน"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Only the two move buttons follow readWrite; moveEmployees also receives the flag itself.
    movePos->setEnabled(scope_.readWrite);
    moveEmp->setEnabled(scope_.readWrite);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("แผนก 1:"), this), 0, 0);
    grid->addWidget(dep1_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("แผนก 2:"), this), 0, 3);
    grid->addWidget(dep2_, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("ตำแหน่ง 1:"), this), 1, 0);
    grid->addWidget(pos1_, 1, 1);
    grid->addWidget(movePos, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ตำแหน่ง 2:"), this), 1, 3);
    grid->addWidget(pos2_, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("รายชื่อพนักงาน 1:"), this), 2, 0);
    grid->addWidget(emp1_, 2, 1);
    grid->addWidget(moveEmp, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("รายชื่อพนักงาน 2:"), this), 2, 3);
    grid->addWidget(emp2_, 2, 4);
    grid->addWidget(close, 3, 4, Qt::AlignRight);

    // activated fires only on a user's pick, not on the setCurrentIndex(-1) in loadDep, so the
    // lists stay empty until a department is chosen.
    connect(dep1_, &QComboBox::activated, this, [this] { fillPositions(dep1_, pos1_, emp1_); });
    connect(dep2_, &QComboBox::activated, this, [this] { fillPositions(dep2_, pos2_, emp2_); });
    // Every selection change in a position list rebuilds the employee list below it from the
    // database.
    connect(pos1_, &QListWidget::itemSelectionChanged, this, [this] { fillEmployees(pos1_, emp1_); });
    connect(pos2_, &QListWidget::itemSelectionChanged, this, [this] { fillEmployees(pos2_, emp2_); });
    connect(movePos, &QPushButton::clicked, this, &frmChangeDepPos::MovePositionEmployees);
    connect(moveEmp, &QPushButton::clicked, this, &frmChangeDepPos::MoveSelectedEmployees);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Runs last, once both combos exist, because loadDep fills them.
    loadDep();
}

void frmChangeDepPos::loadDep()
{
    try {
        // If departmentNames throws, the combos keep their old contents, because clearing happens
        // only after the query returns.
        const QStringList departments = departmentNames(conn_, scope_);
        for (QComboBox* c : {dep1_, dep2_}) {
            c->clear();
            c->addItems(departments);
            // Index -1 leaves no department chosen, so no positions are loaded until the user
            // picks one.
            c->setCurrentIndex(-1);
        }
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"), QStringLiteral("อ่านรายชื่อแผนกไม่สำเร็จ\n") + db::failureReason(conn_, e), Icon::Critical);
    }
}

void frmChangeDepPos::fillPositions(QComboBox* department, QListWidget* positions, QListWidget* employees)
{
    // Employees are cleared too: they belong to the previous department's positions. On a DbError
    // both lists stay empty.
    positions->clear();
    employees->clear();
    try {
        for (const auto& [id, name] : positionsOf(conn_, department->currentText(), scope_)) {
            auto* item = new QListWidgetItem(name, positions);
            item->setData(Qt::UserRole, id);
        }
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"), QStringLiteral("อ่านรายชื่อตำแหน่งไม่สำเร็จ\n") + db::failureReason(conn_, e), Icon::Critical);
    }
}

void frmChangeDepPos::fillEmployees(QListWidget* positions, QListWidget* employees)
{
    employees->clear();
    try {
        // One query per selected position lets each item record its own position. For example,
        // selecting P1 then P2 lists P1's employees first, then P2's. If a later query throws, the
        // items already added stay.
        for (const QString& posId : selectedData(positions))
            for (const auto& [id, name] : employeesOf(conn_, {posId})) {
                auto* item = new QListWidgetItem(name, employees);
                item->setData(Qt::UserRole, id);
                item->setData(kPosIdRole, posId);
            }
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"), QStringLiteral("อ่านรายชื่อพนักงานไม่สำเร็จ\n") + db::failureReason(conn_, e), Icon::Critical);
    }
}

QString frmChangeDepPos::targetPosId() const
{
    const QStringList ids = selectedData(pos2_);
    // Empty when no target position is selected; move() treats that as nothing to do.
    return ids.isEmpty() ? QString() : ids.front();
}

void frmChangeDepPos::move(const std::vector<ShownEmployee>& employees)
{
    // Without a target nothing is moved and no list is refreshed, and no message is shown.
    const QString target = targetPosId();
    if (target.isEmpty())
        return;
    try {
        // An empty r.text means the move needs no message.
        const MoveResult r = moveEmployees(conn_, scope_.readWrite, target, employees);
        if (!r.text.isEmpty()) {
            message(r.title, r.text, Icon::Warning);
            // The lists show what is stored now: the positions when the target is gone.
            if (r.outcome == MoveOutcome::TargetGone) {
                // fillPositions also clears both employee lists, so the return skips the employee
                // refresh below, which would read the now-cleared selections.
                fillPositions(dep1_, pos1_, emp1_);
                fillPositions(dep2_, pos2_, emp2_);
                return;
            }
        }
    } catch (const db::DbError& e) {
        // After a DbError, control falls through, so the employee lists still show what is stored.
        message(QStringLiteral("ข้อผิดพลาด"), QStringLiteral("ย้ายพนักงานไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
    }
    // Both employee lists are rebuilt for the positions still selected, so moved employees leave
    // the source list and appear under the target.
    fillEmployees(pos1_, emp1_);
    fillEmployees(pos2_, emp2_);
}

// The employees the first list shows for the selected positions, as it shows them.
void frmChangeDepPos::MovePositionEmployees() { move(shownEmployees(emp1_, false)); }

// Only the selected rows of the source employee list move.
void frmChangeDepPos::MoveSelectedEmployees() { move(shownEmployees(emp1_, true)); }

}  // namespace att::enrol
