#pragma once
// The selection dialog of a processing run: every employee, or chosen departments,
// positions or employees, within the user's scope. OK leaves the choice in the engine's
// hand-over values and in selection().

#include "engine/HandOver.h"
#include "records/SelectionLists.h"
#include "records/UserScope.h"
#include "shared/db/Database.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;

namespace att::records {

class objChooseDep : public QDialog {
    Q_OBJECT
public:
    objChooseDep(db::Connection& conn, const UserScope& scope, QWidget* parent = nullptr);

    // The choice of the last OK; nullopt before it.
    const std::optional<engine::Selection>& selection() const { return selection_; }
    // The lists behind the widgets.
    const SelectionLists& lists() const { return lists_; }

    // The moves of the department tab, on its highlighted rows.
    void SelectList();
    void RemoveList();
    void SelectAllList();
    void RemoveAllList();

private:
    void cmbdep_Click();
    void Tab1_Click(int tab);
    void ComboDep_Click();
    void com1_Click();
    void com2_Click();
    void move(int tab, int button);
    void cmdSumit_Click();
    void showLists();
    bool guard(const std::function<void()>& read);

    db::Connection& conn_;
    UserScope scope_;
    SelectionLists lists_;
    std::optional<engine::Selection> selection_;
    int shownTab_ = 0;

    QRadioButton* cmbdep_[2];
    QTabBar* Tab1_;
    QFrame* frmColumn_[3];
    QListWidget* List1_;
    QListWidget* List2_;
    QTreeWidget* ListView_[4];
    QComboBox* ComboDep_;
    QComboBox* com1_;
    QComboBox* com2_;
};

// The message of OK when the chosen list of the shown tab is empty.
QString nothingChosenMessage();

}  // namespace att::records
