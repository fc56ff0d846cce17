#pragma once
// Gives a widget its control name (the objectName the tests find it by).

#include <QString>

namespace att::reports {

template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace att::reports
