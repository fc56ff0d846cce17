#pragma once
// The finger panel of the employee window: the finger grid (a tick and the finger name
// per enrolled finger), ten finger dots Picture3(0..9) over the hand picture, and the
// finger delete button. It shows state only; the employee window decides what a click
// does.

#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QTableWidget;

namespace att::enrol {

class FingerDot;

class FingerPanel : public QWidget {
    Q_OBJECT
public:
    explicit FingerPanel(QWidget* parent = nullptr);

    // A finger row (tick empty) and the enrolled dot; the hand shows the enrolled hand
    // when `enrolledHand`.
    void addFinger(int index, bool enrolledHand = true);
    // A stored finger of the employee being shown (by its Thai name).
    void LoadEmployeeFinger(const QString& name);
    void ClearFingerPanel();
    // Removes the row of `name`; its dot shows not enrolled again, the hand the plain hand.
    void removeFinger(const QString& name);

    bool enrolled(int index) const;
    QStringList gridNames() const;     // in grid order
    QStringList checkedNames() const;  // the ticked rows, in grid order
    int rowCount() const;

    QPushButton* deleteButton() const { return btndelfinger_; }
    QTableWidget* grid() const { return grid_; }

signals:
    // A dot that is not enrolled was clicked.
    void fingerClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDeleteButton();
    void showHand(bool enrolled);

    QTableWidget* grid_;
    QLabel* hand_;
    std::array<FingerDot*, 10> dots_{};
    QPushButton* btndelfinger_;
};

}  // namespace att::enrol
