/*
 * Sends every file chooser request through one atomic pointer to the installed chooser, or to a
 * fallback that logs a warning and cancels. Each of the three free functions fills a
 * FileChooserRequest for its kind, leaving confirmOverwrite at its default of true, and passes it
 * through ask.
 */
#include "platform/FileChooser.h"

#include <QDebug>

#include <atomic>

namespace att::platform {

namespace {

class FallbackChooser : public FileChooser {
public:
    QString choose(const FileChooserRequest& request) override
    {
        qWarning().noquote() << "unanswered file chooser" << request.title << "-> cancelled";
        // An empty string is the cancelled answer, so callers treat the fallback as a user who
        // cancelled.
        return {};
    }
};

FallbackChooser fallback;
std::atomic<FileChooser*> installed{nullptr};

QString ask(FileChooserRequest request) { return currentFileChooser().choose(request); }

}  // namespace

FileChooser& currentFileChooser()
{
    FileChooser* c = installed.load();
    return c ? *c : fallback;
}

FileChooser* setCurrentFileChooser(FileChooser* chooser) { return installed.exchange(chooser); }

QString chooseOpenFile(const QString& title, const QString& folder, const QString& filter)
{
    FileChooserRequest r;
    r.kind = ChooserKind::OpenFile;
    r.title = title;
    r.folder = folder;
    r.filter = filter;
    // Unset fields stay empty, so an open chooser never offers a file name.
    return ask(r);
}

QString chooseSaveFile(const QString& title, const QString& folder, const QString& fileName, const QString& filter)
{
    FileChooserRequest r;
    r.kind = ChooserKind::SaveFile;
    r.title = title;
    r.folder = folder;
    r.fileName = fileName;
    r.filter = filter;
    return ask(r);
}

QString chooseFolder(const QString& title, const QString& folder)
{
    FileChooserRequest r;
    r.kind = ChooserKind::Folder;
    r.title = title;
    r.folder = folder;
    return ask(r);
}

}  // namespace att::platform
