#pragma once
// The enrolment program's own pictures, drawn at run time: the finger dots, the two
// hands, the put-finger and lift-finger signs and the example of ticked fingers.

#include <QPixmap>
#include <QPoint>

namespace att::enrol {

enum class Dot { NotEnrolled, Hover, Enrolled };
QPixmap dotPicture(Dot dot);
// Both hands seen from the palm side, left hand on the left; `enrolled` tints them green.
QPixmap handPicture(bool enrolled);
// Where finger `index` (0..9) ends on the hand picture: the dot's centre.
QPoint fingerTip(int index);
QPixmap putFingerPicture();
QPixmap liftFingerPicture();
// The photo of an employee who has none.
QPixmap noPhotoPicture();

}  // namespace att::enrol
