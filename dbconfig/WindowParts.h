#pragma once
// What the configuration program's windows share.

#include "platform/FileChooser.h"

#include <QFileInfo>
#include <QString>

namespace att::dbconfig {

// `w` with its control name.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// An SQLite database file chosen through the file chooser, starting beside `current`;
// empty when cancelled.
inline QString chooseDatabaseFile(const QString& title, const QString& current)
{
    return platform::chooseOpenFile(title, QFileInfo(current).path(),
                                    QStringLiteral("Database files (*.db);;All files (*)"));
}

}  // namespace att::dbconfig
