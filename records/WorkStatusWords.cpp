/*
 * Reads the work-status words of LeaveState and turns a status into its row colour:
 * workStatusColour fetches the colour word stored beside a LeaveType and passes it to
 * colourOfWord, which matches it against a fixed table of six words.
 */
#include "records/WorkStatusWords.h"

namespace att::records {

QStringList workStatusWords(db::Connection& conn)
{
    QStringList words;
    // Only the LeaveType column goes into the list, so the words come out in LeaveID order.
    for (const db::Row& r : conn.rows(QStringLiteral("SELECT LeaveID, LeaveType FROM LeaveState ORDER BY LeaveID")))
        words << r[1].toString();
    return words;
}

std::optional<QColor> colourOfWord(const QString& colourWord)
{
    struct Entry {
        const char16_t* word;
        int r, g, b;
    };
    static const Entry colours[] = {
        {u"เขียว", 244, 255, 244}, {u"ส้ม", 255, 238, 230}, {u"ฟ้า", 223, 255, 255},
        {u"ชมพู", 255, 221, 255},  {u"เทา", 224, 224, 224}, {u"แดง", 255, 185, 185},
    };
    // The match is exact, so a colour word with blanks around it or a different spelling gives
    // nullopt.
    for (const Entry& e : colours)
        if (colourWord == QStringView(e.word))
            return QColor(e.r, e.g, e.b);
    return std::nullopt;
}

std::optional<QColor> workStatusColour(db::Connection& conn, const QString& statusWord)
{
    const QVariant colourWord =
        conn.scalar(QStringLiteral("SELECT setColor FROM LeaveState WHERE LeaveType = ? ORDER BY LeaveID"), {statusWord});
    // An invalid result means no row named this status, so there is no colour.
    if (!colourWord.isValid())
        return std::nullopt;
    return colourOfWord(colourWord.toString());
}

}  // namespace att::records
