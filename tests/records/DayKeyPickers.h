#pragma once
// The check that the date pickers of the run dialog, the records window and the report
// window share: they go no further than the days the day keys hold (1958-2499, shown as
// 2501-3042 in Buddhist-era years), whether the date is set, stepped or typed.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace att::test {

inline void expectDayKeyRange(QDateEdit* picker, bool buddhist)
{
    ASSERT_NE(picker, nullptr);
    SCOPED_TRACE(picker->objectName().toStdString());
    const QDate first(1958, 1, 1);
    const QDate last(2499, 12, 31);
    EXPECT_EQ(picker->minimumDate(), first);
    EXPECT_EQ(picker->maximumDate(), last);
    auto text = [&] { return picker->findChild<QLineEdit*>()->text(); };
    auto type = [&](const QString& digits) {
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, digits);
        QTest::keyClick(picker, Qt::Key_Return);
    };

    picker->setDate(QDate(2500, 12, 31));
    EXPECT_EQ(picker->date(), last);
    EXPECT_EQ(text(), buddhist ? "31/12/3042" : "31/12/2499");
    picker->stepBy(1);
    EXPECT_EQ(picker->date(), last);
    picker->setDate(QDate(1957, 12, 31));
    EXPECT_EQ(picker->date(), first);
    EXPECT_EQ(text(), buddhist ? "01/01/2501" : "01/01/1958");
    picker->stepBy(-1);
    EXPECT_EQ(picker->date(), first);

    // Typed in the calendar's years: the last day held is taken, the day after it is not.
    picker->setDate(QDate(2026, 1, 15));
    type(buddhist ? "31123042" : "31122499");
    EXPECT_EQ(picker->date(), last);
    type(buddhist ? "01012501" : "01011958");
    EXPECT_EQ(picker->date(), first);
    picker->setDate(QDate(2026, 1, 15));
    type(buddhist ? "01013043" : "01012500");
    EXPECT_GE(picker->date(), first);
    EXPECT_LE(picker->date(), last);
    EXPECT_NE(picker->date(), QDate(2500, 1, 1));

    // While a year is typed: a first digit that starts a year of the range is taken, one
    // that starts none is refused and the year stays.
    auto typeOnly = [&](const QString& digits) {
        picker->setDate(QDate(2026, 1, 15));
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, digits);
        return text();
    };
    EXPECT_EQ(typeOnly("15012"), "15/01/2");
    EXPECT_EQ(typeOnly(buddhist ? "15011" : "15013"), buddhist ? "15/01/2569" : "15/01/2026");
    if (!buddhist)
        EXPECT_EQ(typeOnly("15011"), "15/01/1");
    picker->setDate(QDate(2026, 1, 15));
    EXPECT_EQ(text(), buddhist ? "15/01/2569" : "15/01/2026");
}

}  // namespace att::test
