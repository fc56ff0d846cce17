#pragma once
// Shown when the finger delete is pressed with no finger ticked: how to tick the fingers
// to delete.

#include <QDialog>

namespace att::enrol {

class frmchk : public QDialog {
    Q_OBJECT
public:
    explicit frmchk(QWidget* parent = nullptr);
};

}  // namespace att::enrol
