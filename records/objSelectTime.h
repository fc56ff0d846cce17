#pragma once
// The period dialog of a processing run: first and last day, the day count, the mode
// checks, and the Process button that leaves the period values in engine::gPeriod.

#include "records/ProcessChoice.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;

namespace att::records {

class objSelectTime : public QDialog {
    Q_OBJECT
public:
    explicit objSelectTime(QWidget* parent = nullptr);

private:
    void pickerChanged();
    void checkClicked(int group);
    void cmdProcess_Click();

    QDateEdit* dtpBegin_;
    QDateEdit* dtpEnd_;
    QLabel* dayCount_;
    QCheckBox* Check1_[2];
    QCheckBox* Check2_[2];
    QCheckBox* Check3_;
};

// The message of the Process button when no mode is ticked.
QString noModeMessage();
// The message of the Process button when the first day comes after the last.
QString reversedRangeMessage(const QDate& first, const QDate& last);

}  // namespace att::records
