#pragma once
// The clock's pending punches (Upload '0') sent to the attendance database's
// tblTransaction. Each pending row is looked up there first (terminal, employee, stamp,
// status); only the missing ones are appended, in one transaction, and afterwards exactly
// the rows read are marked uploaded in the clock's file. A rerun after any failure
// neither doubles nor skips a punch, and punches recorded meanwhile stay pending.

#include "updater/UpdateErrors.h"

namespace att::updater {

struct UploadResult {
    int pending = 0;   // pending rows read from the clock's file
    int appended = 0;  // rows appended to the attendance database
};

// Throws UpdateFailure; a failing append or mark sets flags.uploadFailed first.
UploadResult CheckUploadTransactions(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host);

}  // namespace att::updater
