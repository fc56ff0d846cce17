#pragma once
// A player for tests: records the files it is asked to play, in order.

#include "platform/Sound.h"

#include <QStringList>

namespace att::platform {

class RecordingSound : public Sound {
public:
    void play(const QString& path) override { played_.append(path); }
    const QStringList& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    QStringList played_;
};

}  // namespace att::platform
