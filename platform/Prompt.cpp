/*
 * Sends every prompt through one atomically swapped pointer. Until a prompt is installed, a local
 * fallback answers with the request's effective default and logs the question as a warning.
 * message and question build requests and go through ask.
 */
#include "platform/Prompt.h"

#include <QDebug>

#include <atomic>

namespace att::platform {

namespace {

class FallbackPrompt : public Prompt {
public:
    Button ask(const PromptRequest& request) override
    {
        const Button answer = effectiveDefault(request);
        qWarning().noquote() << "unanswered prompt" << request.title << ":" << request.text
                             << "-> button" << unsigned(answer);
        return answer;
    }
};

FallbackPrompt fallback;
std::atomic<Prompt*> installed{nullptr};

}  // namespace

Button effectiveDefault(const PromptRequest& request)
{
    // A default that is not among the shown buttons is ignored. With buttons Yes|No and default
    // Ok, the loop below picks Yes, the first shown button in its order.
    if (request.defaultButton != Button::NoButton && request.buttons.testFlag(request.defaultButton))
        return request.defaultButton;
    for (Button b : {Button::Ok, Button::Abort, Button::Retry, Button::Ignore, Button::Yes,
                     Button::No, Button::Cancel})
        if (request.buttons.testFlag(b))
            return b;
    return Button::NoButton;
}

Prompt& currentPrompt()
{
    // The pointer is loaded once, so a concurrent setCurrentPrompt cannot split this call between
    // two prompts.
    Prompt* p = installed.load();
    return p ? *p : fallback;
}

Prompt* setCurrentPrompt(Prompt* prompt) { return installed.exchange(prompt); }

Button ask(const PromptRequest& request) { return currentPrompt().ask(request); }

void message(const QString& title, const QString& text, Icon icon)
{
    ask(PromptRequest{title, text, icon, Button::Ok, Button::Ok});
}

bool question(const QString& title, const QString& text, Button defaultButton)
{
    return ask(PromptRequest{title, text, Icon::Question, Button::Yes | Button::No, defaultButton})
           == Button::Yes;
}

}  // namespace att::platform
