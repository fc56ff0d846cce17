#pragma once
// The ODBC window: creates and deletes the user's own data sources for the drivers the
// suite works with.

#include "dbconfig/ConfigTexts.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace att::dbconfig {

class frmODBC : public QDialog {
    Q_OBJECT
public:
    // `drivers`: the drivers offered, in order.
    frmODBC(const ConfigTexts& texts, const QStringList& drivers, QWidget* parent = nullptr);

    // The data source created, once Create DSN succeeded (the window then closes).
    QString createdName() const { return created_; }

private:
    void fillNames();
    void onDriverChosen();
    void onBrowse();
    void onAdd();
    void onDelete();

    QComboBox* cboDriver = nullptr;
    QComboBox* cboDSNName = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdAddDSN = nullptr;
    QPushButton* cmdDeleteDSN = nullptr;
    QString created_;
};

}  // namespace att::dbconfig
