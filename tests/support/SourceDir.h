#pragma once
// The folder of the source tree the tests were built from, for tests that run the
// project's scripts (scripts/...).

#include <QString>

namespace att::test {

QString sourceDir();

}  // namespace att::test
