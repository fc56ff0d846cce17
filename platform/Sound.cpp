/*
 * Keeps the installed player in an atomic pointer and falls back to a player that does nothing
 * while none is installed.
 */
#include "platform/Sound.h"

#include <atomic>

namespace att::platform {

namespace {

class Silence : public Sound {
public:
    void play(const QString&) override {}
};

Silence silence;
std::atomic<Sound*> installed{nullptr};

}  // namespace

Sound& currentSound()
{
    Sound* s = installed.load();
    return s ? *s : silence;
}

Sound* setCurrentSound(Sound* sound) { return installed.exchange(sound); }

void playSound(const QString& path) { currentSound().play(path); }

}  // namespace att::platform
