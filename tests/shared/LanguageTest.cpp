/*
 * Tests the language file chain. A scrambled master in a bin folder is decoded into a plain copy,
 * the copy's numbered lines are read into a LanguageTexts table, and date and year text is built
 * from those entries. The helpers build masters with the same rule the decoder reverses, encode
 * text as windows-874, and write and read files. Decoding either replaces the plain copy whole or
 * leaves it untouched. LanguageFolder ties decoding, reading, listing and name checks to one root
 * folder and an optional subfolder.
 */
#include "shared/lang/DateText.h"
#include "shared/lang/LangFile.h"
#include "shared/lang/LanguageFolder.h"
#include "shared/lang/LanguageTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <initializer_list>

using namespace att::shared;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A master as the programs are shipped with: each plain byte as r, 255 - b, 255 - b - r,
// with r taking turns between 0 and 1.
QByteArray scramble(const QByteArray& plain)
{
    QByteArray master;
    // r alternates, so the decoder cannot rely on a fixed first byte. 'A' (65) becomes 0,190,190
    // in one position and 1,190,189 in the next.
    int r = 0;
    for (char c : plain) {
        const int b = uchar(c);
        // The first byte plus the third always equals the second, 255 - b. This is the check the
        // decoder makes before it reads b back.
        master.append(bytes({r, 255 - b, 255 - b - r}));
        r ^= 1;
    }
    return master;
}

QByteArray cp874(const QString& text)
{
    // The programs' language files use this single-byte code page, so the test texts are encoded
    // the same way.
    QStringEncoder enc("windows-874");
    return enc(text);
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kThai = QStringLiteral("ค้นหา");

}  // namespace

TEST(LanguageMaster, DecodesSoundGroupsAndRefusesDamagedOnes)
{
    struct Case {
        const char* what;
        QByteArray master;
        std::optional<QByteArray> plain;
    };
    // A group is damaged when its first byte plus its third differs from the second, with no
    // wrapping: {1, 0, 255} sums to 256, not 0. One bad group, or a length that is not a multiple
    // of three, rejects the whole master, while an empty master decodes to empty text.
    const Case cases[] = {
        {"r = 1", bytes({1, 190, 189}), QByteArray("A")},
        {"r = 0", bytes({0, 190, 190}), QByteArray("A")},
        {"byte 255 and byte 0", bytes({0, 0, 0, 1, 255, 254}), bytes({255, 0})},
        {"empty master", QByteArray(), QByteArray()},
        {"first plus third is not second", bytes({1, 190, 190}), std::nullopt},
        {"damaged group after sound ones", bytes({1, 190, 189, 0, 190, 190, 1, 10, 8}), std::nullopt},
        {"group cut short", bytes({1, 190, 189, 1, 190}), std::nullopt},
        {"second byte wraps", bytes({1, 0, 255}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeLanguageMaster(c.master), c.plain);
    }
    const QByteArray text = cp874(QStringLiteral("343 ") + kThai + QStringLiteral("\r\n"));
    EXPECT_EQ(decodeLanguageMaster(scramble(text)), text);
}

TEST(LanguageMaster, DecodedFileReplacesTheCopyWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString master = dir.filePath("bin/Thai.lng");
    const QString plain = dir.filePath("Thai.lng");

    // With no master nothing is written, not even an empty copy.
    EXPECT_EQ(decodeLangFile(master, plain), kNoMaster);
    EXPECT_FALSE(QFileInfo::exists(plain));

    writeFile(plain, "old copy");
    writeFile(master, bytes({1, 190, 189, 1, 190, 190}));
    // The second group fails its check (1 + 190 is not 190), so the old copy is kept as it was.
    EXPECT_EQ(decodeLangFile(master, plain), kMasterDamaged);
    EXPECT_EQ(readFile(plain), "old copy");

    writeFile(master, scramble("343 new"));
    EXPECT_EQ(decodeLangFile(master, plain), kDecoded);
    EXPECT_EQ(readFile(plain), "343 new");
    // Only the master and the copy: no work file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Thai.lng"});

    // A copy that cannot be written is no success.
    EXPECT_EQ(decodeLangFile(master, dir.filePath("bin")), kWriteFailed);
}

TEST(LanguageReader, ReadsNumberedLines)
{
    struct Case {
        const char* what;
        QString text;
        QList<std::pair<int, QString>> entries;  // entries set afterwards
    };
    // The first three characters hold the number, padded with blanks or followed by other
    // characters (" 12" gives 12, "5x7" gives 5). The fourth character is any separator, and the
    // rest is the text, kept as it is. Lines starting with ';', blank lines and numbers outside
    // the entry range are ignored, and '_' becomes a carriage return.
    const Case cases[] = {
        {"underscore is a line break", "343 Put your_finger_here", {{343, "Put your\rfinger\rhere"}}},
        {"comment and blank lines", "; 343 not this\r\n\r\n   \r\n344 this", {{343, ""}, {344, "this"}}},
        {"blanks before the number", " 12 twelve\n  7 seven", {{12, "twelve"}, {7, "seven"}}},
        {"any fourth character separates", "201:Clock", {{201, "Clock"}}},
        {"later line wins", "343 first\n343 second", {{343, "second"}}},
        {"line ends CR LF, LF or CR", "101 a\r\n102 b\n103 c\r104 d", {{101, "a"}, {102, "b"}, {103, "c"}, {104, "d"}}},
        {"short lines give empty texts", "105\n106 ", {{105, ""}, {106, ""}}},
        {"text keeps its blanks", "107  two  ", {{107, " two  "}}},
        {"last entry", "999 last", {{999, "last"}}},
        {"number 0 and no number are out of range", "000 zero\nabc text\n;;;", {}},
        {"digits then other characters", "5x7 five", {{5, "five"}, {7, ""}}},
        {"Thai text", QStringLiteral("343 ") + kThai, {{343, kThai}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageTexts texts;
        readLanguageLines(cp874(c.text), texts);
        // Every entry in the range is checked, so text written to an entry the case does not list
        // would fail it.
        for (int n = LanguageTexts::kFirstEntry; n <= LanguageTexts::kLastEntry; ++n) {
            QString expected;
            for (const auto& [entry, text] : c.entries)
                if (entry == n)
                    expected = text;
            EXPECT_EQ(texts.text(n), expected) << "entry " << n;
        }
    }
}

TEST(LanguageReader, FileOverwritesOnlyTheEntriesItHolds)
{
    QTemporaryDir dir;
    LanguageTexts texts(clockEnglishTexts());
    EXPECT_EQ(texts.text(343), QString());
    // pick with false gives the built-in English text even where a file has set the entry (see 344
    // below), while text() returns only what a file set.
    EXPECT_EQ(texts.pick(343, false), "Searching");

    EXPECT_EQ(readLangFile(QString(), texts), kNoLanguageFile);
    EXPECT_EQ(readLangFile(dir.filePath("none.lng"), texts), kNoLanguageFile);
    // An empty or missing path means there is no language file. A path that exists but is a folder
    // is a read failure.
    EXPECT_EQ(readLangFile(dir.path(), texts), kReadFailed);

    writeFile(dir.filePath("a.lng"), "343 one\n344 two");
    writeFile(dir.filePath("b.lng"), "344 deux");
    ASSERT_EQ(readLangFile(dir.filePath("a.lng"), texts), kRead);
    // The second file overwrites only entry 344, and entry 343 from the first file stays.
    ASSERT_EQ(readLangFile(dir.filePath("b.lng"), texts), kRead);
    EXPECT_EQ(texts.pick(343, true), "one");
    EXPECT_EQ(texts.pick(344, true), "deux");
    EXPECT_EQ(texts.pick(344, false), "Verify your fingerprint success");

    // 1000 lies outside the entry range, so it is refused and nothing is stored.
    EXPECT_FALSE(texts.setText(1000, "x"));
    EXPECT_EQ(texts.text(1000), QString());
    texts.clearTexts();
    EXPECT_EQ(texts.text(343), QString());
}

class LanguageFolderTest : public testing::Test {
protected:
    // The tests work in a subfolder of the temporary directory so that files one level up can be
    // placed for the escape test.
    QString root() const { return dir_.filePath("zuvuzavir"); }
    QString path(const QString& rel) const { return QDir(root()).filePath(rel); }
    QTemporaryDir dir_;
};

TEST_F(LanguageFolderTest, PreparedLanguageIsDecodedAndRead)
{
    LanguageFolder folder(root());
    // The master sits in bin/ under the root, and prepare decodes it to Thai.lng in the root
    // before reading it.
    writeFile(path("bin/Thai.lng"), scramble(cp874(QStringLiteral("; texts\r\n343 ") + kThai + "\r\n527 +543\r\n")));
    LanguageTexts texts;
    // Trailing blanks in the language name are dropped.
    EXPECT_EQ(folder.prepare(QStringLiteral("Thai  "), texts), kRead);
    EXPECT_TRUE(folder.plainExists("Thai"));
    EXPECT_EQ(texts.text(343), kThai);
    EXPECT_EQ(texts.text(527), "+543");
}

TEST_F(LanguageFolderTest, LanguageWithoutSoundMasterCannotBeUsed)
{
    LanguageFolder folder(root());
    for (const QString& master : {QString(), QStringLiteral("damaged")}) {
        SCOPED_TRACE(master.toStdString());
        // The first pass has no master and the second a damaged one. In both, the stale plain copy
        // must be removed rather than read.
        QFile::remove(path("bin/Thai.lng"));
        if (!master.isEmpty())
            writeFile(path("bin/Thai.lng"), bytes({1, 190, 190}));
        writeFile(path("Thai.lng"), "343 stale");
        LanguageTexts texts;
        EXPECT_EQ(folder.prepare("Thai", texts), kNoLanguageFile);
        EXPECT_FALSE(folder.plainExists("Thai"));
        EXPECT_EQ(texts.text(343), QString());
    }
}

TEST_F(LanguageFolderTest, NamesThatLeaveTheFolderAreRefused)
{
    LanguageFolder folder(root());
    // A sound master and a plain copy one folder up, where a crafted name would reach.
    writeFile(dir_.filePath("bin/evil.lng"), scramble("343 evil"));
    writeFile(dir_.filePath("evil.lng"), "343 evil");
    // Any name containing "..", a path separator, or nothing at all is refused, including "x..y"
    // and a path that leads back into the root.
    for (const char* name : {"../evil", "..", "a/b", "a\\b", "", "x..y", "../zuvuzavir/evil"}) {
        SCOPED_TRACE(name);
        LanguageTexts texts;
        EXPECT_EQ(folder.prepare(QString::fromUtf8(name), texts), kNoLanguageFile);
        EXPECT_EQ(folder.decode(QString::fromUtf8(name)), kNoMaster);
        EXPECT_FALSE(folder.plainExists(QString::fromUtf8(name)));
        EXPECT_EQ(folder.plainPath(QString::fromUtf8(name)), QString());
        EXPECT_EQ(texts.text(343), QString());
    }
    // Refusing a name deletes nothing outside the root.
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath("evil.lng")));
    EXPECT_TRUE(isLanguageFileName(kDefaultLanguage));
    // Names are not limited to ASCII.
    EXPECT_TRUE(isLanguageFileName(QStringLiteral("ไทย")));
}

TEST_F(LanguageFolderTest, ListHoldsDefaultAndEveryLanguageWhoseMasterDecodes)
{
    LanguageFolder folder(root());
    EXPECT_EQ(folder.languageList(), QStringList{kDefaultLanguage});

    writeFile(path("bin/Thai.lng"), scramble("343 th"));
    writeFile(path("bin/Lao.lng"), bytes({1, 190, 190}));
    writeFile(path("Lao.lng"), "343 stale");
    writeFile(path("bin/English.lng"), scramble("343 en"));
    writeFile(path("Thai.lng"), "343 old");
    writeFile(path("bin/readme.txt"), "not a language");
    // The default comes first, then each language whose master decodes, English before Thai. Lao's
    // damaged master and the non-.lng readme are left out.
    EXPECT_EQ(folder.languageList(), (QStringList{kDefaultLanguage, "English", "Thai"}));
    // Listing also decodes each master over its copy, replacing the old Thai text and removing
    // Lao's stale copy.
    EXPECT_EQ(readFile(path("Thai.lng")), "343 th");
    EXPECT_FALSE(QFileInfo::exists(path("Lao.lng")));
}

TEST_F(LanguageFolderTest, UpdaterFilesLiveInASubfolderOfTheirOwn)
{
    LanguageFolder clock(root());
    // The second argument names a subfolder used both under bin/ for the masters and under the
    // root for the copies.
    LanguageFolder updater(root(), "Config");
    writeFile(path("bin/Thai.lng"), scramble("156 clock"));
    writeFile(path("bin/Config/Thai.lng"), scramble("156 updater"));
    LanguageTexts texts;
    ASSERT_EQ(updater.prepare("Thai", texts), kRead);
    EXPECT_EQ(texts.text(156), "updater");
    EXPECT_EQ(readFile(path("Config/Thai.lng")), "156 updater");
    // The updater's copy goes into Config/, so the clock folder has no Thai copy.
    EXPECT_FALSE(clock.plainExists("Thai"));
    EXPECT_EQ(updater.languageList(), (QStringList{kDefaultLanguage, "Thai"}));
    // The default language has no file to prepare.
    EXPECT_EQ(updater.prepare(kDefaultLanguage, texts), kNoLanguageFile);
}

TEST(LanguageYear, OffsetEntryMovesTheYear)
{
    struct Case {
        const char* entry;
        int year, shown;
    };
    // A signed entry, even with a blank after the sign, moves the year by its amount, and "-543"
    // takes 2569 to 2026. An unsigned "543" gives 2069, and an entry without a usable number, such
    // as "+abc" or "x-5", leaves the year unchanged.
    const Case cases[] = {
        {"-543", 2569, 2026}, {"+543", 2026, 2569}, {"543", 2026, 2069}, {"", 2026, 2026},
        {"+", 2026, 2026},    {"+abc", 2026, 2026}, {"x-5", 2026, 2026}, {"+ 543", 2026, 2569},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yearForLanguage(c.year, QString::fromUtf8(c.entry)), c.shown) << c.entry;
}

TEST(LanguageYear, EnglishShowsTheChristianYearWhenThaiIsChosen)
{
    struct Case {
        const char* language;
        int winsLang;
        const char* desktop;
        bool buddhist;
        int year, shown;
    };
    // Only the first two rows move the year back by 543. The next two keep it, and a year not
    // marked as Buddhist is never moved.
    const Case cases[] = {
        {"Thai", 0, "English", true, 2569, 2026},
        {"Default (English)", 1, "Thai", true, 2569, 2026},
        {"Thai", 1, "English", true, 2569, 2569},
        {"Default (English)", 0, "Thai", true, 2569, 2569},
        // A Christian calendar year is already the year to show.
        {"Thai", 0, "Thai", false, 2026, 2026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.winsLang << " " << c.desktop << " " << c.buddhist);
        EXPECT_EQ(yearForEnglish(c.year, c.buddhist, {c.language, c.winsLang, c.desktop}), c.shown);
    }
}

TEST(LanguageDate, DateLineInEnglishAndFromALanguageFile)
{
    const QDate sunday(2026, 12, 13);
    // The English line reads weekday, " ,", day, month name, then year.
    EXPECT_EQ(dateTextEnglish(sunday, false, {}), "Sunday ,13 December 2026");
    // The true flag first raises the year by 543, so 2027 becomes 2570.
    EXPECT_EQ(dateTextEnglish(QDate(2027, 1, 2), true, {}), "Saturday ,2 January 2570");
    // With Thai chosen, English moves the raised year back, giving 2026 again.
    EXPECT_EQ(dateTextEnglish(sunday, true, {"Thai", 0, ""}), "Sunday ,13 December 2026");

    LanguageTexts texts;
    // Entries 501 and 519 give the names for this Sunday and for December, and entry 527 is the
    // year offset: 2026 + 543 = 2569.
    readLanguageLines(cp874(QStringLiteral("501 อาทิตย์\n519 ธันวาคม\n527 +543\n")), texts);
    EXPECT_EQ(dateTextLanguage(sunday, false, texts), QStringLiteral("อาทิตย์ ,13 ธันวาคม 2569"));
    // Reading more lines replaces only entry 527. With the flag, the year is raised to 2569 first,
    // and -543 brings it back to 2026.
    readLanguageLines("527 -543", texts);
    EXPECT_EQ(dateTextLanguage(sunday, true, texts), QStringLiteral("อาทิตย์ ,13 ธันวาคม 2026"));

    for (int month : {0, 13, -1}) {
        EXPECT_EQ(monthNameEnglish(month), QString());
        EXPECT_EQ(monthNameLanguage(month, texts), QString());
    }
    EXPECT_EQ(monthNameEnglish(1), "January");
}
