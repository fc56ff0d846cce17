#include "tools/common/ToolArgs.h"

#include <QRegularExpression>

namespace att::tools {

std::optional<QDate> readDayMonthYear(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QStringList listItems(const QString& list)
{
    QStringList out;
    for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

}  // namespace att::tools
