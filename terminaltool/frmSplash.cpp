/*
 * Builds the small progress window used during log conversion. It has a fixed "Loading " label and
 * a second label that stretches to hold the progress text. Any key press closes the window, or
 * closes its MDI subwindow frame when it sits in one.
 */
#include "terminaltool/frmSplash.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>

namespace att::terminaltool {

frmSplash::frmSplash(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Loading"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Loading "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setMinimumWidth(160);
    layout->addWidget(Label1);
    layout->addWidget(Label2, 1);
}

// Replaces the whole text, so the caller adds the unit; storeLog passes the percent with " %"
// appended.
void frmSplash::setProgress(const QString& text) { Label2->setText(text); }

void frmSplash::keyPressEvent(QKeyEvent*)
{
    // Closing the subwindow removes the MDI frame as well as this widget. A free-standing window
    // closes itself instead.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

}  // namespace att::terminaltool
