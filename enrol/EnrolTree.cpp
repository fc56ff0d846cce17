/*
 * Builds the tree in three nested passes: each department the scope allows, each of that
 * department's positions, then one query per position for its employees, ordered by code.
 */
#include "enrol/EnrolTree.h"

#include "enrol/Positions.h"

namespace att::enrol {

std::vector<records::TreeNode> buildEnrolTree(db::Connection& conn, const records::UserScope& scope)
{
    std::vector<records::TreeNode> tree;
    for (const QString& department : departmentNames(conn, scope)) {
        records::TreeNode dep{1, department, {}, {}, {}, {}};
        for (const auto& [posId, positionName] : positionsOf(conn, department, scope)) {
            records::TreeNode pos{2, positionName, posId, {}, {}, {}};
            for (const db::Row& r : conn.rows(QStringLiteral("SELECT HumanID, Name, NameEN FROM Employee WHERE PosID = ? "
                                                             "ORDER BY HumanID"),
                                              {posId})) {
                const QString name = r[1].toString(), nameEn = r[2].toString();
                // A blank Thai name falls back to the English one, and an employee with both names
                // blank is left out; the node still keeps both names as stored.
                const QString text = name.trimmed().isEmpty() ? nameEn : name;
                if (text.trimmed().isEmpty())
                    continue;
                pos.children.push_back({3, text, r[0].toString(), name, nameEn, {}});
            }
            dep.children.push_back(std::move(pos));
        }
        tree.push_back(std::move(dep));
    }
    return tree;
}

}  // namespace att::enrol
