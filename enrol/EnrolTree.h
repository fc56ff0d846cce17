#pragma once
// The employee window's tree: departments (level 1), their positions (level 2, PosID in
// the second column) and the positions' employees (level 3: the Thai name, or the English
// name when the Thai one is blank; the code, Thai and English names in columns 1 to 3),
// under the login scope. records::fillTreeModel and records::findInTree serve it.

#include "records/EmployeeTree.h"

namespace att::enrol {

// Throws db::DbError.
std::vector<records::TreeNode> buildEnrolTree(db::Connection& conn, const records::UserScope& scope);

}  // namespace att::enrol
