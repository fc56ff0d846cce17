#pragma once
// Pellisar's start-up: the splash window runs the template load (DataFinger2 made ready,
// filled once from DataFinger, every template loaded into memory), then the connection,
// the login with privilege 0 and the stop of the clock programs (shared/ui/Startup.h).

#include "shared/ui/Startup.h"

namespace att::enrol {

class TemplateStore;

// The load the splash window runs, on a connection of its own opened from
// `connectionString`. False when DataFinger2 can be neither found nor created (said in
// one message; the program ends). A failed fill from DataFinger is said and rolled back,
// and the load goes on; templates too long to load are counted and said once.
bool LoadFingerDatabase(shared::frmStartup& splash, TemplateStore& store, const QString& connectionString);

// The start-up options of Pellisar, loading into `store`.
shared::StartupOptions pellisarStartupOptions(TemplateStore& store);

}  // namespace att::enrol
