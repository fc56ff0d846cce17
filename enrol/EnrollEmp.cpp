#include "enrol/EnrollEmp.h"

#include "enrol/FingerPanel.h"
#include "enrol/FingerSession.h"
#include "enrol/TemplateStore.h"
#include "enrol/frmchk.h"
#include "enrol/objEmpEnroll.h"
#include "enrol/objEmpVerify.h"
#include "platform/Prompt.h"
#include "shared/db/Database.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace att::enrol {

using namespace att::platform;

namespace {
const QString kErrorTitle = QStringLiteral("ข้อผิดพลาด");
}  // namespace

EnrollEmp::EnrollEmp(db::Connection& conn, TemplateStore& store, ScannerSdk& sdk, records::UserScope scope,
                     QWidget* parent)
    : QMainWindow(parent), conn_(conn), sdk_(sdk), scope_(std::move(scope)),
      session_(std::make_unique<FingerSession>(store))
{
    setObjectName(QStringLiteral("EnrollEmp"));
    setWindowTitle(QStringLiteral("Pellisar"));
    session_->setReadWrite(scope_.readWrite);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    code_ = new QLineEdit(central);
    code_->setObjectName(QStringLiteral("txtHumanID"));
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), code_));
    panel_ = new FingerPanel(central);
    btnverifile_ = new QPushButton(QStringLiteral("ตรวจสอบ"), central);
    btnverifile_->setObjectName(QStringLiteral("btnverifile"));
    btnverifile_->setToolTip(QStringLiteral("Verify data finger scan "));
    btnsave_ = new QPushButton(QStringLiteral("จัดเก็บ"), central);
    btnsave_->setObjectName(QStringLiteral("btnsave"));
    btnsave_->setToolTip(QStringLiteral("Save data Employee and Finger scan"));
    exit_ = new QPushButton(QStringLiteral("ออก"), central);
    exit_->setObjectName(QStringLiteral("XPButton1"));

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("รหัสพนักงาน"), central));
    codeRow->addWidget(code_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnverifile_);
    buttons->addStretch(1);
    buttons->addWidget(btnsave_);
    buttons->addWidget(exit_);
    auto* col = new QVBoxLayout(central);
    col->addLayout(codeRow);
    col->addWidget(panel_, 1);
    col->addLayout(buttons);

    connect(code_, &QLineEdit::returnPressed, this, [this] {
        if (!code_->text().isEmpty())
            ShowEmployee(code_->text());
    });
    connect(panel_, &FingerPanel::fingerClicked, this, &EnrollEmp::enrolFinger);
    connect(panel_->deleteButton(), &QPushButton::clicked, this, &EnrollEmp::DeleteCheckedFingers);
    connect(btnverifile_, &QPushButton::clicked, this, &EnrollEmp::verify);
    connect(btnsave_, &QPushButton::clicked, this, [this] { StoreFingerTemplates(); });
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    connect(panel_->grid(), &QTableWidget::itemChanged, this, &EnrollEmp::ApplyUserRights);
    ApplyUserRights();
}

EnrollEmp::~EnrollEmp() = default;

void EnrollEmp::ApplyUserRights()
{
    btnsave_->setEnabled(scope_.readWrite);
    if (!scope_.readWrite)
        panel_->deleteButton()->setEnabled(false);
}

void EnrollEmp::ShowEmployee(const QString& code)
{
    session_->employeeChanged();
    panel_->ClearFingerPanel();
    code_->setText(code);
    try {
        for (const QString& name : storedFingerNames(conn_, code))
            panel_->LoadEmployeeFinger(name);
    } catch (const db::DbError& e) {
        message(kErrorTitle, e.text(), Icon::Critical);
    }
    btnverifile_->setEnabled(!code_->text().isEmpty());
    session_->setLoadedFingers();
}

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
    objEmpVerify window(sdk_, session_->store(), conn_, this);
    window.exec();
}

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
        message(kErrorTitle, QStringLiteral("บันทึกลายนิ้วมือไม่สำเร็จ\n%1").arg(e.text()), Icon::Critical);
        return 0;
    }
    if (written < 0) {
        message(kErrorTitle, kReadOnlyText, Icon::Warning);
        return 0;
    }
    if (written > 0 && savedMessage_)
        message(QStringLiteral("บันทึก"), QStringLiteral("ข้อมูลถูกจัดเก็บเรียบร้อย"));
    savedMessage_ = true;
    return written;
}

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
    if (!question(QStringLiteral("ยืนยัน"), QStringLiteral("ต้องการลบข้อมูลลายนิ้วมือใช่หรือไม่")))
        return;
    try {
        if (!session_->deleteFingers(conn_, code_->text(), names)) {
            message(kErrorTitle, kReadOnlyText, Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        message(kErrorTitle, QStringLiteral("ลบลายนิ้วมือไม่สำเร็จ\n%1").arg(e.text()), Icon::Critical);
        return;
    }
    for (const QString& name : names)
        panel_->removeFinger(name);
}

}  // namespace att::enrol
