#pragma once
// An X server of the test process's own (Xvfb on a display number it picks itself, no
// TCP), for tests that must judge what a window really shows on an X display rather than
// what the offscreen platform renders. It ends with the object, and with the test process
// however that ends.

#include <QString>

#include <sys/types.h>

namespace att::test {

class PrivateXServer {
public:
    // Starts Xvfb with one screen of `width` x `height` pixels, 24 bits deep, and waits
    // until it takes clients (at most a minute). display() is empty when it did not start;
    // failure() says why.
    PrivateXServer(int width, int height);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", for DISPLAY.
    const QString& display() const { return display_; }
    const QString& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    QString display_;
    QString failure_;
};

}  // namespace att::test
