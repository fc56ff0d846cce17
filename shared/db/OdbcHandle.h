#pragma once
// The ODBC handle behind a Qt SQL driver or result (Qt hands it over as a QVariant), and
// what the driver says of a step that failed on one.

#include <QString>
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

// The first diagnostic record of a handle: SQLSTATE, the driver's native error code and
// its text; all empty when there is none.
struct Diagnostic {
    QString state, native, text;
};
Diagnostic firstDiagnostic(SQLSMALLINT type, SQLHANDLE handle);

}  // namespace att::db::detail
