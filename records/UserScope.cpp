#include "records/UserScope.h"

#include "shared/app/Login.h"

namespace att::records {

UserScope UserScope::fromLogin()
{
    UserScope s;
    s.readWrite = shared::gLoginOK && shared::gReadWrite && !shared::gReadOnly;
    // Before any login both scope values are empty: nothing is limited then. A position
    // left empty under a named department stays empty and matches no position.
    if (!shared::gDepartmentName.isEmpty()) {
        s.department = shared::gDepartmentName;
        s.position = shared::gPositionName;
    }
    return s;
}

}  // namespace att::records
