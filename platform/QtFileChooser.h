#pragma once
// The file chooser of the programs' windows: a modal QFileDialog over the active window.

#include "platform/FileChooser.h"

namespace att::platform {

class QtFileChooser : public FileChooser {
public:
    QString choose(const FileChooserRequest& request) override;
};

}  // namespace att::platform
