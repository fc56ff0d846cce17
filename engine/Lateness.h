#pragma once
// Lateness classifiers: judge one IN/OUT pair of a day record against the schedule.
//
// The classifiers take their inputs from, and leave their results in, one LatenessValues
// object. The program-wide object gLateness and its members under their usual names
// (gActualIN, gShiftIN1, gFlagLateIN, ...) serve the day-record grid and the reports;
// other callers can pass an object of their own.
//
// Times are "hh:mm" texts compared as times of day. A time that can't be read makes the
// test in which it occurs count as met.

#include <QString>

namespace att::engine {

struct LatenessValues {
    // Inputs.
    QString ActualIN, ActualOUT;
    QString ShiftIN1, ShiftOUT1;
    QString ShiftIN2, ShiftOUT2;
    QString ShiftIN3, ShiftOUT3;
    QString TimeLate;  // the last IN of slot 1 that still counts as late within the grace
    // Results.
    bool FlagLateIN = false;    // came late (within the grace, for the grace classifiers)
    bool FlagLateOver = false;  // came late beyond the grace
    bool FlagEarlyOUT = false;  // left before the scheduled OUT

    void clearResults() { FlagLateIN = FlagLateOver = FlagEarlyOUT = false; }
};

extern LatenessValues gLateness;

inline QString& gActualIN = gLateness.ActualIN;
inline QString& gActualOUT = gLateness.ActualOUT;
inline QString& gShiftIN1 = gLateness.ShiftIN1;
inline QString& gShiftOUT1 = gLateness.ShiftOUT1;
inline QString& gShiftIN2 = gLateness.ShiftIN2;
inline QString& gShiftOUT2 = gLateness.ShiftOUT2;
inline QString& gShiftIN3 = gLateness.ShiftIN3;
inline QString& gShiftOUT3 = gLateness.ShiftOUT3;
inline QString& gTimeLate = gLateness.TimeLate;
inline bool& gFlagLateIN = gLateness.FlagLateIN;
inline bool& gFlagLateOver = gLateness.FlagLateOver;
inline bool& gFlagEarlyOUT = gLateness.FlagEarlyOUT;

// Slot 1, plain: late when the actual IN is after the scheduled IN, early when the actual
// OUT is before the scheduled OUT; each test only when its actual time is set. Sets
// results to yes only; the caller clears them before each pair.
void CheckLateEarly1(LatenessValues& v = gLateness);
// Slot 1 with the grace up to TimeLate; the OUT test compares hour and minute digits.
void CheckLateGrace1(LatenessValues& v = gLateness);
// Slots 2 and 3: clear the results, then the grace test with the length from ShiftIN1 to
// TimeLate after the slot's scheduled IN; slot 3 never judges an IN in the hour 23 late.
void CheckLateGrace2(LatenessValues& v = gLateness);
void CheckLateGrace3(LatenessValues& v = gLateness);
// Slots 2 and 3, plain: the IN test sets FlagLateIN to yes or no (no when the actual or
// the scheduled IN is empty); the OUT test runs only when both OUT times are set.
void CheckLateEarly2(LatenessValues& v = gLateness);
void CheckLateEarly3(LatenessValues& v = gLateness);
// Any slot, from arguments: clears FlagLateIN and FlagEarlyOUT, then the plain tests; for
// an overnight slot (scheduled OUT before scheduled IN) an IN after midnight is not late
// and a leave in the evening is not early.
void CheckLateEarly(const QString& shiftIN, const QString& shiftOUT, const QString& actualIN,
                    const QString& actualOUT, LatenessValues& v = gLateness);

}  // namespace att::engine
