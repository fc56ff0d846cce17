#pragma once
// The department and position window: a side bar of the departments with their
// positions, and the fields that add a position to a new or an existing department or
// delete one (Positions).

#include "records/UserScope.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace att::db {
class Connection;
}

namespace att::enrol {

class objEmpDep : public QDialog {
    Q_OBJECT
public:
    objEmpDep(db::Connection& conn, records::UserScope scope, QWidget* parent = nullptr);

    void SaveDepPos();
    void DelDepAndPos();
    // Refills the department list by the scope (first entry chosen) and its positions.
    void SetDep();
    void SetPos();

    // "จบการทำงาน": asks before the window closes.
    void reject() override;

private:
    void LoadDepSideBar();
    void refresh();
    void updateFields();

    db::Connection& conn_;
    records::UserScope scope_;
    QTreeWidget* sideBar_;
    QCheckBox* chkDep_;
    QLineEdit* depName_;
    QLineEdit* depRemark_;
    QRadioButton* optNewDep_;
    QRadioButton* optDep_;
    QComboBox* cmbDep_;
    QCheckBox* chkPos_;
    QLineEdit* posName_;
    QLineEdit* posRemark_;
    QRadioButton* optNewPos_;
    QRadioButton* optPos_;
    QComboBox* cmbPos_;
    QCheckBox* explorer_;
    QCheckBox* colours_;
};

}  // namespace att::enrol
