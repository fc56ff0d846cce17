// A tool whose standard output could not take everything it printed ends with status 1
// and says so on standard error, also when only an earlier automatic flush failed and the
// last one went through (the output is cut short then). Standard output of this test
// process is pointed for a moment at a pipe that does not block: filled first, it refuses
// the automatic flushes of a long output; emptied before the last part, it takes the
// last flush.

#include "tools/common/ToolStartup.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        ::close(read);
        ::close(write);
    }
    void fill() const
    {
        const QByteArray block(4096, 'x');
        while (::write(write, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(write, "x", 1) > 0) {
        }
    }
    void empty() const
    {
        char block[4096];
        while (::read(read, block, sizeof block) > 0) {
        }
    }
};

}  // namespace

TEST(ToolOutput, AnyFailedWriteOfStandardOutputEndsWithStatusOne)
{
    struct Case {
        const char* name;
        bool fullAtFirst;   // the automatic flushes of the first part fail
        bool fullAtLast;    // the last flush fails
        int status;
    } cases[] = {
        {"everything taken", false, false, 0},
        {"an earlier flush failed, the last one went through", true, false, 1},
        {"the last flush failed", false, true, 1},
        {"every flush failed", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        ASSERT_GE(pipe.write, 0);
        QTemporaryFile err;
        ASSERT_TRUE(err.open());
        std::fflush(stdout);
        std::fflush(stderr);
        const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);
        ASSERT_GE(savedOut, 0);
        ASSERT_GE(savedErr, 0);
        if (c.fullAtFirst)
            pipe.fill();
        ::dup2(pipe.write, STDOUT_FILENO);
        ::dup2(err.handle(), STDERR_FILENO);
        // Far more than standard output's buffer, far less than the pipe holds.
        for (int i = 0; i < 1000; ++i)
            std::printf("row %d of a long report\n", i);
        pipe.empty();
        if (c.fullAtLast)
            pipe.fill();
        std::printf("the last row\n");
        const int status = att::tools::finishOutput("attx", 0);
        // Back to the test's own streams, with nothing of the above left in them.
        std::fflush(stdout);
        std::clearerr(stdout);
        ::dup2(savedOut, STDOUT_FILENO);
        ::dup2(savedErr, STDERR_FILENO);
        ::close(savedOut);
        ::close(savedErr);
        QFile said(err.fileName());
        ASSERT_TRUE(said.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(said.readAll());
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        } else {
            EXPECT_TRUE(text.startsWith("attx: the output could not be written to standard output"))
                << text.toStdString();
        }
    }
}
