#pragma once
// Sounds through one seam: the program installs the Qt player (QtSound) at start, tests a
// RecordingSound. Playing never waits; a missing or unreadable file plays nothing.

#include "platform/InstallScope.h"

#include <QString>

namespace att::platform {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the wave file `path` and returns at once; a sound still playing is
    // cut off.
    virtual void play(const QString& path) = 0;
};

// The program-wide player; silence until one is installed.
Sound& currentSound();
// Installs `sound` (nullptr: back to silence) and returns the one it replaces.
// The caller keeps ownership and must keep it alive while installed.
Sound* setCurrentSound(Sound* sound);
using SoundScope = InstallScope<Sound, &setCurrentSound>;

// Plays `path` on the current player.
void playSound(const QString& path);

}  // namespace att::platform
