#pragma once
// The dialog objBetween_Time, "กำหนดช่วงเวลาการประมวลผล": the four time windows of the
// processing runs in boxes of the form "##:##". It loads BetweenTime when it opens and
// saves both rows together; a box that does not hold a time "hh:mm" is refused. A save
// over a row that another window changed since this one opened is refused, and the boxes
// keep what was typed.

#include "records/BetweenTime.h"
#include "shared/db/Database.h"

#include <QDialog>

class QLineEdit;

namespace att::records {

class objBetween_Time : public QDialog {
    Q_OBJECT
public:
    objBetween_Time(db::Connection& conn, QWidget* parent = nullptr);

    // "บันทึก": checks the boxes, saves them over what the dialog read, confirms and closes.
    void Command1_Click();
    // "จบการทำงาน": closes without saving.
    void Command2_Click();

private:
    void load();

    db::Connection& conn_;
    StoredTimeWindows loaded_;  // the rows as read when the dialog opened
    QLineEdit* boxes_[4];  // MskTime1..MskTime4
};

// Shows the dialog modally over `parent`.
void showTimeWindows(db::Connection& conn, QWidget* parent);

}  // namespace att::records
