/*
 * Prepares each connection-tool test with reset ODBC files and no stored connection keys, and
 * sends every prompt to the recording `prompt` for the length of the test.
 */
#include "tests/connconfig/ConnConfigFixture.h"

#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"

namespace att::test {

void ConnConfigTest::SetUp()
{
    OdbcFiles::reset();
    settings::RegDeletePath(settings::kMesqinKey + QLatin1Char('\\'));
    settings::RegDeletePath(QStringLiteral("HKCU\\virez\\"));
    scope_ = std::make_unique<platform::PromptScope>(prompt);
}

void ConnConfigTest::TearDown() { scope_.reset(); }

}  // namespace att::test
