#pragma once
// Values of the command-line tools' options, read the same way by every tool.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace att::tools {

// A date typed DD/MM/YYYY (day and month with one or two digits, the Christian year);
// nothing when the text has another form or names no date.
std::optional<QDate> readDayMonthYear(const QString& text);

// The items of a comma-separated list, each trimmed; empty items are left out.
QStringList listItems(const QString& list);

}  // namespace att::tools
