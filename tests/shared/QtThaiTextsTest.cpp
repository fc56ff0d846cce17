// The toolkit's own texts in Thai: the buttons of a question, a button box, the file
// dialog, and a calendar's month and day names and era.

#include "platform/Prompt.h"
#include "platform/QtPrompt.h"
#include "shared/ui/QtThaiTexts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace att;

namespace {

// Installs the Thai translator for each test and removes it afterwards, so tests outside this
// fixture keep the toolkit's default texts.
class QtThaiTexts : public ::testing::Test {
protected:
    shared::QtThaiTranslator translator;
    void SetUp() override { QApplication::installTranslator(&translator); }
    void TearDown() override { QApplication::removeTranslator(&translator); }
};

}  // namespace

TEST_F(QtThaiTexts, AQuestionAsksWithThaiButtons)
{
    // Through the program's own prompt, as the windows ask.
    platform::QtPrompt prompt;
    // While the scope lives, platform::question goes through the Qt prompt, which shows a real
    // QMessageBox.
    platform::PromptScope scope(prompt);
    QStringList seen;
    // question blocks in the box's own event loop, so this zero-delay timer only fires once the
    // box is up; it records the buttons and clicks Yes, and that click is why question returns
    // true.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(platform::question(QStringLiteral("ยืนยัน"), QStringLiteral("ต้องการลบข้อมูลใช่หรือไม่"),
                                   platform::Button::Yes));
    // Sorted because the order of the buttons in the box depends on the style and platform, not on
    // the translation.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"ใช่", "ไม่ใช่"}));

    const struct {
        QMessageBox::StandardButton button;
        QString text;
    } cases[] = {{QMessageBox::Ok, "ตกลง"}, {QMessageBox::Cancel, "ยกเลิก"}, {QMessageBox::Yes, "ใช่"},
                 {QMessageBox::No, "ไม่ใช่"}, {QMessageBox::Retry, "ลองอีกครั้ง"}};
    // The box is never shown; addButton alone creates each standard button with its translated
    // text.
    QMessageBox box;
    for (const auto& c : cases)
        EXPECT_EQ(box.addButton(c.button)->text(), c.text);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "ตกลง");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "ยกเลิก");
}

TEST_F(QtThaiTexts, TheFileDialogSpeaksThai)
{
    const struct {
        QFileDialog::AcceptMode mode;
        QString accept;
    } cases[] = {{QFileDialog::AcceptOpen, "เปิด"}, {QFileDialog::AcceptSave, "บันทึก"}};
    for (const auto& c : cases) {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath(), QStringLiteral("Text File (*.txt)"));
        // A non-native dialog is needed, since only Qt's own dialog has the child widgets with
        // these object names.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(c.mode);
        dialog.show();
        // Lets the shown dialog finish its layout and texts before its children are read.
        QApplication::processEvents();
        EXPECT_EQ(dialog.findChild<QLabel*>("lookInLabel")->text(), "ค้นหาใน:");
        EXPECT_EQ(dialog.findChild<QLabel*>("fileNameLabel")->text(), "ชื่อไฟล์:");
        EXPECT_EQ(dialog.findChild<QLabel*>("fileTypeLabel")->text(), "ชนิดไฟล์:");
        auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box);
        QStringList texts;
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        // contains is used because the button box may hold more buttons than the accept and cancel
        // ones.
        EXPECT_TRUE(texts.contains(c.accept)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("ยกเลิก")) << texts.join('|').toStdString();
        EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), "ค้นหาใน:");
    }
}

TEST_F(QtThaiTexts, TheCalendarNamesMonthsAndDaysInThaiAndShowsTheEra)
{
    const struct {
        int offset;
        QString year;
    } cases[] = {{0, "2026"}, {543, "2569"}};
    for (const auto& c : cases) {
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 12, 15));
        // Applied after the date is selected, so the page already shows December 2026 when the
        // Thai names and era are set.
        shared::thaiCalendar(&calendar, c.offset);
        calendar.show();
        QApplication::processEvents();
        auto* month = calendar.findChild<QToolButton*>("qt_calendar_monthbutton");
        auto* year = calendar.findChild<QToolButton*>("qt_calendar_yearbutton");
        ASSERT_TRUE(month && year);
        EXPECT_EQ(month->text(), "ธันวาคม");
        EXPECT_EQ(year->text(), c.year);
        // The era follows a change of page.
        calendar.setCurrentPage(2027, 1);
        QApplication::processEvents();
        EXPECT_EQ(month->text(), "มกราคม");
        // January 2027 shows 2027 + offset, for example 2570 with 543, so the offset keeps
        // applying after the page changes.
        EXPECT_EQ(year->text(), QString::number(2027 + c.offset));
        EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), "จ.");
    }
}
