#pragma once
// The employee and terminal pickers: a list of IDs to choose from; OK hands the chosen IDs
// to the export window.

#include "export/PickerLists.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace att::exports {

class IdPicker : public QWidget {
    Q_OBJECT
public:
    IdPicker(const QString& name, const QString& caption, const QString& listName, QWidget* parent = nullptr);
    // Lists `rows`; an empty list when the query behind them failed.
    void setRows(std::vector<PickRow> rows);
    const std::vector<PickRow>& rows() const { return rows_; }

    void cmdOK_Click();
    void cmdCancel_Click();

signals:
    // The chosen IDs in list order (not sent when none is chosen).
    void chosen(const QStringList& ids);

private:
    std::vector<PickRow> rows_;
    QListWidget* list_ = nullptr;
};

// "เลือกพนักงาน": employee IDs.
class frmEmployee : public IdPicker {
    Q_OBJECT
public:
    explicit frmEmployee(QWidget* parent = nullptr);
};

// "เลือกเครื่องสแกน": terminal numbers.
class frmQMID : public IdPicker {
    Q_OBJECT
public:
    explicit frmQMID(QWidget* parent = nullptr);
};

}  // namespace att::exports
