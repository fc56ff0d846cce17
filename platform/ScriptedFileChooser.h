#pragma once
// A file chooser for tests: records every request and answers from a queue; with the
// queue empty it cancels.

#include "platform/FileChooser.h"

#include <QList>
#include <QStringList>

namespace att::platform {

class ScriptedFileChooser : public FileChooser {
public:
    QString choose(const FileChooserRequest& request) override
    {
        requests_.append(request);
        return answers_.isEmpty() ? QString() : answers_.takeFirst();
    }

    // Queues the path for the next request; an empty path cancels it.
    void queueAnswer(const QString& path) { answers_.append(path); }
    qsizetype pendingAnswers() const { return answers_.size(); }
    const QList<FileChooserRequest>& requests() const { return requests_; }
    FileChooserRequest last() const { return requests_.isEmpty() ? FileChooserRequest{} : requests_.last(); }

private:
    QList<FileChooserRequest> requests_;
    QStringList answers_;
};

}  // namespace att::platform
