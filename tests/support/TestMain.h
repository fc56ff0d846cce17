#pragma once
// What main() of every test program does: a QApplication (offscreen unless a platform is
// named), a registry and key file of its own for this process, and ODBC files of its own
// (see PrivateOdbc.h), which the programs that a test starts inherit; then every test.

namespace att::test {

int runAllTests(int argc, char** argv);

}  // namespace att::test
