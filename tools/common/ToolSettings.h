#pragma once
// The settings file at a tool's start: every tool reads settings (the connection settings,
// the calendar, the lock and server waits), so none may go on from a damaged file.

namespace att::tools {

// Ends the tool with exit status 1 and the reason on standard error ("TOOL: The settings
// file F is damaged (line L, column C: ...)") when the settings file is there but cannot
// be read as settings; returns when it can be read, is empty or is absent.
void stopWhenSettingsDamaged(const char* tool);

}  // namespace att::tools
