#pragma once
// The system calls through which OutputFile writes, syncs, closes and renames its
// temporary file. Tests replace them to make one step fail the way a disk does (an I/O
// error at the sync, no space at the last write) on any machine; programs never change
// them.

#include <cstddef>
#include <sys/types.h>

namespace att::platform {

struct OutputFileSteps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    // Renames `from` over `to`; with replace=false fails with EEXIST when `to` exists.
    int (*rename)(const char* from, const char* to, bool replace);
};

// The steps that use the system calls.
OutputFileSteps systemOutputFileSteps();

// For tests only: sets the steps of every OutputFile of this process; the previous ones.
OutputFileSteps setOutputFileSteps(const OutputFileSteps& steps);

}  // namespace att::platform
