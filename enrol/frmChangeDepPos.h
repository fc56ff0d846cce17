#pragma once
// The move window: employees of positions of one department move to a position of
// another (or the same) department, by PosID and HumanID.

#include "enrol/Positions.h"
#include "records/UserScope.h"

#include <QDialog>

class QComboBox;
class QListWidget;

namespace att::db {
class Connection;
}

namespace att::enrol {

class frmChangeDepPos : public QDialog {
    Q_OBJECT
public:
    frmChangeDepPos(db::Connection& conn, records::UserScope scope, QWidget* parent = nullptr);

    // Moves every employee the source list shows (those of the selected source positions)
    // to the target position.
    void MovePositionEmployees();
    // Moves the selected employees of the source list to the target position.
    void MoveSelectedEmployees();

private:
    void loadDep();
    void fillPositions(QComboBox* department, QListWidget* positions, QListWidget* employees);
    void fillEmployees(QListWidget* positions, QListWidget* employees);
    QString targetPosId() const;
    void move(const std::vector<ShownEmployee>& employees);

    db::Connection& conn_;
    records::UserScope scope_;
    QComboBox* dep1_;
    QComboBox* dep2_;
    QListWidget* pos1_;
    QListWidget* pos2_;
    QListWidget* emp1_;
    QListWidget* emp2_;
};

}  // namespace att::enrol
