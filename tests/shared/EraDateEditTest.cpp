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

// The minimum while a year is typed, in either calendar: the first digits of a year are
// taken while some year they start (and that holds the day and month already typed) is in
// range, and refused once none is; a whole year below the minimum is refused. The minimum
// is the day keys' first day, or one in mid-year, where the day typed decides whether the
// minimum's own year can still be meant.
TEST_F(EraDateEditTest, MinimumHoldsWhileAYearIsTyped)
{
    using State = QValidator::State;
    constexpr State no = QValidator::Invalid, typing = QValidator::Intermediate, yes = QValidator::Acceptable;
    struct Case {
        int offset;
        QDate minimum;
        const char* text;
        State state;
    };
    const QDate keys(1958, 1, 1), midYear(2026, 6, 1);
    const Case cases[] = {
        // Christian years from 1958.
        {0, keys, "15/01/1", typing},  {0, keys, "15/01/19", typing},    {0, keys, "15/01/195", typing},
        {0, keys, "15/01/1957", no},   {0, keys, "15/01/1958", yes},     {0, keys, "15/01/9", no},
        {0, keys, "15/01/25", no},
        // Buddhist years from 2501: a first digit 1 starts no year of the range, 2 does.
        {543, keys, "15/01/1", no},    {543, keys, "15/01/19", no},      {543, keys, "15/01/195", no},
        {543, keys, "15/01/2", typing}, {543, keys, "15/01/20", no},     {543, keys, "15/01/24", no},
        {543, keys, "15/01/25", typing}, {543, keys, "15/01/250", typing}, {543, keys, "15/01/2500", no},
        {543, keys, "15/01/2501", yes}, {543, keys, "15/01/0", no},      {543, keys, "29/02/250", typing},
        // From 1 June 2026 (2569): 15 January of the first year is before it, of the next not.
        {0, midYear, "15/01/1", no},   {0, midYear, "15/01/2", typing},  {0, midYear, "15/01/202", typing},
        {0, midYear, "15/01/2026", no}, {0, midYear, "15/06/2026", yes}, {0, midYear, "15/01/2027", yes},
        {543, midYear, "15/01/1", no}, {543, midYear, "15/01/2", typing}, {543, midYear, "15/01/25", typing},
        {543, midYear, "15/01/256", no}, {543, midYear, "15/06/256", typing}, {543, midYear, "15/01/257", typing},
        {543, midYear, "15/01/2569", no}, {543, midYear, "15/06/2569", yes}, {543, midYear, "15/01/2570", yes},
        {543, midYear, "29/02/25", typing}, {543, midYear, "31/05/2", typing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.offset ? " Buddhist" : " Christian") + " from " +
                     c.minimum.toString(Qt::ISODate).toStdString());
        edit.setYearOffset(c.offset);
        edit.setDateRange(c.minimum, QDate(2499, 12, 31));
        QString text = QString::fromLatin1(c.text);
        int pos = int(text.size());
        EXPECT_EQ(edit.validate(text, pos), c.state);
    }

    // Typed key by key: the first digit of a year is taken; one that starts no year of the
    // range is refused and the year stays; a whole year below the minimum is not taken.
    struct Typed {
        int offset;
        const char* digits;
        const char* shown;  // the text afterwards, before it is confirmed
    };
    const Typed typed[] = {
        {543, "15012", "15/01/2"}, {543, "15011", "15/01/2569"}, {543, "150125", "15/01/25"},
        {0, "15011", "15/01/1"},   {0, "15013", "15/01/2026"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string(t.digits) + (t.offset ? " Buddhist" : " Christian"));
        edit.setYearOffset(t.offset);
        edit.setDateRange(keys, QDate(2499, 12, 31));
        edit.setDate(QDate(2026, 3, 20));
        edit.setFocus();
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&edit, QString::fromLatin1(t.digits));
        EXPECT_EQ(line()->text().toStdString(), t.shown);
    }
    for (const int offset : {0, 543}) {
        SCOPED_TRACE(offset);
        edit.setYearOffset(offset);
        edit.setDateRange(keys, QDate(2499, 12, 31));
        edit.setDate(QDate(2026, 3, 20));
        type(offset ? "15012500" : "15011957");
        EXPECT_GE(edit.date(), keys);
        EXPECT_NE(edit.date().year(), 1957);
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
