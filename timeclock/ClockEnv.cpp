#include "timeclock/ClockEnv.h"

#include <QDir>

#include <cmath>

namespace att::timeclock {

QString ClockEnv::placeholderPhoto() const
{
    return QDir(programFolder).filePath(QStringLiteral("Images/EmpFalse.jpg"));
}

int promptTicks(int promptMs)
{
    return int(std::nearbyint(promptMs / 1000.0 * 2));
}

}  // namespace att::timeclock
