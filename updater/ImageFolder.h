#pragma once
// The employee picture folder copied from ServerImage into the clock's folder.

#include "updater/UpdateErrors.h"

namespace att::updater {

// Usable: longer than six characters and ending in "images", in any letter case.
bool isUsableImageSource(const QString& serverImage);

enum class FolderCopy {
    Copied,
    SourceMissing,  // the source is no folder
    CannotReplace,  // a file or folder in the target cannot be written or replaced
};
// Copies the regular files and folders under `source` into `target`, replacing files
// that exist there; links are neither followed nor copied, and a link in the target's
// place is not written through.
FolderCopy copyFolder(const QString& source, const QString& target);

// The picture step. False when the run ends here (its message was shown).
bool CopyImageFolder(const QString& serverImage, const QString& clockFolder, const QString& dbConfig,
                     RunFlags& flags, const UpdaterTexts& texts, UpdaterHost& host);

}  // namespace att::updater
