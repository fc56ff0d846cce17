#pragma once
// The company header dialogs: the editor objCompany adds entries to the company list, the
// chooser objCompanyReport makes one of them the header every report prints, or deletes
// one. Both are modal and report every failure.

#include "reports/ReportGrid.h"
#include "shared/db/Database.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace att::reports {

class objCompany : public QDialog {
    Q_OBJECT
public:
    explicit objCompany(db::Connection& conn, QWidget* parent = nullptr);

    // Command1 "บันทึก": saves the boxes as a new entry and empties them.
    void Command1_Click();

private:
    db::Connection& conn_;
    QLineEdit* txtCompany_Name_;
    QPlainTextEdit* txtCompany_Address_;
    QLineEdit* txtCompany_Tel_;
};

class objCompanyReport : public QDialog {
    Q_OBJECT
public:
    explicit objCompanyReport(db::Connection& conn, QWidget* parent = nullptr);

    // Reloads the grid from CompanyList.
    void addgird();
    // cmdChoose and a double-click: the current row becomes the report header.
    void SumitData();
    // cmdDel: deletes the current row's entry.
    void cmdDel_Click();

    ReportGrid* grid() const { return grid_; }
    QTableView* view() const { return iGrid1_; }
    // The current row (from 1); 0 when none is selected.
    int currentRow() const;

private:
    db::Connection& conn_;
    ReportGrid* grid_;
    QTableView* iGrid1_;
};

}  // namespace att::reports
