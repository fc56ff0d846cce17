#pragma once
// What the terminal tool's windows share: the program's title, centring a child window
// in the shell and showing a form as a child window of the shell.

#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace att::terminaltool {

// The title of message boxes that have none of their own.
inline const QString kProgramTitle = QStringLiteral("Drubex");

// Moves `child` to the centre of the shell's child area, 1500 twips left and 1000 up of
// it, when the shell window is neither minimised nor maximised.
void CenterForm(QWidget* shell, QMdiArea* area, QMdiSubWindow* child);

// The child window that holds `form`, made on first use (it is deleted with the form).
QMdiSubWindow* childWindow(QMdiArea* area, QWidget* form);

// Closes the child window that holds `form` (the form itself when it has none).
void closeChild(QWidget* form);

}  // namespace att::terminaltool
