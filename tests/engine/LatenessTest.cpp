// The lateness classifiers, through their program-wide values and through an object of
// the caller's own.

#include "engine/Lateness.h"

#include <gtest/gtest.h>

using namespace att::engine;

namespace {

// The three classifier outputs compared as one value, so a failure prints all three together.
struct Flags {
    bool lateIn, lateOver, earlyOut;
    bool operator==(const Flags&) const = default;
};

// Lets gtest print a Flags value in failure messages.
std::ostream& operator<<(std::ostream& os, const Flags& f)
{
    return os << "{lateIn " << f.lateIn << ", lateOver " << f.lateOver << ", earlyOut " << f.earlyOut << "}";
}

// Reads the flags from a caller's own LatenessValues object, as opposed to the program-wide g*
// values.
Flags flags(const LatenessValues& v)
{
    return {v.FlagLateIN, v.FlagLateOver, v.FlagEarlyOUT};
}

// Each case varies only the actual times; the shift (08:00–17:00) and the late limit (08:15) are
// fixed in the test body.
struct GraceCase {
    const char* actualIn;
    const char* actualOut;
    Flags expected;
};

}  // namespace

class Grace1 : public ::testing::TestWithParam<GraceCase> {};

TEST_P(Grace1, ThroughProgramWideValues)
{
    const auto& c = GetParam();
    // Resets every program-wide value first, so one case's flags cannot carry into the next.
    gLateness = {};
    gShiftIN1 = "08:00";
    gShiftOUT1 = "17:00";
    gTimeLate = "08:15";
    gActualIN = c.actualIn;
    gActualOUT = c.actualOut;
    // Reads the g* inputs and writes the three g flags that the check below compares.
    CheckLateGrace1();
    EXPECT_EQ((Flags{gFlagLateIN, gFlagLateOver, gFlagEarlyOUT}), c.expected) << c.actualIn << " " << c.actualOut;
}

// With the limit at 08:15, an IN of 08:10 or 08:15 is late within the grace, while 08:16 passes it
// and counts as late-over. An OUT of 16:59 is one minute before 17:00 and counts as early.
INSTANTIATE_TEST_SUITE_P(
    Table, Grace1,
    ::testing::Values(GraceCase{"08:00", "17:00", {false, false, false}}, GraceCase{"08:10", "17:00", {true, false, false}},
                      GraceCase{"08:15", "17:00", {true, false, false}}, GraceCase{"08:16", "17:00", {false, true, false}},
                      GraceCase{"07:50", "16:59", {false, false, true}},
                      // Digits: the hour decides; equal hours leave it to the minutes.
                      GraceCase{"07:50", "18:05", {false, false, false}},
                      GraceCase{"07:50", "17:00", {false, false, false}},
                      // An empty actual OUT reads as hour 0: early.
                      GraceCase{"07:50", "", {false, false, true}},
                      // An empty actual IN is not judged; an unreadable one counts as late.
                      GraceCase{"", "17:00", {false, false, false}}, GraceCase{"xx:yy", "17:00", {true, false, false}}));

// Slot 2 is judged against slot 1's grace of 08:00 to 08:15. So with IN2 at 13:00, 13:15 is late
// within the grace and 13:20 is late-over.
TEST(Lateness, GraceOfSlotsTwoAndThree)
{
    LatenessValues v;
    v.ShiftIN1 = "08:00";
    v.TimeLate = "08:15";
    v.ShiftIN2 = "13:00";
    v.ShiftOUT2 = "17:00";
    v.FlagEarlyOUT = true;  // cleared by the slot-2 classifier
    v.ActualIN = "13:15";
    v.ActualOUT = "17:00";
    CheckLateGrace2(v);
    EXPECT_EQ(flags(v), (Flags{true, false, false}));
    v.ActualIN = "13:20";
    CheckLateGrace2(v);
    EXPECT_EQ(flags(v), (Flags{false, true, false}));

    // The overnight slot 3 (22:00–06:00) takes the same grace: 22:10 is late, 22:30 is late-over,
    // and 23:05 is the exception noted below.
    v.ShiftIN3 = "22:00";
    v.ShiftOUT3 = "06:00";
    v.ActualOUT = "06:00";
    v.ActualIN = "22:10";
    CheckLateGrace3(v);
    EXPECT_EQ(flags(v), (Flags{true, false, false}));
    v.ActualIN = "23:05";  // the hour 23 is never late in slot 3
    CheckLateGrace3(v);
    EXPECT_EQ(flags(v), (Flags{false, false, false}));
    v.ActualIN = "22:30";
    CheckLateGrace3(v);
    EXPECT_EQ(flags(v), (Flags{false, true, false}));
}

struct PlainCase {
    const char* si;
    const char* so;
    const char* ai;
    const char* ao;
    bool late;
    bool early;
};

class PlainAnySlot : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainAnySlot, DaySlotsAndOvernightSlots)
{
    const auto& c = GetParam();
    LatenessValues v;
    // Both flags start true, so each case shows the classifier can clear them as well as set them.
    v.FlagLateIN = v.FlagEarlyOUT = true;
    CheckLateEarly(c.si, c.so, c.ai, c.ao, v);
    EXPECT_EQ(v.FlagLateIN, c.late) << c.si << "-" << c.so << " " << c.ai << "-" << c.ao;
    EXPECT_EQ(v.FlagEarlyOUT, c.early) << c.si << "-" << c.so << " " << c.ai << "-" << c.ao;
}

// For the overnight shift 22:00–06:00, an IN of 00:30 is not late, an OUT of 05:30 is early, and
// an OUT of 23:00 or 06:30 is not. A shift of 08:00–08:00 sets neither flag.
INSTANTIATE_TEST_SUITE_P(Table, PlainAnySlot,
                         ::testing::Values(PlainCase{"22:00", "06:00", "22:05", "", true, false},
                                           PlainCase{"22:00", "06:00", "00:30", "", false, false},
                                           PlainCase{"22:00", "06:00", "", "05:30", false, true},
                                           PlainCase{"22:00", "06:00", "", "23:00", false, false},
                                           PlainCase{"22:00", "06:00", "", "06:30", false, false},
                                           PlainCase{"08:00", "17:00", "08:01", "16:59", true, true},
                                           PlainCase{"08:00", "17:00", "08:00", "17:00", false, false},
                                           PlainCase{"08:00", "08:00", "09:00", "07:00", false, false},
                                           PlainCase{"08:00", "17:00", "??", "", true, false}));

TEST(Lateness, Slot1PlainKeepsAYesUntilCleared)
{
    LatenessValues v;
    v.ShiftIN1 = "08:00";
    v.ShiftOUT1 = "17:00";
    v.ActualIN = "08:05";
    v.ActualOUT = "17:00";
    CheckLateEarly1(v);
    EXPECT_TRUE(v.FlagLateIN);
    // 07:55 is on time, yet the flag set by 08:05 stays true: slot 1's plain check never clears
    // it.
    v.ActualIN = "07:55";
    CheckLateEarly1(v);
    EXPECT_TRUE(v.FlagLateIN);
    // Only clearResults resets the flags; after it, the same 07:55/17:00 pair sets neither flag.
    v.clearResults();
    CheckLateEarly1(v);
    EXPECT_FALSE(v.FlagLateIN);
    EXPECT_FALSE(v.FlagEarlyOUT);
}

TEST(Lateness, PlainSlotsTwoAndThreeSetTheInFlagBothWays)
{
    LatenessValues v;
    v.ShiftIN2 = "13:00";
    v.ShiftOUT2 = "17:00";
    v.ActualIN = "13:30";
    v.ActualOUT = "16:00";
    CheckLateEarly2(v);
    EXPECT_EQ(flags(v), (Flags{true, false, true}));
    v.ActualIN = "12:55";
    v.ActualOUT = "";
    CheckLateEarly2(v);
    EXPECT_EQ(flags(v), (Flags{false, false, true}));  // the early flag is only ever set
    v.clearResults();
    // An empty scheduled IN for slot 3 clears a flag preset to true.
    v.ShiftIN3 = "";
    v.ActualIN = "23:00";
    v.FlagLateIN = true;
    CheckLateEarly3(v);
    EXPECT_FALSE(v.FlagLateIN);  // no scheduled IN: not late
}
