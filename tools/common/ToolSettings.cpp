/*
 * Ends the tool with status 1, printing its name and the registry's damage message, when
 * platform::Registry reports damage; otherwise returns.
 */
#include "tools/common/ToolSettings.h"

#include "platform/Registry.h"

#include <cstdio>
#include <cstdlib>

namespace att::tools {

void stopWhenSettingsDamaged(const char* tool)
{
    const auto damage = platform::Registry().damage();
    if (!damage)
        return;
    std::fprintf(stderr, "%s: %s\n", tool, qUtf8Printable(damage->message()));
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace att::tools
