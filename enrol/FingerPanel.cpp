/*
 * Builds the finger panel and keeps the grid rows, the dots over the hand picture and the hand
 * itself in step. The row methods change rows and dots together with the grid's signals blocked,
 * then recompute the delete button, which is enabled only while some row is ticked. eventFilter
 * receives the mouse events of the hand and of every dot, moves dots between hover and not
 * enrolled, and emits fingerClicked for a left click on a dot that is not enrolled.
 */
#include "enrol/FingerPanel.h"

#include "enrol/FingerSession.h"
#include "enrol/Pictures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace att::enrol {

// One finger dot: its state is the picture it shows.
class FingerDot : public QLabel {
public:
    FingerDot(int index, QWidget* parent) : QLabel(parent), index_(index)
    {
        setObjectName(QStringLiteral("Picture3_%1").arg(index));
        setMouseTracking(true);
        setDot(Dot::NotEnrolled);
        resize(14, 14);
    }
    void setDot(Dot d)
    {
        dot_ = d;
        setPixmap(dotPicture(d));
        setToolTip(d == Dot::Hover ? QStringLiteral("Click !") : QString());
    }
    Dot dot() const { return dot_; }
    int index() const { return index_; }

private:
    int index_;
    Dot dot_ = Dot::NotEnrolled;
};

FingerPanel::FingerPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FingerPanel"));
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("lvFinger"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("สถานะ"), QStringLiteral("ประเภทลายนิ้วมือ")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 50);
    grid_->setColumnWidth(1, 146);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setMinimumWidth(200);

    hand_ = new QLabel(this);
    hand_->setObjectName(QStringLiteral("imgHand"));
    hand_->setMouseTracking(true);
    hand_->installEventFilter(this);
    showHand(false);
    // The hand's size is taken from its pixmap, so showHand must come first; the label then stays
    // the size of the picture.
    hand_->setFixedSize(hand_->pixmap().size());
    for (int i = 0; i < kFingerCount; ++i) {
        auto* dot = new FingerDot(i, hand_);
        // Subtracting (7, 7), half the dot's 14-pixel size, centres the dot on the tip; the dots
        // are children of the hand label, so the point is in its coordinates.
        dot->move(fingerTip(i) - QPoint(7, 7));
        dot->installEventFilter(this);
        dots_[size_t(i)] = dot;
    }

    btndelfinger_ = new QPushButton(QStringLiteral("ลบลายนิ้วมือ"), this);
    btndelfinger_->setObjectName(QStringLiteral("btndelfinger"));
    btndelfinger_->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(hand_);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(grid_, 1);
    right->addWidget(btndelfinger_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left);
    row->addLayout(right, 1);

    // A tick toggled by the user changes the item and so the button; the panel's own row changes
    // block this signal and update the button themselves.
    connect(grid_, &QTableWidget::itemChanged, this, [this] { updateDeleteButton(); });
}

void FingerPanel::showHand(bool enrolled) { hand_->setPixmap(handPicture(enrolled)); }

bool FingerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hand_) {
        // Moves over the hand reach it outside the dots, so a dot left in hover goes back to not
        // enrolled; returning false lets the label handle the move too.
        if (event->type() == QEvent::MouseMove)
            for (FingerDot* d : dots_)
                if (d->dot() == Dot::Hover)
                    d->setDot(Dot::NotEnrolled);
        return false;
    }
    auto* dot = dynamic_cast<FingerDot*>(watched);
    if (!dot)
        return false;
    // Entering an enrolled dot shows the enrolled hand; any other dot turns hover and shows the
    // plain hand. The event is consumed either way.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (dot->dot() == Dot::Enrolled) {
            showHand(true);
        } else {
            dot->setDot(Dot::Hover);
            showHand(false);
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Clicks on enrolled dots are swallowed without a signal, so a finger cannot be enrolled
        // again from the hand.
        if (dot->dot() != Dot::Enrolled)
            emit fingerClicked(dot->index());
        return true;
    }
    return false;
}

void FingerPanel::addFinger(int index, bool enrolledHand)
{
    // Blocking itemChanged keeps the new unchecked item from running updateDeleteButton midway; it
    // is called once at the end.
    const QSignalBlocker block(grid_);
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    tick->setCheckState(Qt::Unchecked);
    grid_->setItem(row, 0, tick);
    grid_->setItem(row, 1, new QTableWidgetItem(fingerName(index)));
    dots_[size_t(index)]->setDot(Dot::Enrolled);
    // Stored fingers come through LoadEmployeeFinger with false, so loading an employee leaves the
    // plain hand.
    if (enrolledHand)
        showHand(true);
    updateDeleteButton();
}

void FingerPanel::LoadEmployeeFinger(const QString& name)
{
    const int i = fingerIndex(name);
    if (i >= 0)
        addFinger(i, false);
}

void FingerPanel::ClearFingerPanel()
{
    const QSignalBlocker block(grid_);
    grid_->setRowCount(0);
    showHand(false);
    for (FingerDot* d : dots_)
        d->setDot(Dot::NotEnrolled);
    updateDeleteButton();
}

void FingerPanel::removeFinger(const QString& name)
{
    const QSignalBlocker block(grid_);
    for (int row = 0; row < grid_->rowCount(); ++row) {
        if (grid_->item(row, 1)->text() == name) {
            grid_->removeRow(row);
            // Only the first row with that name is removed.
            break;
        }
    }
    const int i = fingerIndex(name);
    // The dot is reset for a known name even when no row matched.
    if (i >= 0)
        dots_[size_t(i)]->setDot(Dot::NotEnrolled);
    showHand(false);
    updateDeleteButton();
}

// index must be 0..9: the array is indexed unchecked.
bool FingerPanel::enrolled(int index) const { return dots_[size_t(index)]->dot() == Dot::Enrolled; }

QStringList FingerPanel::gridNames() const
{
    QStringList names;
    for (int row = 0; row < grid_->rowCount(); ++row)
        names << grid_->item(row, 1)->text();
    return names;
}

QStringList FingerPanel::checkedNames() const
{
    QStringList names;
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (grid_->item(row, 0)->checkState() == Qt::Checked)
            names << grid_->item(row, 1)->text();
    return names;
}

int FingerPanel::rowCount() const { return grid_->rowCount(); }

void FingerPanel::updateDeleteButton() { btndelfinger_->setEnabled(!checkedNames().isEmpty()); }

}  // namespace att::enrol
