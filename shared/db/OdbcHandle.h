#pragma once
// The ODBC handle behind a Qt SQL driver or result (Qt hands it over as a QVariant).

#include <QVariant>

#include <sql.h>

namespace att::db::detail {

inline SQLHANDLE odbcHandle(const QVariant& v)
{
    if (!v.isValid())
        return nullptr;
    const char* type = v.typeName();
    if (qstrcmp(type, "SQLHANDLE") != 0 && qstrcmp(type, "void*") != 0)
        return nullptr;
    return *static_cast<const SQLHANDLE*>(v.constData());
}

}  // namespace att::db::detail
