#pragma once
// The programs' player: wave files through Qt Multimedia's audio output. Create and use it
// on the window thread. Without an audio device it stays silent.

#include "platform/Sound.h"

#include <QByteArray>

#include <memory>
#include <optional>

class QAudioSink;
class QBuffer;

namespace att::platform {

// The samples of a PCM wave file and how to play them.
struct WaveSound {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;  // 8 (unsigned), 16 or 32 (signed), or 32 with `isFloat`
    bool isFloat = false;
    QByteArray samples;
};

// Reads a RIFF wave file of PCM or float samples; nullopt for anything else or a file cut
// short before its first sample.
std::optional<WaveSound> readWave(const QByteArray& bytes);

class QtSound : public Sound {
public:
    QtSound();
    ~QtSound() override;
    void play(const QString& path) override;

private:
    void stop();
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QBuffer> buffer_;
};

}  // namespace att::platform
