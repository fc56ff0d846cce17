// Amounts written out in Thai baht words.

#include "engine/ThaiAmount.h"

#include <gtest/gtest.h>

using att::engine::AmountToThaiText;
using att::engine::ThaiDigitWord;

// Each amount text must be accepted and give exactly the listed words. The cases cover one in the
// units after a ten ("21", "11"), two in the tens ("20"), stacked millions ("1000000000000" and
// the twenty-digit case, which also shows amounts far beyond a 64-bit integer are read), and outer
// spaces, leading zeros, a plus sign and grouped commas (" 007 ", "+7", "1,234,567.25").
TEST(ThaiAmount, AmountsInWords)
{
    struct Case {
        const char* amount;
        const char* words;
    };
    const Case cases[] = {
        {"1234.50", "หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์"},
        {"21", "ยี่สิบเอ็ดบาทถ้วน"},
        {"1", "หนึ่งบาทถ้วน"},
        {"10", "สิบบาทถ้วน"},
        {"11", "สิบเอ็ดบาทถ้วน"},
        {"20", "ยี่สิบบาทถ้วน"},
        {"101", "หนึ่งร้อยหนึ่งบาทถ้วน"},
        {"111", "หนึ่งร้อยสิบเอ็ดบาทถ้วน"},
        {"100000", "หนึ่งแสนบาทถ้วน"},
        {"1000000", "หนึ่งล้านบาทถ้วน"},
        {"1000001", "หนึ่งล้านหนึ่งบาทถ้วน"},
        {"11000000", "สิบเอ็ดล้านบาทถ้วน"},
        {"21000021", "ยี่สิบเอ็ดล้านยี่สิบเอ็ดบาทถ้วน"},
        {"120000000", "หนึ่งร้อยยี่สิบล้านบาทถ้วน"},
        {"1000000000000", "หนึ่งล้านล้านบาทถ้วน"},
        {"21000000000000000000", "ยี่สิบเอ็ดล้านล้านล้านบาทถ้วน"},
        // Satang: one place is tens, beyond two places is cut, zeros give none.
        {"5.5", "ห้าบาทห้าสิบสตางค์"},
        {"5.05", "ห้าบาทห้าสตางค์"},
        {"5.01", "ห้าบาทหนึ่งสตางค์"},
        {"5.21", "ห้าบาทยี่สิบเอ็ดสตางค์"},
        {"5.999", "ห้าบาทเก้าสิบเก้าสตางค์"},
        {"5.00", "ห้าบาทถ้วน"},
        {"5.", "ห้าบาทถ้วน"},
        // Below one baht, zero and negative amounts.
        {"0.50", "ห้าสิบสตางค์"},
        {".5", "ห้าสิบสตางค์"},
        {"0.01", "หนึ่งสตางค์"},
        {"0", "ศูนย์บาทถ้วน"},
        {"0.001", "ศูนย์บาทถ้วน"},
        {"-0", "ศูนย์บาทถ้วน"},
        {"-5", "ลบห้าบาทถ้วน"},
        {"-0.50", "ลบห้าสิบสตางค์"},
        {"-1234.5", "ลบหนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์"},
        // Written forms of one number.
        {" 007 ", "เจ็ดบาทถ้วน"},
        {"+7", "เจ็ดบาทถ้วน"},
        {"1,234,567.25", "หนึ่งล้านสองแสนสามหมื่นสี่พันห้าร้อยหกสิบเจ็ดบาทยี่สิบห้าสตางค์"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // The result is an optional; the ASSERT stops a rejected text before the dereference on
        // the next line.
        const auto words = AmountToThaiText(QString::fromUtf8(c.amount));
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(words->toStdString(), c.words);
    }
}

// Every text here must be refused. "1,23" shows commas are only taken in groups of three, "1 000"
// shows inner spaces are refused though outer ones are trimmed, and "๑๒" shows Thai digits are not
// read as numbers.
TEST(ThaiAmount, TextsThatAreNoNumber)
{
    for (const char* text : {"", " ", ".", "-", "abc", "12a", "1.2.3", "1,23", "--5", "1 000", "๑๒"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AmountToThaiText(QString::fromUtf8(text)).has_value());
    }
}

// ThaiDigitWord gives the word for one digit at position n, counted from 1 at the units. tensSet
// only matters for a one: at position 1 it turns the word into the after-ten form. A zero gives
// nothing except at positions 7 and 13, where the million word still stands, and a character that
// is no digit gives a space before the place word.
TEST(ThaiAmount, DigitWordsByPosition)
{
    struct Case {
        char digit;
        int n;
        bool tensSet;
        const char* word;
    };
    const Case cases[] = {
        {'1', 1, true, "เอ็ด"},   {'1', 1, false, "หนึ่ง"},  {'1', 7, true, "เอ็ดล้าน"},
        {'1', 2, false, "สิบ"},   {'1', 8, true, "สิบ"},     {'2', 2, false, "ยี่สิบ"},
        {'2', 3, false, "สองร้อย"}, {'3', 4, false, "สามพัน"}, {'4', 5, false, "สี่หมื่น"},
        {'5', 6, false, "ห้าแสน"},  {'9', 1, false, "เก้า"},   {'0', 7, false, "ล้าน"},
        {'0', 13, false, "ล้าน"},  {'0', 1, false, ""},      {'0', 6, false, ""},
        {'x', 3, false, " ร้อย"},  {'x', 1, false, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.digit) + " at " + std::to_string(c.n));
        EXPECT_EQ(ThaiDigitWord(QLatin1Char(c.digit), c.n, c.tensSet).toStdString(), c.word);
    }
}
