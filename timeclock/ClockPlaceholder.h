#pragma once
// The picture the clock shows for an employee without a usable photo: a grey head and
// shoulders on a light ground. The build writes it as Images/EmpFalse.jpg into the program
// folder; the clock draws it itself when that file is missing or unreadable.

#include <QImage>
#include <QSize>

namespace att::timeclock {

// The photo box's proportions (3 wide to 4 high).
inline constexpr QSize kPlaceholderSize{150, 200};

QImage placeholderPicture(QSize size = kPlaceholderSize);

}  // namespace att::timeclock
