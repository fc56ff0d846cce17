#pragma once
// File choosers through one seam, beside the prompt: windows call the free functions
// below; the program installs the Qt form (QtFileChooser) at start, tests a
// ScriptedFileChooser. An empty answer means the user cancelled.

#include "platform/InstallScope.h"

#include <QString>

namespace att::platform {

enum class ChooserKind { OpenFile, SaveFile, Folder };

struct FileChooserRequest {
    ChooserKind kind = ChooserKind::OpenFile;
    QString title;
    // The folder the chooser opens in.
    QString folder;
    // The name offered in a save chooser.
    QString fileName;
    // Name filters in the Qt form, "Text files (*.txt);;All files (*)"; empty: all files.
    QString filter;
    // Save chooser: ask before a chosen file that exists is replaced.
    bool confirmOverwrite = true;
    bool operator==(const FileChooserRequest&) const = default;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Shows the request; the absolute path chosen, or empty when cancelled.
    virtual QString choose(const FileChooserRequest& request) = 0;
};

// The program-wide chooser. Until one is installed, every request is cancelled and
// written to the warning log.
FileChooser& currentFileChooser();
// Installs `chooser` (nullptr: back to the fallback) and returns the one it replaces.
// The caller keeps ownership and must keep it alive while installed.
FileChooser* setCurrentFileChooser(FileChooser* chooser);
using FileChooserScope = InstallScope<FileChooser, &setCurrentFileChooser>;

// An existing file to open; empty when cancelled.
QString chooseOpenFile(const QString& title, const QString& folder, const QString& filter = {});
// A file to save to; empty when cancelled.
QString chooseSaveFile(const QString& title, const QString& folder, const QString& fileName,
                       const QString& filter = {});
// An existing folder; empty when cancelled.
QString chooseFolder(const QString& title, const QString& folder);

}  // namespace att::platform
