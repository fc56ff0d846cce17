#pragma once
// The connection tool's one window: where the attendance database lives (a data source,
// or a driver with database, server and port), a connection test, and the save.

#include "connconfig/ConnConfig.h"

#include <QDialog>


class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace att::connconfig {

class frmDbConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmDbConfig(QWidget* parent = nullptr);

    // The window's contents as the logic takes them.
    FormValues formValues() const;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void InitConfigForm();
    void fillLists();
    void onDataSourceChosen();
    void onDriverChosen();
    void onBrowse();
    void onTest();
    void onOK();
    void toggleAdvance();
    void applyHeight(int heightTwips);

    QGroupBox* frame_ = nullptr;
    QLineEdit* txtUID = nullptr;
    QLineEdit* txtPWD = nullptr;
    QComboBox* cboDSNList = nullptr;
    QComboBox* cboDrivers = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QPushButton* btn_dir = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtPort = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdAdvance = nullptr;

    QString rememberedDriver_;
    bool centred_ = false;
};

}  // namespace att::connconfig
