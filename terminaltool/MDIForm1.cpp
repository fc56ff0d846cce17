/*
 * Builds the shell window: a side bar of three groups holding six buttons, beside an MDI area for
 * the child windows. Each button calls itemClick with its number from 1 to 6. itemClick opens the
 * databases the item needs through connections_, then shows the matching child window or asks
 * exportHost_ to show the export window in a mode. updateItems turns the export items on only with
 * an export host, and item 4 only with an enrolment factory. The child windows are held in
 * QPointer fields and made on first use.
 */
#include "terminaltool/MDIForm1.h"

#include "platform/Prompt.h"
#include "shared/ui/WindowUtil.h"
#include "terminaltool/ToolWindows.h"
#include "terminaltool/frmSplash.h"
#include "terminaltool/frmconnect.h"
#include "terminaltool/frmconnectsql.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace att::terminaltool {

namespace {

struct SideBarItem {
    int group;
    const char* caption;
};

// Index i is side-bar id i + 1, and group picks the page: ids 1-3 go on the first, 4 on the second
// and 5-6 on the third.
const SideBarItem kItems[6] = {
    {0, "ดึงข้อมูลจาก QM40&QM44"}, {0, "ส่งข้อมูลออกบันทึกเป็นไฟล์"}, {0, "ส่งข้อมูลออกไปยัง Horvane"},
    {1, "บันทึกพนักงานและลายนิ้วมือ"}, {2, "ส่งข้อมูลออกบันทึกเป็นไฟล์"}, {2, "ส่งข้อมูลออกไปยัง Horvane"},
};
const char* const kGroups[3] = {"QM40 & QM44", "QM40&QM44 Enroll", "ZEDEDI"};

}  // namespace

MDIForm1::MDIForm1(ToolFolder folder, QWidget* parent) : QMainWindow(parent), connections_(std::move(folder))
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral(" เครื่องมือส่งออกข้อมูล Drubex"));
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    sideBar_ = new QToolBox(central);
    sideBar_->setObjectName(QStringLiteral("dxSideBar1"));
    sideBar_->setFixedWidth(200);
    sideBar_->setStyleSheet(QStringLiteral("QToolBox::tab { background: #3c6eb4; color: white; font-weight: bold; }"
                                           "QToolBox { background: #dfe8f5; }"
                                           "QToolButton { text-align: left; padding: 4px; }"));
    QWidget* pages[3];
    for (int g = 0; g < 3; ++g) {
        pages[g] = new QWidget(sideBar_);
        auto* v = new QVBoxLayout(pages[g]);
        v->setAlignment(Qt::AlignTop);
        // "&" would mark a shortcut key in a caption; "&&" shows it.
        sideBar_->addItem(pages[g], QString::fromUtf8(kGroups[g]).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(pages[kItems[i].group]);
        b->setObjectName(QStringLiteral("sideBarItem%1").arg(i + 1));
        b->setText(QString::fromUtf8(kItems[i].caption).replace(QLatin1Char('&'), QLatin1String("&&")));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(36);
        // Each page got a QVBoxLayout in the loop above, which this cast relies on.
        static_cast<QVBoxLayout*>(pages[kItems[i].group]->layout())->addWidget(b);
        const int id = i + 1;
        // id is captured by value, so each button reports its own number.
        connect(b, &QToolButton::clicked, this, [this, id] { itemClick(id); });
        items_[i] = b;
    }
    layout->addWidget(sideBar_);

    area_ = new QMdiArea(central);
    area_->setObjectName(QStringLiteral("MDIClient"));
    // The gradient runs 900 pixels down; below that the area keeps the last colour.
    QLinearGradient backdrop(0, 0, 0, 900);
    backdrop.setColorAt(0, QColor(0x2b, 0x5a, 0x9a));
    backdrop.setColorAt(1, QColor(0xd6, 0xe4, 0xf5));
    area_->setBackground(backdrop);
    // A child window larger than the work area can still be reached whole.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(area_, 1);
    setCentralWidget(central);
    resize(980, 680);
    // Neither an export host nor a factory is set yet, so this turns items 2-6 off.
    updateItems();
}

MDIForm1::~MDIForm1()
{
    // The children go before the connections they use.
    area_->closeAllSubWindows();
    // connections_ is destroyed only after this body, so deleting the area here takes the child
    // windows down while the connections still exist.
    delete area_;
    area_ = nullptr;
}

void MDIForm1::setExportHost(std::unique_ptr<ExportHost> host)
{
    exportHost_ = std::move(host);
    updateItems();
}

void MDIForm1::setEnrolmentFactory(std::function<QWidget*(MDIForm1&)> factory)
{
    enrolmentFactory_ = std::move(factory);
    updateItems();
}

void MDIForm1::updateItems()
{
    // Item 1 is never changed here, so it stays on.
    const bool exports = exportHost_ != nullptr;
    items_[1]->setEnabled(exports);
    items_[2]->setEnabled(exports);
    items_[3]->setEnabled(bool(enrolmentFactory_));
    items_[4]->setEnabled(exports);
    items_[5]->setEnabled(exports);
}

bool MDIForm1::openWorkDatabase()
{
    try {
        connections_.OpenLocalDatabase();
        return true;
    } catch (const db::DbError& e) {
        platform::message(kProgramTitle, e.text(), platform::Icon::Critical);
        return false;
    }
}

bool MDIForm1::openAttendanceDatabase()
{
    if (connections_.ConnectHV())
        return true;
    platform::message(QStringLiteral("Not connect"), QStringLiteral("Can not connect database HV"),
                      platform::Icon::Critical);
    return false;
}

void MDIForm1::showCentred(QWidget* form)
{
    QMdiSubWindow* sub = childWindow(area_, form);
    sub->setWindowIcon(shared::programIcon());
    // A child larger than the work area gives up the room its layout can spare.
    const QSize room = area_->viewport()->size();
    if (area_->isVisible() && (sub->width() > room.width() || sub->height() > room.height()))
        sub->resize(sub->size().boundedTo(room).expandedTo(sub->minimumSizeHint()));
    CenterForm(this, area_, sub);
    sub->show();
    form->show();
    area_->setActiveSubWindow(sub);
}

frmconnect* MDIForm1::ensureConnectWindow()
{
    // Made once and reused while it lives; the QPointer reads null once the window is destroyed,
    // and the next call then makes a new one.
    if (!connect_)
        connect_ = new frmconnect(*this);
    return connect_;
}

frmconnectsql* MDIForm1::ensureServerWindow()
{
    if (!server_)
        server_ = new frmconnectsql(*this);
    return server_;
}

void MDIForm1::closeConnectWindow()
{
    if (connect_)
        closeChild(connect_);
}

void MDIForm1::itemClick(int id)
{
    // A disabled item does nothing, which keeps exportHost_ from being used unset in items 2, 3, 5
    // and 6.
    if (id < 1 || id > 6 || !items_[id - 1]->isEnabled())
        return;
    switch (id) {
    case 1: {
        // The export window is closed before the terminal connection window is shown.
        if (exportHost_)
            exportHost_->closeExport();
        if (!openWorkDatabase())
            return;
        frmconnect* w = ensureConnectWindow();
        w->showConnectButton();
        showCentred(w);
        break;
    }
    case 2:
        closeConnectWindow();
        if (!openWorkDatabase())
            return;
        exportHost_->showExport(ExportMode::TerminalText);
        break;
    case 3:
        closeConnectWindow();
        // The attendance database is tried only once the work database is open.
        if (!openWorkDatabase() || !openAttendanceDatabase())
            return;
        exportHost_->showExport(ExportMode::TerminalHv);
        break;
    case 4:
        showEnrolment();
        break;
    case 5:
    case 6: {
        if (!openWorkDatabase())
            return;
        if (id == 6 && !openAttendanceDatabase())
            return;
        frmconnectsql* w = ensureServerWindow();
        // Items 5 and 6 share one window, told apart by BlFrm.
        w->BlFrm = id == 5;
        showCentred(w);
        break;
    }
    }
}

void MDIForm1::showEnrolment()
{
    if (!enrolmentFactory_)
        return;
    // A factory that returns null leaves nothing shown, and it is asked again on the next call.
    if (!enrolment_)
        enrolment_ = enrolmentFactory_(*this);
    if (enrolment_)
        showCentred(enrolment_);
}

frmSplash* MDIForm1::showSplash()
{
    if (!splash_)
        splash_ = new frmSplash;
    showCentred(splash_);
    splash_->setFocus();
    return splash_;
}

void MDIForm1::closeSplash()
{
    if (splash_)
        closeChild(splash_);
}

}  // namespace att::terminaltool
