#pragma once
// One instance per user: a lock file in the user's runtime folder, taken without waiting.
// The operating system frees it when the process ends, however it ends.

#include <QString>

namespace att::platform {

class SingleInstance {
public:
    // `folder`: where the lock files are kept; empty for the user's runtime folder.
    explicit SingleInstance(const QString& folder = {});
    // The user's runtime folder, where the lock files are kept by default
    // ($XDG_RUNTIME_DIR, else Qt's stand-in for it). Never created here.
    static QString defaultFolder();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock `name` for this process without waiting; false when another process
    // holds it, when it cannot be taken, or when the name is not a plain file name
    // (letters, digits, ".", "_" and "-"). A second call after success changes nothing.
    bool tryAcquire(const QString& name);
    bool held() const { return fd_ >= 0; }
    // Gives the lock up (the destructor does the same).
    void release();

private:
    QString folder_;
    int fd_ = -1;
};

}  // namespace att::platform
