#pragma once
// Another client of a test database on a server that keeps rows locked in an open
// transaction (its own locking read, SELECT ... FOR UPDATE, from a thread of its own) while
// an action of the test runs: a window's save, a statement. It lets go once the process's
// save wait notice (a recording one, installed meanwhile) has told the wait for `letGoMs`,
// so that an action that waits longer than that would then go through; or when the action
// returned. Every wait is for a sign, and bounded only to end a hang.

#include "shared/db/LockedSave.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"

#include <QString>

#include <functional>

namespace att::test {

struct RowsHeldAction : HeldAction {
    qint64 firstToldMs = -1;  // when the notice was first told, since the action began
};

// `lockingRead` is run by the other client inside its transaction; `shown`, when given, is
// told of the wait too (a window's notice that shows it).
RowsHeldAction actWhileRowsHeld(const TestDb& db, const QString& lockingRead, int letGoMs,
                                const std::function<void()>& act, db::SaveWaitNotice* shown = nullptr);

}  // namespace att::test
