/*
 * Builds the dialog's four masked boxes in a two-line grid, fills them from BetweenTime once at
 * construction, and on "บันทึก" checks every box and hands them to saveTimeWindows with the rows
 * read at opening. Keeping those rows in loaded_ is what lets the save refuse a row another window
 * changed meanwhile. An unreadable box, a refusal or a database failure leaves the dialog open
 * with the typed text intact; only a successful save closes it with accept.
 */
#include "records/BetweenTimeDialog.h"

#include "engine/MultiPeriod.h"
#include "platform/Prompt.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace att::records {

namespace {

const QString kResult = QStringLiteral("ผลการทำงาน");
const QString kNotice = QStringLiteral("แจ้งเตือน");
const QString kError = QStringLiteral("ผิดพลาด");

QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

objBetween_Time::objBetween_Time(db::Connection& conn, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      conn_(conn)
{
    setObjectName(QStringLiteral("objBetween_Time"));
    setWindowTitle(QStringLiteral("กำหนดช่วงเวลาการประมวลผล"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral(" กำหนดช่วงเวลา  เช่น  02:00 , 12:30 "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    const QString lineNames[2] = {QStringLiteral("1. IN"), QStringLiteral("2.OUT")};
    // Box order is IN before, IN after, OUT before, OUT after, the order of TimeWindowTexts that
    // load() and Command1_Click rely on.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("MskTime%1").arg(i + 1));
        // Two digits, a fixed ":", two digits; unfilled places show "_".
        box->setInputMask(QStringLiteral("99:99;_"));
        // An untouched box shows the mask's placeholders, so its display text "__:__" fails the
        // check on save and the user is sent to it.
        box->setText(QString());
        boxes_[i] = box;
    }
    for (int line = 0; line < 2; ++line) {
        grid->addWidget(new QLabel(lineNames[line], frame), line, 0);
        grid->addWidget(new QLabel(QStringLiteral("--"), frame), line, 1);
        grid->addWidget(boxes_[2 * line], line, 2);
        grid->addWidget(new QLabel(QStringLiteral("+"), frame), line, 3);
        grid->addWidget(boxes_[2 * line + 1], line, 4);
    }

    auto* save = new QPushButton(QStringLiteral("บันทึก"), this);
    save->setObjectName(QStringLiteral("Command1"));
    // Neither button is a default, so Enter typed in a box neither saves nor closes the dialog.
    save->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("จบการทำงาน"), this);
    close->setObjectName(QStringLiteral("Command2"));
    close->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &objBetween_Time::Command1_Click);
    connect(close, &QPushButton::clicked, this, &objBetween_Time::Command2_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(QStringLiteral("Label1"), QStringLiteral("กำหนดเงื่อนไขในการประมวลผล  เพื่อแยกช่วงเวลา"), this));
    layout->addWidget(label(QStringLiteral("Label2"), QStringLiteral("การเข้าและออก"), this));
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs after the boxes exist, since it fills them.
    load();
}

void objBetween_Time::load()
{
    try {
        // Stored even when only one row exists: the boxes then stay unfilled, but the save still
        // compares against that one row.
        loaded_ = readTimeWindows(conn_);
        const auto windows = loaded_.shown();
        if (!windows)
            return;  // both rows or none: the boxes stay unfilled
        const QString texts[4] = {windows->inBefore, windows->inAfter, windows->outBefore, windows->outAfter};
        for (int i = 0; i < 4; ++i)
            boxes_[i]->setText(texts[i]);
    } catch (const db::DbError& e) {
        // Nothing read: a save is judged as over an empty table, and so refused when rows
        // are stored.
        platform::message(kError, QStringLiteral("อ่านช่วงเวลาที่บันทึกไว้ไม่ได้\n") + db::failureReason(conn_, e), platform::Icon::Critical);
    }
}

void objBetween_Time::Command1_Click()
{
    // The display text keeps the "_" of unfilled places, so a partly typed box such as "1_:30"
    // fails the check instead of passing as a shorter text.
    const TimeWindowTexts windows{boxes_[0]->displayText(), boxes_[1]->displayText(), boxes_[2]->displayText(),
                                  boxes_[3]->displayText()};
    const QString texts[4] = {windows.inBefore, windows.inAfter, windows.outBefore, windows.outAfter};
    // The first bad box in order gets the focus with its text selected, so typing replaces it;
    // nothing is saved.
    for (int i = 0; i < 4; ++i) {
        if (!engine::isToleranceText(texts[i])) {
            platform::message(kNotice, QStringLiteral("กรุณากรอกเวลาในรูปแบบ ชั่วโมง:นาที ตั้งแต่ 00:00 ถึง 23:59"),
                              platform::Icon::Warning);
            boxes_[i]->setFocus();
            boxes_[i]->selectAll();
            return;
        }
    }
    try {
        const TimeWindowsSave saved = saveTimeWindows(conn_, loaded_, windows);
        // loaded_ is not read again here, so saving again after a refusal is refused again until
        // the dialog is reopened.
        if (!saved.saved) {
            platform::message(kNotice, saved.refusal, platform::Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        platform::message(kError, QStringLiteral("บันทึกช่วงเวลาไม่สำเร็จ ข้อมูลเดิมยังอยู่\n") + db::saveFailureText(conn_, e),
                          platform::Icon::Critical);
        return;
    }
    // Only here does the dialog close, ending the exec() in showTimeWindows.
    platform::message(kResult, QStringLiteral("ทำการบันทึกข้อมูลเรียบร้อยแล้ว"), platform::Icon::Information);
    accept();
}

void objBetween_Time::Command2_Click()
{
    reject();
}

void showTimeWindows(db::Connection& conn, QWidget* parent)
{
    // A stack object: exec() blocks until accept or reject, and the dialog is destroyed on return.
    objBetween_Time dialog(conn, parent);
    dialog.exec();
}

}  // namespace att::records
