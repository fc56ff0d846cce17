#pragma once
// Pastes into a text box limited to its column's width, as every kind of box must take
// them alike: a paste that fits stays whole; one that passes the width keeps only the part
// that fits, a whole character at a time, and nothing when the box is full, whatever its
// position (what the box held stays); the cursor then stands right after the part kept.

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace att::test {

// One kind of box: put a text in with the cursor at a position, paste, read the text and
// the cursor (positions in UTF-16 units, as Qt counts them).
struct PasteBox {
    std::function<void(const QString& text, int cursor)> set;
    std::function<void()> paste;
    std::function<QString()> text;
    std::function<int()> cursor;
};

// Pastes the cases into a box whose column holds `width` characters.
inline void checkPastes(const PasteBox& box, int width)
{
    const QString face = QString::fromUtf8("\U0001F600");
    const QString full(width, 'a'), two(width - 2, 'a'), five(width - 5, 'a');
    struct Case {
        const char* name;
        QString before;
        int at;
        QString pasted;
        QString kept;
        int cursor;
    };
    const Case cases[] = {
        {"one character into a full box at its start", full, 0, "X", full, 0},
        {"two characters into a full box at its start", full, 0, "XY", full, 0},
        {"a face into a full box at its start", full, 0, face, full, 0},
        {"into a full box in its middle", full, 5, "XY", full, 5},
        {"into a full box at its end", full, width, "XY", full, width},
        {"fitting, in the middle", five, 2, "012", "aa012" + five.mid(2), 5},
        {"cut to the width at the start", two, 0, "0123", "01" + two, 2},
        {"cut to the width in the middle", five, 10, "0123456789", QString(10, 'a') + "01234" + five.mid(10), 15},
        {"cut to the width at the end", two, width - 2, "0123", two + "01", width},
        {"cut to the width at a face", two, 3, "0" + face + face, "aaa0" + face + two.mid(3), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.set(c.before, c.at);
        ASSERT_EQ(box.text(), c.before);
        QGuiApplication::clipboard()->setText(c.pasted);
        box.paste();
        EXPECT_TRUE(box.text() == c.kept) << box.text().toStdString();
        EXPECT_EQ(box.cursor(), c.cursor);
    }
}

}  // namespace att::test
