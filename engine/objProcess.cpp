#include "engine/objProcess.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace att::engine {

namespace {

// Sizes in twips, 15 to the pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

}  // namespace

objProcess::objProcess(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      label_(new QLabel(QStringLiteral("ระบบกำลังทำการประมวลผล..."), this))
{
    setObjectName(QStringLiteral("objProcess"));
    setWindowTitle(QStringLiteral("กรุณารอสักครู่"));
    setWindowModality(Qt::NonModal);
    setFixedSize(px(4575), px(975));
    move(px(5235), px(5790));

    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    QFont f = label_->font();
    f.setFamilies({QStringLiteral("AngsanaUPC"), QStringLiteral("Angsana New"), QStringLiteral("Garuda"),
                   QStringLiteral("Norasi"), QStringLiteral("Loma"), QStringLiteral("Tahoma")});
    f.setPointSize(24);
    // AngsanaUPC is a narrow face; a wider stand-in gets smaller until the line fits.
    const int room = width() - 16;
    while (f.pointSize() > 10 && QFontMetrics(f).horizontalAdvance(label_->text()) > room)
        f.setPointSize(f.pointSize() - 1);
    label_->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label_);
}

ProcessWindowScope::ProcessWindowScope(QWidget* owner) : window_(new objProcess(owner))
{
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->show();
    window_->raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProcessWindowScope::~ProcessWindowScope()
{
    window_->close();
}

}  // namespace att::engine
