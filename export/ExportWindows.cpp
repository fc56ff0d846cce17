/*
 * Keeps at most one export window, one ID picker and one layout editor open as child windows of
 * the shell. Each is held by a QPointer, so it reads as null once Qt deletes it. ensure() creates
 * the export window on first use and wires its requests to open the pickers and the editor;
 * destroying that window closes the other two. The pickers and the editor report back through
 * callbacks that first check the export window still exists.
 */
#include "export/ExportWindows.h"

#include "terminaltool/MDIForm1.h"
#include "terminaltool/ToolWindows.h"
#include "platform/FileChooser.h"

#include <QFileInfo>

namespace att::exports {

using terminaltool::ExportMode;

ExportWindows::ExportWindows(terminaltool::MDIForm1& shell) : shell_(shell) {}

ExportWindows::~ExportWindows() = default;

frmExport* ExportWindows::ensure(ExportMode mode)
{
    // The mode is used only when the window is made; later calls pass their mode to setMode
    // instead.
    if (!window_) {
        window_ = new frmExport(shell_, mode);
        QObject::connect(window_, &frmExport::employeePickerRequested, window_, [this] { openEmployeePicker(); });
        QObject::connect(window_, &frmExport::terminalPickerRequested, window_, [this] { openTerminalPicker(); });
        QObject::connect(window_, &frmExport::editorRequested, window_, [this](bool newLayout) { openEditor(newLayout); });
        // Closing the export window also closes its picker and editor, whose results only go to
        // that window.
        QObject::connect(window_, &QObject::destroyed, [this] {
            if (picker_)
                terminaltool::closeChild(picker_);
            closeEditor();
        });
        // Runs once for each window made, before that window is first shown.
        if (onCreate_)
            onCreate_(*window_);
    }
    return window_;
}

void ExportWindows::showExport(ExportMode mode)
{
    frmExport* w = ensure(mode);
    shell_.showCentred(w);
    // The mode is set after showing, and it is set on a window that already existed as well.
    w->setMode(mode);
}

void ExportWindows::showExportAsIs()
{
    // An existing window keeps its mode; only a newly made window starts in TerminalText.
    frmExport* w = ensure(ExportMode::TerminalText);
    shell_.showCentred(w);
    w->setMode(w->mode());
}

void ExportWindows::closeEditor()
{
    if (editor_)
        terminaltool::closeChild(editor_);
}

void ExportWindows::openEditor(bool newLayout)
{
    if (!window_)
        return;
    // There is at most one editor: an open one is closed first, even when the file dialog below is
    // then cancelled.
    closeEditor();
    const QString folder = shell_.folder().formatFolder();
    if (newLayout) {
        editor_ = new frmEditExport(folder, LayoutEditor(), true, QString());
    } else {
        QString file;
        // A layout chosen in the export window is opened by its name; otherwise the user picks an
        // ini file, and its base name becomes the editor's name.
        QString name = window_->chosenLayoutName();
        if (!name.isEmpty()) {
            file = layoutFile(folder, name);
        } else {
            file = platform::chooseOpenFile(QStringLiteral("แก้ไขรูปแบบ"), folder, QStringLiteral("ini Files (*.ini)"));
            if (file.isEmpty())
                return;
            name = QFileInfo(file).completeBaseName();
        }
        ExportLayout layout;
        int dateIndex = 0, timeIndex = 0;
        readLayoutForEditor(layout, file, dateIndex, timeIndex);
        editor_ = new frmEditExport(folder, LayoutEditor(layout, dateIndex, timeIndex), false, name);
    }
    // The editor may outlive the export window, so the save callback holds a QPointer and does
    // nothing once that window is gone.
    QPointer<frmExport> target = window_;
    editor_->setOnSaved([target](const QString& saved) {
        if (target)
            target->layoutSaved(saved);
    });
    shell_.showCentred(editor_);
}

void ExportWindows::closeExport()
{
    closeEditor();
    if (picker_)
        terminaltool::closeChild(picker_);
    if (window_)
        terminaltool::closeChild(window_);
}

void ExportWindows::openEmployeePicker()
{
    showPicker(new frmEmployee, true);
}

void ExportWindows::openTerminalPicker()
{
    showPicker(new frmQMID, false);
}

void ExportWindows::showPicker(IdPicker* picker, bool employees)
{
    if (picker_)
        terminaltool::closeChild(picker_);
    picker_ = picker;
    const ExportMode mode = window_ ? window_->mode() : ExportMode::TerminalText;
    // Server users are listed only for the employee picker in the two server modes; the terminal
    // picker always lists downloaded terminals. When the needed connection is missing, no rows are
    // set.
    const bool server = employees && (mode == ExportMode::ServerText || mode == ExportMode::ServerHv);
    try {
        if (server) {
            if (db::Connection* zof = shell_.connections().cnZOF())
                picker->setRows(serverUsers(*zof));
        } else if (db::Connection* work = shell_.connections().cnLocal()) {
            picker->setRows(employees ? downloadedEmployees(*work) : downloadedTerminals(*work));
        }
    } catch (const db::DbError&) {
        picker->setRows({});  // the picker stays usable with an empty list
    }
    QPointer<frmExport> target = window_;
    // The picker is the connection's context, so the link ends with the picker; the chosen IDs
    // reach the export window only while it exists.
    QObject::connect(picker, &IdPicker::chosen, picker, [target, employees](const QStringList& ids) {
        if (!target)
            return;
        if (employees)
            target->setPickedEmployees(ids);
        else
            target->setPickedTerminals(ids);
    });
    shell_.showCentred(picker);
}

}  // namespace att::exports
