/*
 * Places and manages the tool's forms as MDI child windows of the shell: it finds or creates the
 * sub-window that holds a form, centres it, and closes a form through its sub-window.
 */
#include "terminaltool/ToolWindows.h"

#include "terminaltool/ToolHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace att::terminaltool {

void CenterForm(QWidget* shell, QMdiArea* area, QMdiSubWindow* child)
{
    if (!shell || !area || !child)
        return;
    // A minimised, maximised or full-screen shell leaves the child where it is.
    if (shell->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    child->move(centredPosition(area->viewport()->size(), child->size()));
}

QMdiSubWindow* childWindow(QMdiArea* area, QWidget* form)
{
    // An existing sub-window is reused, so a form shown twice never gets a second frame.
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() == form)
            return w;
    QMdiSubWindow* w = area->addSubWindow(form);
    // With WA_DeleteOnClose, closing the sub-window deletes it along with the form it holds.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(form->windowTitle());
    w->adjustSize();
    return w;
}

void closeChild(QWidget* form)
{
    // Closing the sub-window instead of the form removes the frame too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

}  // namespace att::terminaltool
