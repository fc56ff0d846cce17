/*
 * A fixed help dialog whose picture is drawn from a throwaway FingerPanel. The panel gets two
 * fingers and the cell at row 1, column 0 is ticked. The grid is then grabbed into a pixmap shown
 * in a label, and OK accepts the dialog.
 */
#include "enrol/frmchk.h"

#include "enrol/FingerPanel.h"
#include "enrol/FingerSession.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace att::enrol {

frmchk::frmchk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmchk"));
    setWindowTitle(QStringLiteral("เลือกนิ้วที่ต้องการลบ"));
    auto* label = new QLabel(QStringLiteral("ตัวอย่างการเลือกนิ้วที่จะลบ"), this);
    label->setObjectName(QStringLiteral("Label1"));

    // The example: a finger grid with one finger ticked.
    FingerPanel example;
    example.addFinger(1, false);
    example.addFinger(6, false);
    example.grid()->item(1, 0)->setCheckState(Qt::Checked);
    // The resize makes the grid large enough that the 200×90 area grabbed below falls inside it.
    example.grid()->resize(220, 100);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(example.grid()->grab(QRect(0, 0, 200, 90)));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* col = new QVBoxLayout(this);
    col->addWidget(label);
    col->addWidget(picture);
    col->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace att::enrol
