#pragma once
// A percentage bar in a small tool window, "   กำลังประมวลผล . . .": the filled part
// (picProgressSlide) over the bar (picProgress), the percentage centred on both so that
// the part of it over the filled part shows in reversed colours. When it first shows it
// resets the bar and starts the run that the period values choose.

#include <QFrame>
#include <QWidget>

namespace att::db {
class Connection;
}

namespace att::engine {

// One box of the bar: a background, and the percentage text at a position given by the bar.
class ProgressBox : public QFrame {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent = nullptr);
    void setText(const QString& text, const QPoint& at);
    QString text() const { return text_; }
    QPoint textPosition() const { return at_; }
    // Clears the text and sets the colours.
    void clear(const QColor& background, const QColor& foreground);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QPoint at_;
};

class objPorgressBar : public QWidget {
    Q_OBJECT
public:
    // `conn`: the database of the run it starts when it first shows; none: no run.
    explicit objPorgressBar(db::Connection* conn = nullptr, QWidget* parent = nullptr);

    // Resets the bar and hides it.
    void StartAndStopProgress();
    // Shows the bar filled to `fraction` (0 to 1) with the percentage.
    void UpdateProgress(float fraction);

    ProgressBox* picProgress() const { return picProgress_; }
    ProgressBox* picProgressSlide() const { return picProgressSlide_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection* conn_;
    ProgressBox* picProgress_;
    ProgressBox* picProgressSlide_;
    bool loaded_ = false;
};

}  // namespace att::engine
