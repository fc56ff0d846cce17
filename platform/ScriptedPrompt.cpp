/*
 * Records each request, then answers from the queue, else the fixed empty-queue answer, else
 * effectiveDefault.
 */
#include "platform/ScriptedPrompt.h"

namespace att::platform {

Button ScriptedPrompt::ask(const PromptRequest& request)
{
    requests_.append(request);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    return emptyAnswer_ ? *emptyAnswer_ : effectiveDefault(request);
}

// The fixed empty-queue answer stays set.
void ScriptedPrompt::clear()
{
    requests_.clear();
    answers_.clear();
}

}  // namespace att::platform
