/*
 * Shows a fixed-size, topmost, non-modal please-wait dialog while a PleaseWait lives: the
 * constructor builds, shows and centres it, hide() hides it early, and the destructor closes it,
 * which deletes it.
 */
#include "records/PleaseWait.h"

#include "shared/ui/WindowUtil.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace att::records {

PleaseWait::PleaseWait(QWidget* parent)
{
    auto* w = new QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                      Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    w->setObjectName(QStringLiteral("objProcess"));
    w->setWindowTitle(QStringLiteral("กรุณารอสักครู่"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(QStringLiteral("ระบบกำลังทำการประมวลผล..."), w);
    QFont f = shared::thaiFont(label->font());
    f.setPointSize(18);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(label);
    w->setFixedSize(shared::twips(4575, 975));
    w->setModal(false);
    w->show();
    shared::centreOnOwner(w);
    // Lets the dialog paint before the caller's long work blocks the event loop.
    QApplication::processEvents();
    // window_ is a QPointer, so hide() and the destructor see null once the dialog has been
    // deleted.
    window_ = w;
}

PleaseWait::~PleaseWait()
{
    if (window_)
        window_->close();
}

void PleaseWait::hide()
{
    if (window_)
        window_->hide();
}

}  // namespace att::records
