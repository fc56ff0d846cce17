#pragma once
// The export windows of the terminal tool's shell: the export window in its four modes
// and its two pickers, as child windows of the shell.

#include "export/frmEditExport.h"
#include "export/frmEmployee.h"
#include "export/frmExport.h"
#include "terminaltool/ExportHost.h"

#include <QPointer>

#include <functional>

namespace att::terminaltool {
class MDIForm1;
}

namespace att::exports {

class ExportWindows : public terminaltool::ExportHost {
public:
    explicit ExportWindows(terminaltool::MDIForm1& shell);
    ~ExportWindows() override;

    void showExport(terminaltool::ExportMode mode) override;
    void showExportAsIs() override;
    void closeExport() override;
    void closeEditor() override;

    frmExport* window() const { return window_; }
    IdPicker* picker() const { return picker_; }
    frmEditExport* editor() const { return editor_; }
    // Called with each export window made (tests point its server pull at a fake server).
    void setOnCreate(std::function<void(frmExport&)> hook) { onCreate_ = std::move(hook); }

private:
    frmExport* ensure(terminaltool::ExportMode mode);
    void openEmployeePicker();
    void openTerminalPicker();
    void showPicker(IdPicker* picker, bool employees);
    void openEditor(bool newLayout);

    terminaltool::MDIForm1& shell_;
    QPointer<frmExport> window_;
    QPointer<IdPicker> picker_;
    QPointer<frmEditExport> editor_;
    std::function<void(frmExport&)> onCreate_;
};

}  // namespace att::exports
