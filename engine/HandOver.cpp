/*
 * Defines the program-wide hand-over objects that the dialogs fill, and turns their text values
 * into a Selection for a run.
 */
#include "engine/HandOver.h"

namespace att::engine {

SelectionHandOver gSelection;
PeriodValues gPeriod;

Selection selectionFromHandOver(const SelectionHandOver& h)
{
    const QString mode = h.SelectMode.trimmed();
    if (mode == QLatin1String("ALL"))
        return Selection::all();
    const QStringList* list = nullptr;
    Selection::Kind kind = Selection::Kind::None;
    if (mode == QLatin1String("0")) {
        list = &h.SelDepartments;
        kind = Selection::Kind::Departments;
    } else if (mode == QLatin1String("1")) {
        list = &h.SelPositions;
        kind = Selection::Kind::Positions;
    } else if (mode == QLatin1String("2")) {
        list = &h.SelEmployees;
        kind = Selection::Kind::Employees;
    } else {
        return {};
    }
    bool ok = false;
    // Example: mode "1" with count "3" and five positions takes the first three; count "9" takes
    // all five; count "x" or "0" keeps the kind but leaves the items empty.
    const int count = h.SelectCount.trimmed().toInt(&ok);
    Selection s{kind, {}};
    if (ok && count > 0)
        s.items = list->mid(0, std::min<qsizetype>(count, list->size()));
    return s;
}

}  // namespace att::engine
