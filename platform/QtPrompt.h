#pragma once
// The prompt of the programs' windows: a modal QMessageBox over the active window.

#include "platform/Prompt.h"

namespace att::platform {

class QtPrompt : public Prompt {
public:
    Button ask(const PromptRequest& request) override;
};

}  // namespace att::platform
