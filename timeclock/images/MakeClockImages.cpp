// Build step: writes the clock's placeholder photo (Images/EmpFalse.jpg of the program
// folder) to the path given as the only argument.

#include "timeclock/ClockPlaceholder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(QFileInfo(out).absolutePath()) || !att::timeclock::placeholderPicture().save(out, "JPG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
