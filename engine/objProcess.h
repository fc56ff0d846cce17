#pragma once
// The please-wait window of long work on the window thread: caption "กรุณารอสักครู่",
// one line "ระบบกำลังทำการประมวลผล...", kept above the other windows, not modal, no
// progress shown. Its users show it when the work starts and close it when it ends.

#include <QWidget>

class QLabel;

namespace att::engine {

class objProcess : public QWidget {
    Q_OBJECT
public:
    explicit objProcess(QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};

// Shows an objProcess for the lifetime of this object (it closes even when the work
// throws), letting it paint before the work begins.
class ProcessWindowScope {
public:
    explicit ProcessWindowScope(QWidget* owner = nullptr);
    ~ProcessWindowScope();
    ProcessWindowScope(const ProcessWindowScope&) = delete;
    ProcessWindowScope& operator=(const ProcessWindowScope&) = delete;
    objProcess* window() const { return window_; }

private:
    objProcess* window_;
};

}  // namespace att::engine
