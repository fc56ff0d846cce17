#pragma once
// The file chooser of the programs' windows: a modal QFileDialog over the active window.
// Its listings never read the contents of the files shown (see QtFileChooser.cpp); the
// first one made also gives every other QFileDialog of the program, those that Qt's own
// windows open included, the same listing.

#include "platform/FileChooser.h"

namespace att::platform {

class QtFileChooser : public FileChooser {
public:
    QtFileChooser();
    QString choose(const FileChooserRequest& request) override;
};

}  // namespace att::platform
