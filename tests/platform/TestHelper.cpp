// Child process for the platform tests.
//   regwrite FILE KEY PREFIX COUNT  write COUNT string values PREFIX0.. into KEY of FILE
//   sleep SECONDS                     sleep, then end
//   stopself NAME                     stop every process of NAME, this one included
//   lock FOLDER NAME                  take the one-instance lock NAME, say "locked" and sleep
//                                     until killed, or say "refused" and end with 4

#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <cstdio>

using namespace att::platform;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("regwrite") && args.size() == 6) {
        Registry reg(args[2]);
        if (reg.createKey(args[3]) != RegResult::Ok)
            return 2;
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i)
            if (reg.writeValue(args[3], args[4] + QString::number(i), RegValue::string(QString::number(i)))
                != RegResult::Ok)
                return 3;
        return 0;
    }
    if (mode == QLatin1String("sleep") && args.size() == 3) {
        QThread::sleep(args[2].toULong());
        return 0;
    }
    if (mode == QLatin1String("stopself") && args.size() == 3) {
        StopOptions options;
        options.includeSelf = true;
        const int stopped = stopProgram(args[2], options);
        std::printf("survived after stopping %d\n", stopped);
        return 0;
    }
    if (mode == QLatin1String("lock") && args.size() == 4) {
        SingleInstance instance(args[2]);
        if (!instance.tryAcquire(args[3])) {
            std::printf("refused\n");
            return 4;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        QThread::sleep(120);
        return 0;
    }
    std::fprintf(stderr, "usage: regwrite FILE KEY PREFIX COUNT | sleep SECONDS | stopself NAME | lock FOLDER NAME\n");
    return 1;
}
