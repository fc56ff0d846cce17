#pragma once
// What the shell and the server connection window ask of the export windows. The export
// part of the tool implements it; without one, the side-bar items that export are off.

namespace att::terminaltool {

enum class ExportMode {
    TerminalText,  // downloaded logs to a text file
    TerminalHv,    // downloaded logs into the attendance database
    ServerText,    // the server's logs to a text file
    ServerHv,      // the server's logs into the attendance database
};

class ExportHost {
public:
    virtual ~ExportHost() = default;
    // Shows the export window in `mode`, centred in the shell; an open one takes the mode.
    virtual void showExport(ExportMode mode) = 0;
    // Shows the export window in the mode it has (the first mode when it is new).
    virtual void showExportAsIs() = 0;
    // Closes the export window (and what belongs to it) when it is open.
    virtual void closeExport() = 0;
    // Closes the export layout editor when it is open.
    virtual void closeEditor() = 0;
};

}  // namespace att::terminaltool
