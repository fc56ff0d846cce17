#pragma once
// The clock's pending punches (Upload '0') sent to the attendance database's
// tblTransaction. Each pending row is looked up there first (terminal, employee, stamp,
// status); only the missing ones are appended, in one transaction, and afterwards exactly
// the rows read are marked uploaded in the clock's file. A rerun after any failure
// neither doubles nor skips a punch, and punches recorded meanwhile stay pending.
// A punch whose day the day keys do not hold (the clock's date was set wrong) is never
// sent: it stays pending in the clock's file and is counted in every run.

#include "updater/UpdateErrors.h"

namespace att::updater {

struct UploadResult {
    int pending = 0;    // pending rows read from the clock's file
    int appended = 0;   // rows appended to the attendance database
    int unkeyable = 0;  // pending rows not sent: no run could read their day
};

// What the final message adds for punches not sent for their day; empty for none.
QString unkeyablePunchesNote(int count);

// Throws UpdateFailure; a failing append or mark sets flags.uploadFailed first.
UploadResult CheckUploadTransactions(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host);

}  // namespace att::updater
