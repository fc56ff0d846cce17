#include "platform/QtFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

namespace att::platform {

namespace {

// Icons and type names from the names of the files alone. Qt's own provider asks the
// MIME database for the type of every file listed, which opens the file and reads its
// first bytes; closing that descriptor releases every POSIX lock the process holds on
// the file, so listing the folder of an open SQLite database let another program delete
// its write-ahead log under us. Nothing here opens a listed file.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(Folder);
        const QIcon file = QFileIconProvider::icon(File);
        const QString themed = typeByName(info).iconName();
        return themed.isEmpty() ? file : QIcon::fromTheme(themed, file);
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);  // drives, folders, links: from the status alone
        const QMimeType mime = typeByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType typeByName(const QFileInfo& info) const
    {
        return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimes_;
};

// Qt's own dialog, never the desktop's (a native chooser sniffs file contents too), with
// files described by name.
void describeByNameOnly(QFileDialog& dialog)
{
    static auto* icons = new NameOnlyIconProvider;  // kept for the program's life, as dialogs are
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    if (dialog.iconProvider() != icons)
        dialog.setIconProvider(icons);
}

// Choosers that Qt's own windows open (the print dialog's output file) get the same
// provider before they are shown, that is before they list a folder.
class FileDialogGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                describeByNameOnly(*dialog);
        return false;
    }
};

}  // namespace

QtFileChooser::QtFileChooser()
{
    static bool guarded = false;
    if (guarded || !qApp)
        return;
    guarded = true;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    qApp->installEventFilter(new FileDialogGuard(qApp));
}

QString QtFileChooser::choose(const FileChooserRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder, request.filter);
    dialog.setObjectName(QStringLiteral("fileChooser"));
    describeByNameOnly(dialog);
    switch (request.kind) {
    case ChooserKind::OpenFile:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case ChooserKind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(QDir(request.folder).filePath(request.fileName));
        break;
    case ChooserKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

}  // namespace att::platform
