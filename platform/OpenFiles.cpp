/*
 * Answers whether a regular file is open in this process by comparing its device and inode with
 * those of each descriptor listed in /proc/self/fd.
 */
#include "platform/OpenFiles.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

namespace att::platform {

bool isOpenInThisProcess(const QString& path)
{
    struct stat target {};
    // An empty path, a failed stat or anything but a regular file answers false.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool found = false;
    char link[64];
    while (const dirent* e = ::readdir(fds)) {
        // Skips the directory's . and .. entries, whose names begin with a dot.
        if (e->d_name[0] == '.')
            continue;
        std::snprintf(link, sizeof link, "/proc/self/fd/%s", e->d_name);
        struct stat held {};
        // stat() on the link describes the file the descriptor refers to.
        if (::stat(link, &held) == 0 && held.st_dev == target.st_dev && held.st_ino == target.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

}  // namespace att::platform
