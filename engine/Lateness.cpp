/*
 * Holds the program-wide LatenessValues and the classifiers that set its flags. Times are read by
 * readTimeOfDay into seconds after midnight. The grace classifiers for slots 2 and 3 share
 * graceLength and graceTest, and the plain ones share plainSlot. Some classifiers clear the
 * results first and others only set flags, so the caller must clear them where needed.
 */
#include "engine/Lateness.h"

#include "engine/DayKeys.h"

#include <cstdlib>
#include <optional>

namespace att::engine {

LatenessValues gLateness;

namespace {

using Time = std::optional<int>;

Time t(const QString& text)
{
    return readTimeOfDay(text);
}

// True only when every time could be read; the callers treat false as the test being met.
bool all(std::initializer_list<Time> times)
{
    for (const Time& x : times)
        if (!x)
            return false;
    return true;
}

// The number that the leading digits of a text form, like the old Val(): "17" -> 17,
// "8:" -> 8, "" or ":3" -> 0.
int leadingNumber(const QString& text)
{
    int n = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// Early by digits: the hours (first two characters) decide; equal hours leave it to the
// minutes (last two characters).
bool earlyByDigits(const QString& actualOUT, const QString& shiftOUT)
{
    const int ah = leadingNumber(actualOUT.left(2));
    const int sh = leadingNumber(shiftOUT.left(2));
    if (ah != sh)
        return ah < sh;
    // Example: "17:25" against "17:30" has equal hours 17, so minutes 25 < 30 make it early.
    return leadingNumber(actualOUT.right(2)) < leadingNumber(shiftOUT.right(2));
}

// The grace length in seconds: from ShiftIN1 to TimeLate (its size, as the old time
// subtraction gave it).
Time graceLength(const LatenessValues& v)
{
    const Time in1 = t(v.ShiftIN1);
    const Time late = t(v.TimeLate);
    if (!in1 || !late)
        return std::nullopt;
    // The absolute value keeps the length positive even if TimeLate comes before ShiftIN1; 08:00
    // and 08:15 give 900 seconds.
    return std::abs(*late - *in1);
}

// The grace test of slots 2 and 3 after the scheduled IN `shiftIN`. `exempt` says whether
// the actual IN escapes the result (slot 3 in the hour 23).
void graceTest(LatenessValues& v, const QString& shiftIN, bool exempt)
{
    const Time ai = t(v.ActualIN);
    const Time si = t(shiftIN);
    const Time grace = graceLength(v);
    if (!all({ai, si, grace})) {
        if (!exempt)
            v.FlagLateIN = true;
        return;
    }
    // Example: slot IN 13:00 with 900 seconds of grace gives a limit of 13:15; an IN at 13:10 is
    // late within the grace, 13:20 is late beyond it, and 13:00 or earlier is neither.
    const int limit = *si + *grace;
    if (*ai > *si && *ai <= limit) {
        if (!exempt)
            v.FlagLateIN = true;
    } else if (*ai > limit) {
        if (!exempt)
            v.FlagLateOver = true;
    }
}

void plainInTest(LatenessValues& v, const QString& actualIN, const QString& shiftIN)
{
    const Time ai = t(actualIN);
    const Time si = t(shiftIN);
    if (!all({ai, si}) || *ai > *si)
        v.FlagLateIN = true;
}

void plainOutTest(LatenessValues& v, const QString& actualOUT, const QString& shiftOUT)
{
    const Time ao = t(actualOUT);
    const Time so = t(shiftOUT);
    if (!all({ao, so}) || *ao < *so)
        v.FlagEarlyOUT = true;
}

void plainSlot(LatenessValues& v, const QString& shiftIN, const QString& shiftOUT)
{
    // An empty actual or scheduled IN clears FlagLateIN; slot 1 leaves it untouched in that case.
    if (v.ActualIN.isEmpty() || shiftIN.isEmpty()) {
        v.FlagLateIN = false;
    } else {
        const Time ai = t(v.ActualIN);
        const Time si = t(shiftIN);
        v.FlagLateIN = !all({ai, si}) || *ai > *si;
    }
    if (!v.ActualOUT.isEmpty() && !shiftOUT.isEmpty())
        plainOutTest(v, v.ActualOUT, shiftOUT);
}

}  // namespace

void CheckLateEarly1(LatenessValues& v)
{
    if (!v.ActualIN.isEmpty())
        plainInTest(v, v.ActualIN, v.ShiftIN1);
    if (!v.ActualOUT.isEmpty())
        plainOutTest(v, v.ActualOUT, v.ShiftOUT1);
}

void CheckLateGrace1(LatenessValues& v)
{
    if (!v.ActualIN.isEmpty()) {
        const Time ai = t(v.ActualIN);
        const Time si = t(v.ShiftIN1);
        const Time late = t(v.TimeLate);
        // Here TimeLate is a deadline, not a length. An IN after ShiftIN1 up to TimeLate is late
        // within the grace, and one after TimeLate is late beyond it.
        if (!all({ai, si, late}) || (*ai > *si && *ai <= *late))
            v.FlagLateIN = true;
        else if (*ai > *late)
            v.FlagLateOver = true;
    }
    // Runs even when ActualOUT is empty; leadingNumber then gives hour 0, so an empty OUT counts
    // as early against any scheduled hour above 0.
    if (earlyByDigits(v.ActualOUT, v.ShiftOUT1))
        v.FlagEarlyOUT = true;
}

void CheckLateGrace2(LatenessValues& v)
{
    v.clearResults();
    graceTest(v, v.ShiftIN2, false);
    if (earlyByDigits(v.ActualOUT, v.ShiftOUT2))
        v.FlagEarlyOUT = true;
}

void CheckLateGrace3(LatenessValues& v)
{
    v.clearResults();
    // The exemption hides only the IN results; the OUT test still runs on the cleared flags.
    graceTest(v, v.ShiftIN3, v.ActualIN.left(2) == QLatin1String("23"));
    if (earlyByDigits(v.ActualOUT, v.ShiftOUT3))
        v.FlagEarlyOUT = true;
}

void CheckLateEarly2(LatenessValues& v)
{
    plainSlot(v, v.ShiftIN2, v.ShiftOUT2);
}

void CheckLateEarly3(LatenessValues& v)
{
    plainSlot(v, v.ShiftIN3, v.ShiftOUT3);
}

void CheckLateEarly(const QString& shiftIN, const QString& shiftOUT, const QString& actualIN,
                    const QString& actualOUT, LatenessValues& v)
{
    v.FlagLateIN = false;
    v.FlagEarlyOUT = false;
    const Time si = t(shiftIN);
    const Time so = t(shiftOUT);
    // Example for a 22:00 to 06:00 slot: an IN at 22:30 is late but one at 00:30 is not, and an
    // OUT at 05:30 is early but one at 23:00 is not.
    static const int lastMinute = 23 * 3600 + 59 * 60;  // "23:59"
    if (!actualIN.isEmpty() && !shiftIN.isEmpty() && !shiftOUT.isEmpty()) {
        const Time ai = t(actualIN);
        // An unreadable time counts as late. Equal scheduled IN and OUT match neither branch, so
        // the flag stays false.
        if (!all({ai, si, so}))
            v.FlagLateIN = true;
        else if (*so > *si)
            v.FlagLateIN = *ai > *si;
        else if (*so < *si)
            v.FlagLateIN = *ai > *si && *ai < lastMinute;
    }
    if (!actualOUT.isEmpty() && !shiftOUT.isEmpty() && !shiftIN.isEmpty()) {
        const Time ao = t(actualOUT);
        if (!all({ao, si, so}))
            v.FlagEarlyOUT = true;
        else if (*so > *si)
            v.FlagEarlyOUT = *ao < *so;
        else if (*so < *si)
            v.FlagEarlyOUT = *ao < *so && *ao < lastMinute;
    }
}

}  // namespace att::engine
