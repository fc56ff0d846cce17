/*
 * Builds the modal user details dialog and turns the typed values into a UserRequest. The
 * constructor lays out the fields and fills the combos. For a verification it also hides the
 * security level and VIP/Ordinary rows. cmdOK_Click gathers the fields into a UserDetailsInput and
 * passes them to checkUserDetails. A returned message keeps the dialog open; a returned request is
 * stored and the dialog accepts. Callers read request() once the dialog has ended.
 */
#include "terminaltool/frmUser.h"

#include "platform/Prompt.h"
#include "shared/ui/WindowUtil.h"
#include "terminaltool/ToolWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace att::terminaltool {

frmUser::frmUser(bool enrol, QWidget* parent) : QDialog(parent), enrol_(enrol)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(enrol ? QStringLiteral("Enroll Finger") : QStringLiteral("Verify Finger"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("กรุณากรอกรายละเอียด"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    root->addWidget(heading);
    auto* grid = new QGridLayout;
    txtUID = new QLineEdit(this);
    txtUID->setObjectName(QStringLiteral("txtUID"));
    txtGID = new QLineEdit(this);
    txtGID->setObjectName(QStringLiteral("txtGID"));
    comboFID = new QComboBox(this);
    comboFID->setObjectName(QStringLiteral("comboFID"));
    comboSL = new QComboBox(this);
    comboSL->setObjectName(QStringLiteral("comboSL"));
    comboVO = new QComboBox(this);
    comboVO->setObjectName(QStringLiteral("comboVO"));
    auto* lblSL = new QLabel(QStringLiteral("ระดับการตรวจสอบ: "), this);
    lblSL->setObjectName(QStringLiteral("lblSL"));
    auto* lblVO = new QLabel(QStringLiteral("VIP/Ordinary: "), this);
    lblVO->setObjectName(QStringLiteral("lblVO"));
    grid->addWidget(new QLabel(QStringLiteral("รหัสพนักงาน: "), this), 0, 0);
    grid->addWidget(txtUID, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("รหัสกลุ่ม: "), this), 1, 0);
    grid->addWidget(txtGID, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("( 0-99 )"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("นิ้วมือ:"), this), 2, 0);
    grid->addWidget(comboFID, 2, 1, 1, 2);
    grid->addWidget(lblSL, 3, 0);
    grid->addWidget(comboSL, 3, 1);
    grid->addWidget(lblVO, 4, 0);
    grid->addWidget(comboVO, 4, 1);
    root->addLayout(grid);
    // addOkCancelRow appends the two buttons below the grid and returns them, so their clicks can
    // be wired here.
    const auto [ok, cancel] = shared::addOkCancelRow(root, this);
    connect(ok, &QPushButton::clicked, this, &frmUser::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmUser::cmdCancel_Click);

    // Load.
    comboFID->addItems(fingerList());
    comboSL->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    comboVO->addItems({QStringLiteral("VIP"), QStringLiteral("Ordinary")});
    // Enrolment starts on the first finger, the security level item at index 2 (text "2") and VIP.
    if (enrol) {
        comboFID->setCurrentIndex(0);
        comboSL->setCurrentIndex(2);
        comboVO->setCurrentIndex(0);
    } else {
        // Index -1 leaves the finger combo with no selection, so currentIndex() reads -1 unless
        // the user picks a finger.
        comboFID->setCurrentIndex(-1);
        for (QWidget* w : std::initializer_list<QWidget*>{lblSL, lblVO, comboSL, comboVO})
            w->hide();
    }
}

void frmUser::cmdOK_Click()
{
    UserDetailsInput in;
    in.enrol = enrol_;
    in.uid = txtUID->text();
    in.group = txtGID->text();
    in.finger = comboFID->currentIndex();
    // In a verification the hidden combos still sit on the first item addItems gave them. The
    // input therefore carries level 0 and vip true, and checkUserDetails receives enrol to tell
    // the two cases apart.
    in.securityLevel = comboSL->currentIndex();
    in.vip = comboVO->currentText() == QLatin1String("VIP");
    auto checked = checkUserDetails(in);
    // checkUserDetails returns a variant. A QString is a message to show while the dialog stays
    // open for correction; otherwise the variant holds the UserRequest.
    if (auto* message = std::get_if<QString>(&checked)) {
        platform::message(kProgramTitle, *message, platform::Icon::Critical);
        return;
    }
    request_ = std::get<UserRequest>(checked);
    accept();
}

void frmUser::cmdCancel_Click()
{
    // Clearing the request makes request() read nullopt after Cancel, even if an earlier OK had
    // stored one.
    request_.reset();
    reject();
}

}  // namespace att::terminaltool
