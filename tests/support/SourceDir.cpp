/*
 * Returns the source tree folder as the string the build fixes in ATT_SOURCE_DIR.
 */
#include "tests/support/SourceDir.h"

namespace att::test {

QString sourceDir()
{
    return QStringLiteral(ATT_SOURCE_DIR);
}

}  // namespace att::test
