#pragma once
// How long a server connection waits, in seconds: for the login, and for each answer of
// the server (a statement that runs longer, or a server that stopped answering, fails with
// a message). Registry values LoginTimeout and QueryTimeout beside the connection
// settings (settings::kMesqinKey); unset or not a positive number: the defaults.

namespace att::db {

inline constexpr int kDefaultLoginWait = 30;
inline constexpr int kDefaultAnswerWait = 600;
int serverLoginWaitSeconds();
int serverAnswerWaitSeconds();

}  // namespace att::db
