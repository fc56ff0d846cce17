#pragma once
// Typing as a keyboard or an input method does: one key event a character, a character
// outside the Basic Multilingual Plane (a face) arriving whole. (QTest::keyClicks sends each
// UTF-16 unit on its own, and a box drops half a character typed alone.)

#include <QString>
#include <QTest>
#include <QWidget>

namespace att::test {

inline void typeCharacters(QWidget* box, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

}  // namespace att::test
