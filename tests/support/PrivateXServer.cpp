/*
 * Starts Xvfb in a forked child and learns its display number through a pipe. The constructor
 * passes the pipe's write end to Xvfb's -displayfd, reads the number the server writes there once
 * it accepts clients, and on success keeps the child's pid. The destructor ends that child with
 * SIGTERM, then SIGKILL.
 */
#include "tests/support/PrivateXServer.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace att::test {

PrivateXServer::PrivateXServer(int width, int height)
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of other programs this process starts; the child clears the
    // flag on the write end only.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Everything the child needs is made before the fork: after it only plain calls.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        failure_ = QStringLiteral("no fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid_ == 0) {
        // Ends with the test process, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        // Xvfb writes its display number on this descriptor once it takes clients.
        fcntl(fds[1], F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // execlp searches PATH; if it returns, exit code 127 marks the failed exec, and the read
        // below sees end of file.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 once the child's copy is gone, so a
    // failed exec ends the wait without the poll timeout.
    close(fds[1]);
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
        // Each poll waits up to 60 seconds; the loop stops on a newline, end of file, an error or
        // a timeout.
        const int ready = poll(&p, 1, 60000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        number.append(buf, n);
        if (number.contains('\n'))
            break;
    }
    close(fds[0]);
    bool ok = false;
    // Text such as "99\n" trims to 99 and becomes ":99"; empty or non-numeric text fails the
    // parse.
    const int display = number.trimmed().toInt(&ok);
    if (ok && display >= 0) {
        display_ = QStringLiteral(":%1").arg(display);
        return;
    }
    failure_ = QStringLiteral("Xvfb (from the package xvfb) did not start or named no display");
    // The child is killed and reaped so no zombie is left, and pid_ of -1 makes the destructor do
    // nothing.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

PrivateXServer::~PrivateXServer()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Xvfb ends at once on SIGTERM; one that does not within ten seconds is killed.
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

}  // namespace att::test
