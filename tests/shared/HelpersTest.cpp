/*
 * Checks the conversion helpers and the synthetic keyboard by feeding them fixed inputs and
 * comparing the results. Hex strings become decimal text, and an exception is thrown past the
 * signed 32-bit range. OLE colour values are mapped to RGB, with system colours read from the
 * application palette. Virtual key codes are sent as key events to whichever widget of this
 * application has focus. The keyboard test needs a shown, active window with a focused widget
 * before any key is sent, and it processes events before reading what arrived.
 */
#include "shared/app/ApiControl.h"
#include "shared/app/Convert.h"
#include "shared/app/ModKeyb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace att::shared;

namespace {

TEST(HexToDec, Values)
{
    struct Case {
        const char* hex;
        const char* dec;
    } cases[] = {
        {"ff", "255"}, {"FF", "255"},  {"1A", "26"},      {"1a", "26"},  {"G1", "1"},
        {"", "0"},     {"0", "0"},     {"00", "0"},       {"zz", "0"},   {"7FFFFFFF", "2147483647"},
        {"0FFFFFFF", "268435455"},     {"10000000", "268435456"},        {"9", "9"},
    };
    // Characters that are not hex digits count as 0, so "G1" gives 1 and "zz" gives 0. "1A" is
    // 1·16 + 10 = 26.
    for (const Case& c : cases)
        EXPECT_EQ(HexToDec(c.hex), c.dec) << c.hex;
}

TEST(HexToDec, OverflowIsRaised)
{
    // Width matters as well as value: "000000001" is 1, but its ninth digit overflows. "80000000"
    // is 2^31, one past the largest signed 32-bit value.
    for (const char* hex : {"80000000", "FFFFFFFF", "100000000", "000000001", "G00000000"})
        EXPECT_THROW(HexToDec(hex), std::overflow_error) << hex;
    EXPECT_THROW(HexToDec(QString(256, '0')), std::overflow_error);
}

TEST(HexToDec, DigitValue)
{
    // The second argument is the digit's place counted from 1, so 'A' in place 2 is 10·16 = 160.
    EXPECT_EQ(HexDigitValue('f', 1), 15);
    EXPECT_EQ(HexDigitValue('A', 2), 160);
    EXPECT_EQ(HexDigitValue('x', 3), 0);
    EXPECT_EQ(HexDigitValue('7', 8), 7 * 268435456);
    // 8·16^7 is 2^31, which is past the signed 32-bit range, while 7·16^7 still fits.
    EXPECT_THROW(HexDigitValue('8', 8), std::overflow_error);
    EXPECT_THROW(HexDigitValue('0', 9), std::overflow_error);
}

TEST(TranslateOleColor, RgbSystemAndInvalid)
{
    EXPECT_EQ(TranslateOleColor(0x00123456), 0x00123456);
    EXPECT_EQ(TranslateOleColor(0), 0);
    // The window background (system colour 5) is the palette's base colour.
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    // A value with the top bit set names a system colour by its low byte. The result packs red
    // into the low byte and blue into the third.
    EXPECT_EQ(TranslateOleColor(0x80000005), base.red() | base.green() << 8 | base.blue() << 16);
    // A system index of 0x19 or above, or a high byte other than 0x00 or 0x80, gives -1.
    for (quint32 bad : {0x80000019u, 0x8000001Fu, 0x800000FFu, 0x01000005u, 0xFF000000u})
        EXPECT_EQ(TranslateOleColor(bad), -1) << std::hex << bad;
}

// Records the key events a widget receives.
class KeyRecorder : public QLineEdit {
public:
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
    };
    QList<Key> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The event is recorded before it is passed on, so the base class still edits its text and
        // the test can check both.
        keys << Key{e->type(), e->key(), e->modifiers(), e->text()};
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        keys << Key{e->type(), e->key(), e->modifiers(), e->text()};
        QLineEdit::keyReleaseEvent(e);
    }
};

TEST(Keyboard, KeysGoToTheFocusedWidgetOfThisProgram)
{
    KeyRecorder bystander;  // never shown
    auto owner = std::make_unique<QWidget>();
    QWidget& window = *owner;
    auto* layout = new QVBoxLayout(&window);
    auto* focused = new KeyRecorder;
    auto* other = new KeyRecorder;
    layout->addWidget(focused);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focused->setFocus();
    ASSERT_EQ(QGuiApplication::focusObject(), focused);

    // The expected events, in order: Space press and release (0, 1), Shift press (2), A press and
    // release (3, 4), Shift release (5), Control press (6), C press and release (7, 8), Control
    // release (9).
    TapKey(32);
    ShiftKeyDown();
    // Only the low byte picks the key, and the held Shift gives the capital letter in the text.
    TapKey(0x141);  // the low byte, 0x41: A
    ShiftKeyUp();
    CtrlKeyDown();
    SendKeyDown(0x43);  // C with Ctrl: no text
    SendKeyUp(0x43);
    CtrlKeyUp();
    // An unmapped code adds no event, so the count stays at 10.
    SendKeyDown(0xFF);  // no such key: nothing
    QApplication::processEvents();

    EXPECT_EQ(focused->text(), " A");
    EXPECT_TRUE(other->keys.isEmpty());
    ASSERT_EQ(focused->keys.size(), 10);
    EXPECT_EQ(focused->keys[0].type, QEvent::KeyPress);
    EXPECT_EQ(focused->keys[0].key, Qt::Key_Space);
    EXPECT_EQ(focused->keys[1].type, QEvent::KeyRelease);
    EXPECT_EQ(focused->keys[3].key, Qt::Key_A);
    EXPECT_EQ(focused->keys[3].mods, Qt::ShiftModifier);
    EXPECT_EQ(focused->keys[7].key, Qt::Key_C);
    EXPECT_EQ(focused->keys[7].mods, Qt::ControlModifier);
    EXPECT_EQ(focused->keys[7].text, "");
    EXPECT_EQ(focused->keys[9].type, QEvent::KeyRelease);
    EXPECT_EQ(focused->keys[9].key, Qt::Key_Control);

    // Without a focused widget nothing is sent anywhere.
    owner.reset();
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusObject(), nullptr);
    TapKey(32);
    QApplication::processEvents();
    // The bystander was never shown, so it could never take focus. An empty record shows the key
    // was dropped rather than delivered elsewhere.
    EXPECT_TRUE(bystander.keys.isEmpty());
}

TEST(Keyboard, VirtualKeyCodes)
{
    struct Case {
        int vk;
        Qt::Key key;
    } cases[] = {
        {32, Qt::Key_Space}, {13, Qt::Key_Return}, {16, Qt::Key_Shift},  {17, Qt::Key_Control},
        {0x30, Qt::Key_0},   {0x39, Qt::Key_9},    {0x41, Qt::Key_A},    {0x5A, Qt::Key_Z},
        {0x70, Qt::Key_F1},  {0x7B, Qt::Key_F12},  {0x25, Qt::Key_Left}, {0x2E, Qt::Key_Delete},
        {0x120, Qt::Key_Space}, {0x3A, Qt::Key_unknown}, {0, Qt::Key_unknown},
    };
    // 0x120 maps like 32, again by its low byte only. 0x3A lies between the digit and letter
    // ranges and has no key.
    for (const Case& c : cases)
        EXPECT_EQ(keyFromVirtualKey(c.vk), c.key) << c.vk;
}

}  // namespace
