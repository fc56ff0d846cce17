#pragma once
// A prompt for tests: records every request and answers from a queue. When the queue is
// empty it answers the request's default button, or the fixed answer set with
// setEmptyQueueAnswer.

#include "platform/Prompt.h"

#include <QList>

#include <optional>

namespace att::platform {

class ScriptedPrompt : public Prompt {
public:
    Button ask(const PromptRequest& request) override;

    // Queues the answer for the next request.
    void queueAnswer(Button answer) { answers_.append(answer); }
    // The answer when the queue is empty; nullopt: the request's default button.
    void setEmptyQueueAnswer(std::optional<Button> answer) { emptyAnswer_ = answer; }
    // Answers queued but not yet given.
    qsizetype pendingAnswers() const { return answers_.size(); }

    // Every request so far, oldest first.
    const QList<PromptRequest>& requests() const { return requests_; }
    // The latest request; an empty one when there was none.
    PromptRequest last() const { return requests_.isEmpty() ? PromptRequest{} : requests_.last(); }
    // Forgets the recorded requests and the queued answers.
    void clear();

private:
    QList<PromptRequest> requests_;
    QList<Button> answers_;
    std::optional<Button> emptyAnswer_;
};

}  // namespace att::platform
