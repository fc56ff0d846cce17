#pragma once
// Message boxes and questions through one seam. Windows call the free functions below;
// the program installs the Qt implementation (QtPrompt) at start, tests a ScriptedPrompt.

#include "platform/InstallScope.h"

#include <QFlags>
#include <QString>

namespace att::platform {

enum class Icon { None, Information, Warning, Critical, Question };

enum class Button : unsigned {
    NoButton = 0,
    Ok = 0x01,
    Cancel = 0x02,
    Yes = 0x04,
    No = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

struct PromptRequest {
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Button::Ok;
    Button defaultButton = Button::NoButton;  // NoButton: the first button (see below)
};

// The button that Enter presses: `defaultButton` when it is one of the buttons, else the
// first of Ok, Abort, Retry, Ignore, Yes, No, Cancel that the request shows.
Button effectiveDefault(const PromptRequest& request);

class Prompt {
public:
    virtual ~Prompt() = default;
    // Shows the request and returns the button chosen.
    virtual Button ask(const PromptRequest& request) = 0;
};

// The program-wide prompt. Until one is installed, requests are answered with their
// default button and written to the warning log.
Prompt& currentPrompt();
// Installs `prompt` (nullptr: back to the fallback) and returns the one it replaces
// (nullptr for the fallback).
// The caller keeps ownership and must keep it alive while installed.
Prompt* setCurrentPrompt(Prompt* prompt);

// Installs a prompt for the lifetime of this object: `PromptScope scope(myTestPrompt);`
using PromptScope = InstallScope<Prompt, &setCurrentPrompt>;

// Asks the current prompt.
Button ask(const PromptRequest& request);
// A message with an OK button.
void message(const QString& title, const QString& text, Icon icon = Icon::Information);
// A Yes/No question; true when the answer is Yes.
bool question(const QString& title, const QString& text, Button defaultButton = Button::Yes);

}  // namespace att::platform
