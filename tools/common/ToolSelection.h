#pragma once
// Names, codes and IDs that a command line chooses: each must name something the
// database holds. A list with an unknown item is a mistake of the command line (a typing
// error, a renamed department), never a run over nobody that ends as done.

#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

namespace att::tools {

// The items that no row of `table` holds in `column` (compared as exact text), in the
// order given, each once. `table` and `column` come from the code. Throws db::DbError.
QStringList unknownItems(db::Connection& conn, const QString& table, const QString& column,
                         const QStringList& items);

// The message of a list with unknown items, e.g.
// "--departments names no known department: Sales, HR".
QString unknownItemsText(const QString& option, const QString& what, const QStringList& unknown);

}  // namespace att::tools
