#pragma once
// The terminal tool's shell: a window of child windows with a side bar of six items that
// open the terminal connection window, the export window in its modes, the terminal
// enrolment window and the server connection window.

#include "terminaltool/ExportHost.h"
#include "terminaltool/ToolConnections.h"
#include "terminaltool/frmSplash.h"
#include "terminaltool/frmconnect.h"
#include "terminaltool/frmconnectsql.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QMdiArea;
class QToolBox;
class QToolButton;

namespace att::terminaltool {

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(ToolFolder folder, QWidget* parent = nullptr);
    ~MDIForm1() override;

    ToolConnections& connections() { return connections_; }
    const ToolFolder& folder() const { return connections_.folder(); }
    QMdiArea* area() const { return area_; }

    // The export windows; items 2, 3, 5 and 6 are off until one is set.
    void setExportHost(std::unique_ptr<ExportHost> host);
    ExportHost* exportHost() const { return exportHost_.get(); }
    // Makes the terminal enrolment window; item 4 is off until one is set.
    void setEnrolmentFactory(std::function<QWidget*(MDIForm1&)> factory);

    // The side bar's item click, identifiers 1-6; others do nothing.
    void itemClick(int id);

    // Shows `form` as a child window centred in the shell.
    void showCentred(QWidget* form);
    // The progress window of the log conversion, shown centred; closeSplash closes it.
    frmSplash* showSplash();
    void closeSplash();
    // Opens the terminal enrolment window (item 4).
    void showEnrolment();

    frmconnect* connectWindow() const { return connect_; }
    frmconnectsql* serverWindow() const { return server_; }

private:
    // Opens the work database; false (after telling the user) when it cannot.
    bool openWorkDatabase();
    // Opens the attendance database; false (after telling the user) when it cannot.
    bool openAttendanceDatabase();
    frmconnect* ensureConnectWindow();
    frmconnectsql* ensureServerWindow();
    void closeConnectWindow();
    void updateItems();

    ToolConnections connections_;
    QMdiArea* area_ = nullptr;
    QToolBox* sideBar_ = nullptr;
    QToolButton* items_[6] = {};
    std::unique_ptr<ExportHost> exportHost_;
    std::function<QWidget*(MDIForm1&)> enrolmentFactory_;
    QPointer<frmconnect> connect_;
    QPointer<frmconnectsql> server_;
    QPointer<frmSplash> splash_;
    QPointer<QWidget> enrolment_;
};

}  // namespace att::terminaltool
