#pragma once
// A new file written in the folder of the place it is to take, which nobody sees before
// it is complete. Where the file system allows, it has no name at all until it is put in
// place: it is opened with O_TMPFILE and linked at the end, so a program that dies while
// writing (even by kill -9) leaves nothing. Elsewhere it has a short hidden name (".att"
// and eight letters or digits, which fits wherever the target's own name fits).
//
// A hidden name exists only while such a fallback file is written, or for the moment
// between the link and the rename that replaces an existing file. While one exists, a
// program stopped by SIGTERM, SIGINT or SIGHUP removes it and then ends by the signal's
// default action. The handler is installed for a signal only while its disposition is
// the default: a program's own handler, or an ignored signal, stays as the program set it.
//
// Used inside platform/ only (OutputFile, the private files); every system call that
// makes, writes or names the file goes through OutputFileSteps.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace att::platform {

class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();  // a file that was not put in place is removed
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file in `folder` with the rights `mode` less the process's mask; the
    // descriptor to write it through, which the caller closes through the steps before
    // place(), or -1 with errno.
    int create(const QString& folder, mode_t mode);
    // Gives the written and closed file the name `target`: replacing the file there when
    // `replace`, else failing with EEXIST when anything (a link to nowhere included) is
    // there. 0, or -1 with errno, and the file is then gone.
    int place(const QString& target, bool replace);
    // Removes the file; nothing when there is none.
    void drop();

private:
    QByteArray folder_;
    QByteArray name_;  // the hidden name while the file has one
    int kept_ = -1;    // a descriptor of the file without a name, kept to link it
    int entry_ = -1;   // the hidden name's entry among those removed on a signal
};

}  // namespace att::platform
