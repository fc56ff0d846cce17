#pragma once
// The company header dialogs: the editor objCompany adds entries to the company list, the
// chooser objCompanyReport makes one of them the header every report prints, or deletes
// one. Both are modal and report every failure. The chooser's choice and delete are of
// the entry as it shows it (each row keeps the entry as it was read): one that another
// window deleted or changed since is refused and the list is shown again.

#include "reports/CompanyHeader.h"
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
    // Runs `action` on the entry of the current row as the grid shows it; true when it
    // was done. Otherwise tells why (no row chosen, `failed` and the database's error, or
    // the refusal, after which the list is shown again as stored).
    bool onCurrentEntry(const QString& noChoice, const QString& failed,
                        EntryOutcome (*action)(db::Connection&, const CompanyEntry&));

    db::Connection& conn_;
    ReportGrid* grid_;
    QTableView* iGrid1_;
    std::vector<CompanyEntry> entries_;  // what the grid's rows show, in their order
};

}  // namespace att::reports
