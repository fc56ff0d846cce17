#pragma once
// What the processing-run dialogs hand to a run: the chosen employees and the period.
//
// The selection dialog writes the program-wide values gSelectMode ("ALL", or the kind of
// the chosen items: "0" departments, "1" positions, "2" employees), gSelectCount (the
// number of chosen items as decimal text) and one of gSelDepartments, gSelPositions and
// gSelEmployees (items 0 to count - 1). The date dialog leaves its period values in
// gPeriod. The runs read them through selectionFromHandOver() and the period's dates.

#include <QDate>
#include <QString>
#include <QStringList>

namespace att::engine {

struct SelectionHandOver {
    QString SelectMode;
    QString SelectCount;
    QStringList SelDepartments;
    QStringList SelPositions;
    QStringList SelEmployees;
};

struct PeriodValues {
    QDate dStart;  // first day
    QDate dStop;   // last day
    bool chk_box1 = false;  // one period
    bool chk_ot1 = false;   // with overtime
    bool chk_box2 = false;  // two periods
    bool chk_ot2 = false;
    bool chk_box3 = false;  // more than one period
    bool ProcessTrue = false;  // the dialog was confirmed
};

extern SelectionHandOver gSelection;
extern PeriodValues gPeriod;

inline QString& gSelectMode = gSelection.SelectMode;
inline QString& gSelectCount = gSelection.SelectCount;
inline QStringList& gSelDepartments = gSelection.SelDepartments;
inline QStringList& gSelPositions = gSelection.SelPositions;
inline QStringList& gSelEmployees = gSelection.SelEmployees;

// The employees a run works on.
struct Selection {
    enum class Kind { All, Departments, Positions, Employees, None };
    Kind kind = Kind::None;
    QStringList items;  // department names, PosID or HumanID values

    static Selection all() { return {Kind::All, {}}; }
    static Selection departments(QStringList names) { return {Kind::Departments, std::move(names)}; }
    static Selection positions(QStringList ids) { return {Kind::Positions, std::move(ids)}; }
    static Selection employees(QStringList ids) { return {Kind::Employees, std::move(ids)}; }
};

// The selection that hand-over values describe: the items 0 to count - 1 of the list of
// the mode's kind (a count that is not a number takes none; a count beyond the list takes
// the whole list). A mode that is not understood selects nobody.
Selection selectionFromHandOver(const SelectionHandOver& handOver = gSelection);

}  // namespace att::engine
