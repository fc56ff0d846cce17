// Compiled into every program and test that links the shared library (an interface source
// of att_shared): before main(), the output writer learns where to find the attendance
// database of the stored settings, so that no program can leave it out.

namespace att::settings {
void protectStoredDatabase();
}

namespace {
[[maybe_unused]] const bool storedDatabaseProtected = (att::settings::protectStoredDatabase(), true);
}
