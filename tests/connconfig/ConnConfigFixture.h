#pragma once
// Base of the connection tool's tests: fresh ODBC files, no connection settings, and a
// scripted prompt that records every message.

#include "platform/ScriptedPrompt.h"
#include "tests/support/OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace att::test {

class ConnConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    platform::ScriptedPrompt prompt;

private:
    std::unique_ptr<platform::PromptScope> scope_;
};

}  // namespace att::test
