#pragma once
// Two saves at once on one database, in an order the test sets: the first runs in another
// program (this test program started again, running only the test named for it) and
// stops inside its transaction, holding its locks; the second starts on a thread of this
// program while the first holds them. The race sees the second wait for the first (on an
// SQLite file, held up by the other program's write lock; on a server, listed by the
// server as waiting for a lock), then lets the first go on, and tells what each save
// said. No step depends on a pause: every wait is for a sign, and bounded.

#include "tests/support/TestDb.h"

#include <QString>

#include <functional>
#include <memory>

namespace att::test {

struct RaceResult {
    QString first, second;      // what each save said
    bool secondWaited = false;  // the second save was seen waiting for the first one's lock
    QString failure;            // what went wrong with the race itself; empty when nothing did
};

// Runs case `caseName` of the first save in another program, started with
// --gtest_filter=`childTest`, on `db`; once it holds its locks, runs `second` on a
// connection of its own on another thread. `second` returns what the save said.
RaceResult runRace(TestDb& db, const QString& childTest, const QString& caseName,
                   const std::function<QString(db::Connection&)>& second);

// ---- In the other program, the test named by childTest:

// The case to run as the first save of a race; empty when this program is no such first
// save (the test then skips itself).
QString raceCase();
// A connection to the race's database.
std::unique_ptr<db::Connection> raceConnection();
// Tells the race that the first save holds its locks, and returns when it may go on.
void holdUntilReleased();
// Tells the race what the first save said.
void reportFirst(const QString& said);

}  // namespace att::test
