// The sound seam: the recording double and the Qt Multimedia player.

#include "platform/QtSound.h"
#include "platform/RecordingSound.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>


using namespace att::platform;

TEST(RecordingSound, RecordsWhatIsPlayedWhileInstalled)
{
    RecordingSound sound;
    {
        const SoundScope scope(sound);
        playSound("/opt/att/sound/ok.wav");
        playSound("/opt/att/sound/again.wav");
    }
    playSound("/opt/att/sound/after.wav");  // silence: nobody records it
    EXPECT_EQ(sound.played(), (QStringList{"/opt/att/sound/ok.wav", "/opt/att/sound/again.wav"}));
}

namespace {

void put32(QByteArray& b, quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void put16(QByteArray& b, quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); }

// A wave file: a format chunk (tag, channels, rate, bits), optionally a chunk the reader
// skips, then a data chunk whose stated size may differ from the bytes that follow.
QByteArray wave(quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& data,
                qint64 statedSize = -1, bool extraChunk = false)
{
    QByteArray b("RIFF");
    put32(b, 0);
    b.append("WAVEfmt ");
    put32(b, 16), put16(b, tag), put16(b, channels), put32(b, rate);
    put32(b, rate * channels * bits / 8), put16(b, channels * bits / 8), put16(b, bits);
    if (extraChunk) {
        b.append("LIST");
        put32(b, 3);
        b.append("abc\0", 4);  // odd size: one pad byte
    }
    b.append("data");
    put32(b, quint32(statedSize < 0 ? data.size() : statedSize));
    b.append(data);
    return b;
}

}  // namespace

TEST(WaveReader, PcmAndFloatFilesAndDamagedOnes)
{
    const QByteArray four("\x10\x20\x30\x40", 4);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool ok;
        int rate, channels, bits;
        QByteArray samples;
    };
    const Case cases[] = {
        {"8-bit mono", wave(1, 1, 8000, 8, four), true, 8000, 1, 8, four},
        {"16-bit stereo after another chunk", wave(1, 2, 44100, 16, four, -1, true), true, 44100, 2, 16, four},
        {"float", wave(3, 1, 22050, 32, four), true, 22050, 1, 32, four},
        {"data cut short plays what is there", wave(1, 1, 8000, 16, four, 4000), true, 8000, 1, 16, four},
        {"half a frame at the end is dropped", wave(1, 1, 8000, 16, four + "x"), true, 8000, 1, 16, four},
        {"compressed", wave(2, 1, 8000, 4, four), false, 0, 0, 0, {}},
        {"24-bit", wave(1, 1, 8000, 24, QByteArray(6, 'a')), false, 0, 0, 0, {}},
        {"no channels", wave(1, 0, 8000, 8, four), false, 0, 0, 0, {}},
        {"no samples", wave(1, 1, 8000, 8, {}), false, 0, 0, 0, {}},
        {"not RIFF", "RIFX" + wave(1, 1, 8000, 8, four).mid(4), false, 0, 0, 0, {}},
        {"cut in the format", wave(1, 1, 8000, 8, four).left(30), false, 0, 0, 0, {}},
        {"empty", {}, false, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const auto w = readWave(c.bytes);
        ASSERT_EQ(w.has_value(), c.ok) << c.what;
        if (!w)
            continue;
        EXPECT_EQ(w->sampleRate, c.rate) << c.what;
        EXPECT_EQ(w->channels, c.channels) << c.what;
        EXPECT_EQ(w->bitsPerSample, c.bits) << c.what;
        EXPECT_EQ(w->samples, c.samples) << c.what;
    }
}

TEST(QtSound, PlaysWithoutWaitingAndMissingFilesAreSilent)
{
    QTemporaryDir dir;
    QFile beep(dir.filePath("beep.wav"));
    ASSERT_TRUE(beep.open(QIODevice::WriteOnly));
    beep.write(wave(1, 1, 8000, 8, QByteArray(800, '\x80')));
    beep.close();
    QFile(dir.filePath("empty.wav")).open(QIODevice::WriteOnly);
    QtSound sound;
    // Whether a sound is heard depends on the machine's audio; each call must return at
    // once and leave the player usable, with or without a file to play.
    for (const QString& path : {dir.filePath("beep.wav"), dir.filePath("missing.wav"), dir.filePath("empty.wav"),
                                QString(), dir.path(), dir.filePath("beep.wav")})
        sound.play(path);
    QTest::qWait(100);
}
