#pragma once
// What the screenshot programs share: their folder argument and the saving of a window's
// picture once it has settled.

#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace att::test {

// The folder named by the program's first argument; empty, after the usage line on the
// error stream, when there is none.
inline QString screenshotFolder(int argc, char** argv, const char* usage)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return {};
    }
    return QString::fromLocal8Bit(argv[1]);
}

// Lets the window settle, saves its picture into `file` and prints the file's name, or
// says that it could not be written.
inline void saveScreenshot(QWidget* w, const QString& file, int settleMs = 300)
{
    QTest::qWait(settleMs);
    if (!w->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

}  // namespace att::test
