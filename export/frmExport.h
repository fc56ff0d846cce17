#pragma once
// The export window: the layout in use (list, field rows, sample line), the filters of a
// run (employees, days, terminals), raw or processed punches, and the one run button of
// its mode.

#include "export/ExportLayout.h"
#include "export/WorkTable.h"
#include "export/ZofPull.h"
#include "terminaltool/ExportHost.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace att::terminaltool {
class MDIForm1;
}

namespace att::exports {

class frmExport : public QWidget {
    Q_OBJECT
public:
    frmExport(terminaltool::MDIForm1& shell, terminaltool::ExportMode mode, QWidget* parent = nullptr);
    ~frmExport() override;

    // Shows the mode's caption, its run button and whether the layout can be changed.
    void setMode(terminaltool::ExportMode mode);
    terminaltool::ExportMode mode() const { return mode_; }
    // True in the modes that write into the attendance database (as the window opened).
    bool FormatHV() const { return formatHV_; }
    const ExportLayout& layout() const { return layout_; }
    // The choices of a run as the controls hold them.
    ExportChoices choices() const;
    // Where the server pull finds the network library (tests: the fake server's port).
    void setZofPull(std::unique_ptr<ZofPull> pull) { pull_ = std::move(pull); }

    // What the pickers hand back: the chosen IDs, written to their box.
    void setPickedEmployees(const QStringList& ids);
    void setPickedTerminals(const QStringList& ids);

    // After the layout editor saved `name`: listed once, chosen and loaded.
    void layoutSaved(const QString& name);
    // The list entry equal to the layout list's text; empty when none is.
    QString chosenLayoutName() const;

    void cmbFileFormat_Click();
    void cmdExport_Click();
    void cmdExportHV_Click();
    void cmdZFOSQLExport_Click();
    void cmdZEDEDItoHV_Click();
    void cmdSearch_Click();
    void XPButton1_Click();
    void cmdCancel_Click();

signals:
    void employeePickerRequested();
    void terminalPickerRequested();
    // New (true) or Edit (false) was pressed.
    void editorRequested(bool newLayout);

private:
    void loadLayout(const QString& name);
    void showLayout();
    // The list position the window opens on: the `remembered` position (-1: none) when
    // that layout loads, else the first in the list that loads, else the remembered one
    // (or the first). `rememberedProblem` receives why the remembered layout was passed
    // over; empty when it was not.
    int openingLayout(const QStringList& names, int remembered, QString* rememberedProblem) const;
    // True when the layout can make export lines; else tells why not.
    bool layoutUsable();
    // True unless chosen days begin after they end; else tells so.
    bool daysInOrder();
    // The text runs and the attendance runs; `server`: the server's punches.
    void runText(bool server);
    void runAttendance(bool server);
    // Asks whether the controllers delete what they hand over, and pulls the server's logs.
    QStringList pullServer();
    void setRunning(bool running);
    void progress(int percent);
    void finishRun(const QString& text);
    // Runs `work` with the window busy; a failure ends the run and is told, after
    // `failurePrefix`.
    void runBusy(const QString& failurePrefix, const std::function<void()>& work);
    // How a run's failure is told after its prefix.
    QString failureText(const db::DbError& e) const;

    terminaltool::MDIForm1& shell_;
    terminaltool::ExportMode mode_;
    bool formatHV_ = false;
    ExportLayout layout_;
    QString layoutProblem_;  // why the chosen layout file was refused; empty when it loaded
    std::unique_ptr<ZofPull> pull_;
    bool running_ = false;

    QLabel* Label4 = nullptr;
    QComboBox* cmbFileFormat = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QTableWidget* MSHFlexGrid2 = nullptr;
    QLineEdit* txtSimpleExport = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* optDataType[2] = {};
    QRadioButton* OptSearch[2] = {};
    QLineEdit* txtEmployee = nullptr;
    QPushButton* cmdSearch = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QDateEdit* dtpExport[2] = {};
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QLineEdit* txtFID = nullptr;
    QPushButton* XPButton1 = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdZFOSQLExport = nullptr;
    QPushButton* cmdExportHV = nullptr;
    QPushButton* cmdZEDEDItoHV = nullptr;
    QPushButton* cmdCancel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace att::exports
