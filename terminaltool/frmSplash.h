#pragma once
// The small progress window of the log conversion: "Loading " and the percent done. A key
// pressed while it has the focus closes it.

#include <QWidget>

class QLabel;

namespace att::terminaltool {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    void setProgress(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};

}  // namespace att::terminaltool
