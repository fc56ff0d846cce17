/*
 * Plays wave files. readWave walks the RIFF chunks into a WaveSound, and QtSound::play builds a
 * matching QAudioFormat and feeds the samples from an owned QBuffer into a QAudioSink. Each play
 * stops the previous sound first, and the sink and buffer live until the next play or destruction.
 */
#include "platform/QtSound.h"
#include "platform/OpenFiles.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>

namespace att::platform {

namespace {

// These read little-endian numbers at a byte offset, and callers must first check that the bytes
// exist.
quint32 le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

}  // namespace

std::optional<WaveSound> readWave(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<WaveSound> format;
    qsizetype at = 12;
    // Each chunk is a four-byte id and a 32-bit size before its body. The loop ends when no full
    // eight-byte header remains.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = le32(bytes, at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size())
                return std::nullopt;
            const quint16 tag = le16(bytes, body);
            WaveSound w;
            w.channels = le16(bytes, body + 2);
            w.sampleRate = int(le32(bytes, body + 4));
            w.bitsPerSample = le16(bytes, body + 14);
            w.isFloat = tag == 3;
            const bool pcm = tag == 1 && (w.bitsPerSample == 8 || w.bitsPerSample == 16 || w.bitsPerSample == 32);
            const bool flt = tag == 3 && w.bitsPerSample == 32;
            // Only layouts QAudioFormat can take pass: tag 1 with 8, 16 or 32 bits, or tag 3 with
            // 32 bits, in 1 to 8 channels.
            if ((!pcm && !flt) || w.channels < 1 || w.channels > 8 || w.sampleRate <= 0)
                return std::nullopt;
            format = w;
        } else if (id == "data") {
            if (!format || body >= bytes.size())
                return std::nullopt;
            // A data chunk longer than the file plays what there is.
            format->samples = bytes.mid(body, std::min<qsizetype>(size, bytes.size() - body));
            // Two channels of 16 bits give a 4-byte frame, so 1002 sample bytes are cut to 1000.
            const qsizetype frame = qsizetype(format->channels) * format->bitsPerSample / 8;
            format->samples.truncate(format->samples.size() - format->samples.size() % frame);
            if (format->samples.isEmpty())
                return std::nullopt;
            return format;
        }
        // An odd-sized chunk is followed by one pad byte, so a 7-byte chunk at 12 puts the next
        // one at 12+8+7+1 = 28.
        at = body + qsizetype(size) + (size & 1);
    }
    return std::nullopt;
}

QtSound::QtSound() = default;

QtSound::~QtSound() { stop(); }

void QtSound::stop()
{
    if (sink_)
        sink_->stop();
    sink_.reset();
    buffer_.reset();
}

void QtSound::play(const QString& path)
{
    stop();
    if (path.isEmpty())
        return;
    // A file this program holds open (its database) is no sound; opening it here would
    // release the database's locks.
    QFile file(path);
    if (isOpenInThisProcess(path) || !file.open(QIODevice::ReadOnly))
        return;
    // At most 64 MiB is read. A longer data chunk is clamped by readWave and plays what fits.
    const std::optional<WaveSound> wave = readWave(file.read(64 * 1024 * 1024));
    if (!wave)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(wave->sampleRate);
    format.setChannelCount(wave->channels);
    format.setSampleFormat(wave->isFloat                  ? QAudioFormat::Float
                           : wave->bitsPerSample == 8  ? QAudioFormat::UInt8
                           : wave->bitsPerSample == 16 ? QAudioFormat::Int16
                                                       : QAudioFormat::Int32);
    if (!device.isFormatSupported(format))
        return;
    buffer_ = std::make_unique<QBuffer>();
    buffer_->setData(wave->samples);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    // Pull mode: the sink reads the buffer as it plays; this call returns at once.
    sink_->start(buffer_.get());
}

}  // namespace att::platform
