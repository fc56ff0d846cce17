// The date picker in the Buddhist era: shown, typed, stepped and picked from the calendar
// with years 543 ahead, while the date it holds stays the calendar date.

#include "shared/ui/EraDateEdit.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using att::shared::EraDateEdit;

namespace {

class EraDateEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit.setCalendarPopup(true);
        edit.setDate(QDate(2023, 1, 5));
        edit.setYearOffset(543);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
    QLineEdit* line() { return edit.findChild<QLineEdit*>(); }
    // Types the digits of a date over the field's content, section by section from the
    // day (a full section moves on to the next), and confirms it.
    void type(const QString& text)
    {
        edit.setFocus();
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    EraDateEdit edit;
};

}  // namespace

TEST_F(EraDateEditTest, ShowsAndTakesBuddhistYears)
{
    EXPECT_EQ(line()->text(), "05/01/2566");
    EXPECT_EQ(edit.date(), QDate(2023, 1, 5));

    struct Case {
        const char* typed;
        QDate date;
        const char* shown;
    };
    const Case cases[] = {
        {"14/12/2569", QDate(2026, 12, 14), "14/12/2569"},
        {"01/01/2500", QDate(1957, 1, 1), "01/01/2500"},
    };
    for (const Case& c : cases) {
        type(QString::fromUtf8(c.typed).remove(QLatin1Char('/')));
        EXPECT_EQ(edit.date(), c.date) << c.typed;
        EXPECT_EQ(line()->text(), c.shown) << c.typed;
    }

    // 2024 is a leap year, 2567 read as a Christian year is not: 29 February 2567 is
    // still taken.
    edit.setDate(QDate(2024, 2, 1));
    EXPECT_EQ(line()->text(), "01/02/2567");
    type("29");
    EXPECT_EQ(edit.date(), QDate(2024, 2, 29));
    EXPECT_EQ(line()->text(), "29/02/2567");
    // Stepping the year keeps the era: the day moves to the last day of February.
    edit.setCurrentSection(QDateTimeEdit::YearSection);
    edit.stepBy(1);
    EXPECT_EQ(edit.date(), QDate(2025, 2, 28));
    EXPECT_EQ(line()->text(), "28/02/2568");
}

// With a date range the years are typed in the era all the same: the digits of a year
// being typed are checked as the start of an era year against the range moved into the
// era (a plain date edit would refuse "256" of 2566 below a maximum of 2499).
TEST_F(EraDateEditTest, RangeHoldsInTheEraWhileAYearIsTyped)
{
    edit.setDateRange(QDate(1958, 1, 1), QDate(2499, 12, 31));
    struct Case {
        const char* typed;
        QDate date;  // the date held afterwards (typed from 15/01/2026)
    };
    const Case cases[] = {
        {"14/12/2569", QDate(2026, 12, 14)}, {"31/12/3042", QDate(2499, 12, 31)},
        {"01/01/2501", QDate(1958, 1, 1)},   {"01/01/3043", QDate(2026, 1, 1)},
        {"31/12/2500", QDate(2026, 12, 31)}, {"01/01/9999", QDate(2026, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit.setDate(QDate(2026, 1, 15));
        type(QString::fromUtf8(c.typed).remove(QLatin1Char('/')));
        EXPECT_EQ(edit.date(), c.date);
        EXPECT_EQ(line()->text(), edit.date().toString("dd/MM/") + QString::number(edit.date().year() + 543));
    }
}

TEST_F(EraDateEditTest, ChristianYearsWithoutAnOffset)
{
    edit.setYearOffset(0);
    EXPECT_EQ(line()->text(), "05/01/2023");
    type("06022023");
    EXPECT_EQ(edit.date(), QDate(2023, 2, 6));
}

TEST_F(EraDateEditTest, CalendarPageNamesTheBuddhistYear)
{
    QCalendarWidget* calendar = edit.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);  // opens the calendar
    QCoreApplication::processEvents();
    auto* year = calendar->findChild<QToolButton*>("qt_calendar_yearbutton");
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->text(), "2566");
    calendar->showNextMonth();
    calendar->setCurrentPage(2024, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(year->text(), "2567");
}
