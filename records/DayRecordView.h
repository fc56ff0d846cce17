#pragma once
// The day-record tab of the records window (panel picRecordTimeEmp): the bar with the
// save, edit, delete and summary commands and the overtime boxes, the edit panel, and
// the grid igEditRecordTime over a DayRecordModel. The window that holds it feeds the
// loads (date range, display options, the chosen employee) and shows the raw punches of
// each loaded day (signal dayLoaded of the model).

#include "records/DayRecordModel.h"
#include "shared/db/Database.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace att::records {

// Cell editors of the grid: drop-down lists for the day and work status, and time
// cells that take only digits and the separators ".;:,".
class DayRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DayRecordDelegate(DayRecordModel& model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DayRecordModel& model_;
};

class DayRecordView : public QWidget {
    Q_OBJECT
public:
    explicit DayRecordView(db::Connection& conn, QWidget* parent = nullptr);

    DayRecordModel* model() const { return model_; }
    QTableView* grid() const { return igEditRecordTime_; }

    // cmdRecordTime "แสดงข้อมูลเวลา".
    bool load(const DayLoadRequest& request);
    // Another node of the employee tree was chosen: the grid empties.
    void clear();
    // The right of the login: saving, editing, deleting and summarising need read-write.
    void setWritable(bool writable);
    // Before the grid's rows are replaced or the window closes: when the grid holds
    // changes that were not saved, asks whether to save them (and saves), discard them
    // or stay. True when the caller may go on.
    bool settleUnsaved();

signals:
    // imgPrint "พิมพ์รายงาน" (hidden): the report window.
    void printRequested();

private:
    void imgMoney_Click();
    void XPButton1_Click();
    void showPairs();
    void applyColumnWidths();

    DayRecordModel* model_ = nullptr;
    QTableView* igEditRecordTime_ = nullptr;
    QGroupBox* Image10_ = nullptr;
    std::array<QCheckBox*, DayRecordModel::kPairs> chkOT_{};
    QGroupBox* Frame5_ = nullptr;
    std::array<QLineEdit*, 12> Text1_{};
    QComboBox* Combo1_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QList<QWidget*> writeCommands_;
    bool writable_ = true;
};

}  // namespace att::records
