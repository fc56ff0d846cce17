#pragma once
// What the employee and terminal pickers list: the IDs of the downloaded punches, or the
// users of the terminal system's server.

#include "shared/db/Database.h"

#include <QStringList>

namespace att::exports {

// One row of a picker: the ID it stands for and the text it shows.
struct PickRow {
    QString id;
    QString text;
    bool operator==(const PickRow&) const = default;
};

// The employee IDs of the downloaded punches, each once.
std::vector<PickRow> downloadedEmployees(db::Connection& work);
// The terminal numbers of the downloaded punches, each once.
std::vector<PickRow> downloadedTerminals(db::Connection& work);
// The server's users: the ID, five blanks and the name.
std::vector<PickRow> serverUsers(db::Connection& zof);

}  // namespace att::exports
