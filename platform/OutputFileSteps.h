#pragma once
// The system calls through which OutputFile and the private files (the registry, the
// protection key) make, write, sync, close and name their new files. Tests replace them
// to make one step fail the way a disk does (an I/O error at the sync, no space at the
// last write), to write on a file system that cannot make a file without a name, or to
// stop a child program at one step, on any machine; programs never change them.

#include <cstddef>
#include <sys/types.h>

namespace att::platform {

struct OutputFileSteps {
    // Opens a new file without a name in `folder` for writing, with the rights `mode` less
    // the process's mask (O_TMPFILE); -1 and errno where the file system cannot, and the
    // writer then makes a file with a hidden name instead.
    int (*openNameless)(const char* folder, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    // Gives the file without a name that `fd` refers to the name `to`; never replaces:
    // fails with EEXIST when anything, a link to nowhere included, is there.
    int (*link)(int fd, const char* to);
    // Renames `from` over `to`; with replace=false fails with EEXIST when `to` exists.
    int (*rename)(const char* from, const char* to, bool replace);
};

// The steps that use the system calls.
OutputFileSteps systemOutputFileSteps();

// The steps in use.
OutputFileSteps outputFileSteps();

// For tests only: sets the steps of every writer of this process; the previous ones.
OutputFileSteps setOutputFileSteps(const OutputFileSteps& steps);

}  // namespace att::platform
