/*
 * A dialog for maintaining departments and positions. A side tree lists each department in scope
 * with its positions as children. The form has a department section and a position section; each
 * is turned on by a checkbox and switches between typing a new name and picking from a combo.
 * updateFields recomputes which fields are enabled and visible after every toggle. Save calls
 * addPosition and delete calls deletePosition after a confirmation, and both then reload the tree
 * and combos through refresh. Clicking a position in the tree selects it in both combos so it can
 * be deleted.
 */
#include "enrol/objEmpDep.h"

#include "enrol/Positions.h"
#include "platform/Prompt.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/ColumnTextBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace att::enrol {

using namespace att::platform;

objEmpDep::objEmpDep(db::Connection& conn, records::UserScope scope, QWidget* parent)
    : QDialog(parent), conn_(conn), scope_(std::move(scope))
{
    setObjectName(QStringLiteral("objEmpDep"));
    setWindowTitle(QStringLiteral("แผนก / ฝ่าย "));
    sideBar_ = new QTreeWidget(this);
    sideBar_->setObjectName(QStringLiteral("vbrDep"));
    sideBar_->header()->hide();
    sideBar_->setMinimumWidth(180);

    chkDep_ = new QCheckBox(QStringLiteral("แผนก / ฝ่าย"), this);
    chkDep_->setObjectName(QStringLiteral("chkDep"));
    depName_ = new QLineEdit(this);
    depName_->setObjectName(QStringLiteral("txtDepName"));
    depRemark_ = new QLineEdit(this);
    depRemark_->setObjectName(QStringLiteral("txtDepRemark"));
    optNewDep_ = new QRadioButton(QStringLiteral("แผนกงานใหม่"), this);
    optNewDep_->setObjectName(QStringLiteral("optNewDep"));
    optDep_ = new QRadioButton(QStringLiteral("ข้อมูลแผนก"), this);
    optDep_->setObjectName(QStringLiteral("optDep"));
    cmbDep_ = new QComboBox(this);
    cmbDep_->setObjectName(QStringLiteral("cmbDep"));
    chkPos_ = new QCheckBox(QStringLiteral("ตำแหน่งงาน"), this);
    chkPos_->setObjectName(QStringLiteral("chkPos"));
    posName_ = new QLineEdit(this);
    posName_->setObjectName(QStringLiteral("txtPosName"));
    posRemark_ = new QLineEdit(this);
    posRemark_->setObjectName(QStringLiteral("txtPosRemark"));
    optNewPos_ = new QRadioButton(QStringLiteral("ตำแหน่งงานใหม่"), this);
    optNewPos_->setObjectName(QStringLiteral("optNewPos"));
    optPos_ = new QRadioButton(QStringLiteral("ข้อมูลตำแหน่ง"), this);
    optPos_->setObjectName(QStringLiteral("optPos"));
    cmbPos_ = new QComboBox(this);
    cmbPos_->setObjectName(QStringLiteral("cmbPos"));
    // The names take no more than their columns hold; the two remarks share pComment.
    const QString positions = QStringLiteral("nPosition");
    shared::limitToColumn(depName_, positions, QStringLiteral("DepartmentName"));
    shared::limitToColumn(posName_, positions, QStringLiteral("PositionName"));
    shared::limitToColumn(depRemark_, positions, QStringLiteral("pComment"));
    shared::limitToColumn(posRemark_, positions, QStringLiteral("pComment"));
    // Radio buttons with the same parent are exclusive as one set; the two groups make the
    // department pair and the position pair exclusive separately.
    auto* depGroup = new QButtonGroup(this);
    depGroup->addButton(optNewDep_);
    depGroup->addButton(optDep_);
    auto* posGroup = new QButtonGroup(this);
    posGroup->addButton(optNewPos_);
    posGroup->addButton(optPos_);
    explorer_ = new QCheckBox(QStringLiteral("E&xplorer Style"), this);
    explorer_->setObjectName(QStringLiteral("chkExplorer"));
    explorer_->setChecked(true);
    colours_ = new QCheckBox(QStringLiteral("Custom Colo&urs"), this);
    colours_->setObjectName(QStringLiteral("chkColours"));
    // colours_ starts disabled because explorer_ starts checked; the toggle link below keeps it
    // enabled only while explorer_ is unchecked.
    colours_->setEnabled(false);
    auto* save = new QPushButton(QStringLiteral("บันทึก"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* del = new QPushButton(QStringLiteral("ลบข้อมูล"), this);
    del->setObjectName(QStringLiteral("cmdDelete"));
    auto* close = new QPushButton(QStringLiteral("จบการทำงาน"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // readWrite gates only the save and delete buttons; addPosition and deletePosition also
    // receive the flag.
    save->setEnabled(scope_.readWrite);
    del->setEnabled(scope_.readWrite);

    auto* grid = new QGridLayout;
    grid->addWidget(chkDep_, 0, 0, 1, 3);
    grid->addWidget(optNewDep_, 1, 1);
    grid->addWidget(optDep_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ชื่อแผนก"), this), 2, 0);
    grid->addWidget(depName_, 2, 1, 1, 2);
    grid->addWidget(cmbDep_, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("หมายเหตุ"), this), 4, 0);
    grid->addWidget(depRemark_, 4, 1, 1, 2);
    grid->addWidget(chkPos_, 5, 0, 1, 3);
    grid->addWidget(optNewPos_, 6, 1);
    grid->addWidget(optPos_, 6, 2);
    grid->addWidget(new QLabel(QStringLiteral("ชื่อตำแหน่ง"), this), 7, 0);
    grid->addWidget(posName_, 7, 1, 1, 2);
    grid->addWidget(cmbPos_, 8, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("หมายเหตุ"), this), 9, 0);
    grid->addWidget(posRemark_, 9, 1, 1, 2);
    grid->addWidget(explorer_, 10, 0, 1, 2);
    grid->addWidget(colours_, 10, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(del);
    buttons->addStretch(1);
    buttons->addWidget(close);
    grid->addLayout(buttons, 11, 0, 1, 3);
    auto* row = new QHBoxLayout(this);
    row->addWidget(sideBar_);
    row->addLayout(grid, 1);

    connect(chkDep_, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking a section selects "new" by default. Unticking clears the typed name and remark
        // but leaves the combos as they are.
        if (on) {
            optNewDep_->setChecked(true);
        } else {
            depName_->clear();
            depRemark_->clear();
        }
        updateFields();
    });
    connect(chkPos_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            optNewPos_->setChecked(true);
        } else {
            posName_->clear();
            posRemark_->clear();
        }
        updateFields();
    });
    connect(optNewDep_, &QRadioButton::toggled, this, [this] { updateFields(); });
    // Switching to existing departments reloads the department combo (first entry) and its
    // positions; switching away does not reload.
    connect(optDep_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetDep();
        updateFields();
    });
    connect(optNewPos_, &QRadioButton::toggled, this, [this] { updateFields(); });
    // Reloads the positions of whichever department the combo currently shows.
    connect(optPos_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetPos();
        updateFields();
    });
    // activated comes only from a user's pick; programmatic setCurrentText calls below do not
    // trigger it, so they call SetPos themselves.
    connect(cmbDep_, &QComboBox::activated, this, [this] { SetPos(); });
    connect(explorer_, &QCheckBox::toggled, colours_, [this](bool on) { colours_->setEnabled(!on); });
    // Top-level items are departments and are ignored. For a position item, the order matters.
    // Checking optDep_ and optPos_ may reload the combos through their toggled handlers, and only
    // if they were not already checked. setCurrentText on cmbDep_ then picks the department but
    // emits no activated signal. So SetPos must run before the position can be set in cmbPos_.
    connect(sideBar_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent())
            return;
        chkDep_->setChecked(true);
        optDep_->setChecked(true);
        cmbDep_->setCurrentText(item->parent()->text(0));
        chkPos_->setChecked(true);
        optPos_->setChecked(true);
        SetPos();
        cmbPos_->setCurrentText(item->text(0));
    });
    connect(save, &QPushButton::clicked, this, &objEmpDep::SaveDepPos);
    connect(del, &QPushButton::clicked, this, &objEmpDep::DelDepAndPos);
    connect(close, &QPushButton::clicked, this, &objEmpDep::reject);

    // The loads can throw DbError from any query; updateFields still runs so the form is
    // consistent even with empty lists.
    try {
        LoadDepSideBar();
        SetDep();
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"),
                QStringLiteral("อ่านรายการแผนกและตำแหน่งไม่สำเร็จ\n") + db::failureReason(conn_, e), Icon::Critical);
    }
    updateFields();
}

void objEmpDep::updateFields()
{
    // Enabling follows the section checkboxes; visibility below follows the radios.
    const bool dep = chkDep_->isChecked(), pos = chkPos_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(depName_), static_cast<QWidget*>(depRemark_),
                       static_cast<QWidget*>(optNewDep_), static_cast<QWidget*>(optDep_), static_cast<QWidget*>(cmbDep_)})
        w->setEnabled(dep);
    for (QWidget* w : {static_cast<QWidget*>(posName_), static_cast<QWidget*>(posRemark_),
                       static_cast<QWidget*>(optNewPos_), static_cast<QWidget*>(optPos_), static_cast<QWidget*>(cmbPos_)})
        w->setEnabled(pos);
    // The radio alone decides here, not the checkbox: the name field shows unless "existing
    // department" is picked.
    const bool newDep = !optDep_->isChecked();
    depName_->setVisible(newDep);
    cmbDep_->setVisible(!newDep);
    const bool newPos = !optPos_->isChecked();
    posName_->setVisible(newPos);
    // Existing positions are offered only for an existing department, since they are read from the
    // chosen department; with a new department the position combo is hidden whatever the position
    // radio says.
    cmbPos_->setVisible(!newPos && !newDep);
}

void objEmpDep::LoadDepSideBar()
{
    sideBar_->clear();
    // One positionsOf query per department. A DbError propagates to the constructor or refresh,
    // which catch it, and leaves the tree partly filled.
    for (const QString& department : departmentNames(conn_, scope_)) {
        auto* group = new QTreeWidgetItem(sideBar_, {department});
        for (const auto& p : positionsOf(conn_, department, scope_))
            new QTreeWidgetItem(group, {p.second});
    }
    sideBar_->expandAll();
}

void objEmpDep::SetDep()
{
    cmbDep_->clear();
    cmbDep_->addItems(departmentNames(conn_, scope_));
    // Selects the first department, or -1 when there is none; SetPos then queries with the empty
    // combo text.
    cmbDep_->setCurrentIndex(cmbDep_->count() > 0 ? 0 : -1);
    SetPos();
}

void objEmpDep::SetPos()
{
    cmbPos_->clear();
    for (const auto& p : positionsOf(conn_, cmbDep_->currentText(), scope_))
        cmbPos_->addItem(p.second);
    // Same rule as SetDep: first position or -1, so cmbPos_ never keeps a stale choice.
    cmbPos_->setCurrentIndex(cmbPos_->count() > 0 ? 0 : -1);
}

// Reloads the tree and combos only; checkboxes, radios and typed text are untouched.
void objEmpDep::refresh()
{
    try {
        LoadDepSideBar();
        SetDep();
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"),
                QStringLiteral("อ่านรายการแผนกและตำแหน่งไม่สำเร็จ\n") + db::failureReason(conn_, e), Icon::Critical);
    }
}

void objEmpDep::SaveDepPos()
{
    // A new department needs its section ticked and "existing" not picked; a new position needs
    // its section ticked and "new" picked.
    const bool newDep = chkDep_->isChecked() && !optDep_->isChecked();
    const bool newPos = chkPos_->isChecked() && optNewPos_->isChecked();
    const QString position = posName_->text();
    QString department;
    if (newDep) {
        department = depName_->text();
    } else {
        // For an existing department, the only thing to save is a named new position. For example,
        // an existing department with the position section unticked only reloads the lists. A new
        // department goes ahead even with no position, passing an empty position.
        if (!chkDep_->isChecked() || !newPos || position.isEmpty()) {
            refresh();
            return;
        }
        department = cmbDep_->currentText();
    }
    try {
        const PositionResult r =
            addPosition(conn_, scope_.readWrite, department, newPos ? position : QString(), depRemark_->text(),
                        posRemark_->text());
        // The result message is shown on success and on refusal; a refusal returns with the inputs
        // kept so they can be corrected.
        message(r.title, r.text, r.done ? Icon::Information : Icon::Warning);
        if (!r.done)
            return;
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"), QStringLiteral("บันทึกข้อมูลไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
        return;
    }
    depName_->clear();
    posName_->clear();
    depRemark_->clear();
    // updateFields runs after refresh to re-apply visibility to the reloaded combos.
    refresh();
    updateFields();
}

void objEmpDep::DelDepAndPos()
{
    // Only the department and position the two lists show: a list hidden behind "แผนกงานใหม่"
    // or "ตำแหน่งงานใหม่" names nothing to delete.
    const bool shown = chkDep_->isChecked() && optDep_->isChecked() && chkPos_->isChecked() && optPos_->isChecked();
    const QString department = cmbDep_->currentText(), position = cmbPos_->currentText();
    if (!shown || department.isEmpty() || position.isEmpty()) {
        message(QStringLiteral("Warning"), QStringLiteral("กรุณาเลือกแผนก/ฝ่ายและตำแหน่งงานให้ครบถ้วนอีกครั้ง"),
                Icon::Warning);
        return;
    }
    try {
        QString text = QStringLiteral("ต้องการลบตำแหน่งงาน '%1' ของแผนก '%2' พร้อมช่วงเวลาทำงานของตำแหน่งนี้ใช่หรือไม่")
                           .arg(position, department);
        // The count uses a default-constructed UserScope, not scope_. When exactly one position is
        // found, the confirmation also warns that the department goes with it.
        if (positionsOf(conn_, department, records::UserScope()).size() == 1)
            text += QStringLiteral("\nตำแหน่งนี้เป็นตำแหน่งสุดท้ายของแผนก '%1' แผนกนี้จะถูกลบไปด้วย").arg(department);
        // Declining leaves everything as it is, with no reload.
        if (!question(QStringLiteral("ยืนยัน"), text))
            return;
        const PositionResult r = deletePosition(conn_, scope_.readWrite, department, position);
        // Success is silent; only a refusal is reported.
        if (!r.done)
            message(r.title, r.text, Icon::Warning);
    } catch (const db::DbError& e) {
        message(QStringLiteral("ข้อผิดพลาด"), QStringLiteral("ลบข้อมูลไม่สำเร็จ\n%1").arg(db::saveFailureText(conn_, e)), Icon::Critical);
    }
    // Reached after success, refusal or DbError, so the tree and combos always show what is
    // stored.
    refresh();
}

void objEmpDep::reject()
{
    // QDialog routes Escape and the window's close button through reject(), so both ask too, not
    // only "จบการทำงาน".
    if (question(QStringLiteral("การทำงาน"), QStringLiteral("ต้องการจบการทำงานใช่หรือไม่")))
        QDialog::reject();
}

}  // namespace att::enrol
