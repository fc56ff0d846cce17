#pragma once
// How long a server connection waits, in seconds: for the login, and for each answer of
// the server (a statement that runs longer, or a server that stopped answering, fails with
// a message). Registry values LoginTimeout and QueryTimeout beside the connection
// settings (settings::kMesqinKey); unset or not a positive number: the defaults.
//
// No wait is longer than kLongestWaitSeconds (about eleven and a half days): a setting
// above it (LoginTimeout, QueryTimeout, LockTimeout, or an SQLite connection string's
// Timeout above the same in milliseconds), however many digits it has, is refused with a
// DbError naming the setting and that figure; the functions below throw it, and so does
// opening a connection.

namespace att::db {

inline constexpr int kLongestWaitSeconds = 1000000;
inline constexpr int kDefaultLoginWait = 30;
inline constexpr int kDefaultAnswerWait = 600;
int serverLoginWaitSeconds();
int serverAnswerWaitSeconds();

// How long a statement on an SQLite file waits for another program's lock when the
// connection string sets no Timeout: registry value LockTimeout (seconds) beside them.
inline constexpr int kDefaultLockWait = 100;
int lockWaitSeconds();

}  // namespace att::db
