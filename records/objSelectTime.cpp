/*
 * Lets the user pick the first and last day of a run and the punch-pair mode, then writes them
 * into the shared engine::gPeriod. Either date picker refreshes the day-count label. Each
 * check-box group routes its clicks through ModeChecks, which decides the states of all five
 * boxes; the results are written back with signals blocked. The Process button accepts the dialog
 * only for an unreversed range with at least one mode ticked. The caller reads gPeriod after that.
 */
#include "records/objSelectTime.h"

#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "engine/HandOver.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "records/WindowParts.h"
#include "shared/ui/WindowUtil.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace att::records {

QString noModeMessage()
{
    return QStringLiteral("กรุณาเลือกช่วง  1ช่วง หรือ 3 ช่วง ก่อน");
}

namespace {

// Creates a check box with a fixed object name, such as "Check1_0", so each box can be found by
// that name.
QCheckBox* check(QWidget* parent, const QString& text, const QString& name)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

objSelectTime::objSelectTime(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("objSelectTime"));
    setWindowTitle(QStringLiteral("กำหนดช่วงวันที่ประมวลผล"));
    setFont(shared::thaiFont(font()));

    // The range starts at today and ends on the next day, both taken from the platform clock.
    const QDate today = platform::now().date();
    auto* frame = new QGroupBox(QStringLiteral("วันที่เริ่มต้น/วันที่สุดท้าย"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    dtpBegin_ = dayKeyPicker(frame, QStringLiteral("dtpBegin"), today);
    dtpEnd_ = dayKeyPicker(frame, QStringLiteral("dtpEnd"), today.addDays(1));
    dayCount_ = new QLabel(frame);
    dayCount_->setObjectName(QStringLiteral("lblDayCount"));
    QFont bold = dayCount_->font();
    bold.setBold(true);
    dayCount_->setFont(bold);
    dayCount_->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    auto* fg = new QGridLayout(frame);
    fg->addWidget(new QLabel(QStringLiteral("วันที่"), frame), 0, 0);
    fg->addWidget(dtpBegin_, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("ถึง"), frame), 0, 2);
    fg->addWidget(dtpEnd_, 0, 3);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("จำนวนวันรวมทั้งหมด"), frame));
    countRow->addWidget(dayCount_);
    countRow->addWidget(new QLabel(QStringLiteral("วัน"), frame));
    countRow->addStretch();
    fg->addLayout(countRow, 1, 0, 1, 4);

    auto* modes = new QWidget(this);
    Check1_[0] = check(modes, QStringLiteral("1ช่วง"), QStringLiteral("Check1_0"));
    Check1_[1] = check(modes, QStringLiteral("OT"), QStringLiteral("Check1_1"));
    Check2_[0] = check(modes, QStringLiteral("2ช่วง"), QStringLiteral("Check2_0"));
    Check2_[1] = check(modes, QStringLiteral("OT"), QStringLiteral("Check2_1"));
    Check3_ = check(modes, QStringLiteral("มากว่า1ช่วง"), QStringLiteral("Check3"));
    Check2_[0]->setEnabled(false);
    Check2_[1]->setEnabled(false);
    auto* mg = new QGridLayout(modes);
    mg->setContentsMargins(0, 0, 0, 0);
    mg->addWidget(new QLabel(QStringLiteral("ช่วงเวลาเข้า/ออก"), modes), 0, 0, 1, 2);
    mg->addWidget(Check1_[0], 1, 0);
    mg->addWidget(Check1_[1], 1, 1);
    mg->addWidget(Check2_[0], 2, 0);
    mg->addWidget(Check2_[1], 2, 1);
    mg->addWidget(Check3_, 3, 0, 1, 2);

    auto* cmdProcess = new QPushButton(QStringLiteral("ประมวลผล\nข้อมูล"), this);
    cmdProcess->setObjectName(QStringLiteral("cmdProcess"));
    cmdProcess->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(modes);
    layout->addWidget(cmdProcess);
    setMinimumSize(shared::twips(6840, 1425));
    shared::centreOnOwner(this);

    // These connections are made only after both pickers have their dates, so the day-count label
    // stays blank until the user changes a date.
    connect(dtpBegin_, &QDateEdit::dateChanged, this, &objSelectTime::pickerChanged);
    connect(dtpEnd_, &QDateEdit::dateChanged, this, &objSelectTime::pickerChanged);
    // Both boxes of a pair report the same group number, so ModeChecks applies that pair's rule
    // whichever box was clicked.
    for (QCheckBox* c : {Check1_[0], Check1_[1]})
        connect(c, &QCheckBox::clicked, this, [this] { checkClicked(1); });
    for (QCheckBox* c : {Check2_[0], Check2_[1]})
        connect(c, &QCheckBox::clicked, this, [this] { checkClicked(2); });
    connect(Check3_, &QCheckBox::clicked, this, [this] { checkClicked(3); });
    connect(cmdProcess, &QPushButton::clicked, this, &objSelectTime::cmdProcess_Click);
}

void objSelectTime::pickerChanged()
{
    // Recomputed from both pickers on every change of either one, so the label always matches the
    // pair currently shown.
    dayCount_->setText(QString::number(inclusiveDayCount(dtpBegin_->date(), dtpEnd_->date())));
}

void objSelectTime::checkClicked(int group)
{
    // QCheckBox toggles before it emits clicked, so this snapshot already holds the clicked box's
    // new state for ModeChecks to act on.
    ModeChecks m{Check1_[0]->isChecked(), Check1_[1]->isChecked(), Check2_[0]->isChecked(),
                 Check2_[1]->isChecked(), Check3_->isChecked()};
    if (group == 1)
        m.clickedOne();
    else if (group == 2)
        m.clickedTwo();
    else
        m.clickedThree();
    // Every box is rewritten, not just the clicked one, because a click in one group can clear the
    // others. Each box's signals are blocked while it is set, so the rewrite raises none of them.
    const std::pair<QCheckBox*, bool> states[] = {{Check1_[0], m.box1}, {Check1_[1], m.ot1}, {Check2_[0], m.box2},
                                                  {Check2_[1], m.ot2},  {Check3_, m.box3}};
    for (const auto& [box, on] : states) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
}

QString reversedRangeMessage(const QDate& first, const QDate& last)
{
    auto shown = [](const QDate& d) {
        // When the day key cannot be shown in the system calendar, value_or gives an empty text,
        // so the warning still appears without that date.
        return engine::YmdToSystemDmy(engine::dayKeyOf(d), engine::systemCalendar()).value_or(QString());
    };
    return QStringLiteral("วันที่เริ่มต้น %1 อยู่หลังวันที่สุดท้าย %2 จึงไม่ได้ประมวลผล กรุณาเลือกวันที่เริ่มต้นที่ไม่เกินวันที่สุดท้าย")
        .arg(shown(first), shown(last));
}

void objSelectTime::cmdProcess_Click()
{
    // This is a global that the processing run reads after the dialog is accepted.
    engine::PeriodValues& p = engine::gPeriod;
    // Equal dates pass this test and make a one-day range.
    if (dtpBegin_->date() > dtpEnd_->date()) {
        // A reversed range would run over no day at all and read like a finished run.
        p.ProcessTrue = false;
        platform::message(QStringLiteral("แจ้งเตือน"), reversedRangeMessage(dtpBegin_->date(), dtpEnd_->date()),
                          platform::Icon::Warning);
        return;
    }
    p.ProcessTrue = true;
    // The mode flags are cleared before the no-mode check below, so a refused click leaves no mode
    // from an earlier run set in gPeriod.
    p.chk_box1 = p.chk_ot1 = p.chk_box2 = p.chk_ot2 = p.chk_box3 = false;
    p.dStart = dtpBegin_->date();
    p.dStop = dtpEnd_->date();
    const ModeChecks m{Check1_[0]->isChecked(), Check1_[1]->isChecked(), Check2_[0]->isChecked(),
                       Check2_[1]->isChecked(), Check3_->isChecked()};
    // When no box is ticked, the dialog stays open. By this point gPeriod already holds
    // ProcessTrue true and the new dates, with every mode flag false.
    if (!m.any()) {
        platform::message(QStringLiteral("แจ้งเตือน"), noModeMessage(), platform::Icon::Information);
        return;
    }
    p.chk_box1 = m.box1;
    p.chk_ot1 = m.ot1;
    p.chk_box2 = m.box2;
    p.chk_ot2 = m.ot2;
    p.chk_box3 = m.box3;
    // The dialog is accepted only after every flag is written, so a caller that sees Accepted
    // finds gPeriod complete.
    accept();
}

}  // namespace att::records
