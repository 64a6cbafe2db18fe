/*
 * Checks how ProfileFile reads and writes an INI-style settings file, and how parseProfileInteger
 * turns text into numbers. The fixture puts exact bytes at one path in a temporary folder; a
 * ProfileFile built on that path answers the read calls, takes the write calls and puts them on
 * disk with save(). The result is then judged as raw bytes, for line order and the text around a
 * change, or through a second ProfileFile, for what a later start would read.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "profile_file.h"

using storage::ProfileFile;
using storage::parseProfileInteger;

namespace {

class ProfileFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("brelkin.ini")); }
    // Opening with WriteOnly alone truncates, so a second call in the same test replaces the
    // earlier content.
    void write(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

const QString G = QStringLiteral("Global");

} // namespace

TEST_F(ProfileFixture, DefaultsForMissingFileSectionAndKey)
{
    ProfileFile missing(path());
    EXPECT_EQ(missing.readString(G, QStringLiteral("ET1"), QStringLiteral("Team1")), QStringLiteral("Team1"));
    EXPECT_EQ(missing.readInteger(G, QStringLiteral("Top"), 42), 42);
    write("[Other]\r\nET1=x\r\n");
    ProfileFile otherSection(path());
    EXPECT_EQ(otherSection.readString(G, QStringLiteral("ET1"), QStringLiteral("d")), QStringLiteral("d"));
    write("[Global]\r\nET2=x\r\n");
    EXPECT_EQ(ProfileFile(path()).readString(G, QStringLiteral("ET1"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(ProfileFixture, NamesIgnoreCaseAndValuesKeepTheirBytes)
{
    write("; my own comment\r\n[gLoBaL]\r\n  odds1 = 2.10\r\nET1=Team One \r\nET2=\r\n");
    ProfileFile file(path());
    // The name loses the blanks around it, but the value starts right behind the equals sign:
    // "odds1 = 2.10" gives " 2.10" with its leading blank.
    EXPECT_EQ(file.readString(G, QStringLiteral("ODDS1"), QString()), QStringLiteral(" 2.10"));
    EXPECT_EQ(file.readString(G, QStringLiteral("Et1"), QString()), QStringLiteral("Team One "));
    EXPECT_EQ(file.readString(G, QStringLiteral("ET2"), QStringLiteral("d")), QString());
}

TEST(ProfileInteger, DecimalAndHexadecimal)
{
    // Hexadecimal digits are taken as a 32-bit pattern, so 0xFFFFFFFF comes out as -1, while
    // 0x100000000 needs 33 bits and is refused. A minus sign goes with decimal digits but not
    // behind the $ prefix.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"7", 7}, {"-5", -5}, {" 12 ", 12}, {"0x1F", 31}, {"0X1f", 31}, {"$10", 16}, {"0xFFFFFFFF", -1},
        {"yes", std::nullopt}, {"", std::nullopt}, {"1.5", std::nullopt}, {"0x", std::nullopt},
        {"$-1", std::nullopt}, {"99999999999", std::nullopt}, {"0x100000000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseProfileInteger(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(ProfileFixture, BooleansAreIntegersNotZero)
{
    // D shows that hexadecimal is parsed before the comparison with zero. The lines end in LF
    // alone, which must split them just as CR LF does.
    write("[Global]\nA=2\nB=yes\nC=0\nD=0x0\n");
    ProfileFile file(path());
    EXPECT_TRUE(file.readBool(G, QStringLiteral("A"), false));
    EXPECT_FALSE(file.readBool(G, QStringLiteral("B"), false)); // unreadable: the default
    EXPECT_TRUE(file.readBool(G, QStringLiteral("B"), true));
    EXPECT_FALSE(file.readBool(G, QStringLiteral("C"), true));
    EXPECT_FALSE(file.readBool(G, QStringLiteral("D"), true));
}

TEST_F(ProfileFixture, TextsAreReadUpTo2047Characters)
{
    write("[Global]\r\nET1=" + QByteArray(3000, 'a') + "\r\n");
    EXPECT_EQ(ProfileFile(path()).readString(G, QStringLiteral("ET1"), QString()).size(), 2047);
}

TEST_F(ProfileFixture, WritingChangesOnlyItsOwnLine)
{
    const QByteArray before = "; kept comment\r\n[Global]\r\nWidth=1\r\nLEFTTORIGHTTABORDER=1\r\nET1=old\r\n\r\n"
                              "[Other]\r\nET1=other section\r\n";
    write(before);
    ProfileFile file(path());
    file.writeString(G, QStringLiteral("ET1"), QStringLiteral("new"));
    file.writeString(G, QStringLiteral("ODDS1"), QStringLiteral("2.10"));
    file.writeString(QStringLiteral("Third"), QStringLiteral("K"), QStringLiteral("v"));
    ASSERT_TRUE(file.save());
    // Three kinds of write in one save: ET1 is replaced where it stands, ODDS1 is new to its
    // section and goes behind the last key but before the blank line that sets [Other] apart, and
    // [Third] is new to the file and goes at its end.
    EXPECT_EQ(contents(), QByteArray("; kept comment\r\n[Global]\r\nWidth=1\r\nLEFTTORIGHTTABORDER=1\r\nET1=new\r\n"
                                     "ODDS1=2.10\r\n\r\n[Other]\r\nET1=other section\r\n[Third]\r\nK=v\r\n"));
}

TEST_F(ProfileFixture, ANewFileListsKeysInWritingOrder)
{
    ProfileFile file(path());
    file.writeInteger(G, QStringLiteral("Width"), 767);
    file.writeBool(G, QStringLiteral("Maximized"), false);
    file.writeString(G, QStringLiteral("ET3"), QString());
    ASSERT_TRUE(file.save());
    // The first write brings the section header with it, false is stored as 0, and an empty text
    // still gets its line, so the key exists for later reads.
    EXPECT_EQ(contents(), QByteArray("[Global]\r\nWidth=767\r\nMaximized=0\r\nET3=\r\n"));
}

TEST_F(ProfileFixture, NoValueCanAddAKeyOrASection)
{
    // Holds a CR LF, a lone LF and a lone CR, each followed by text that would pass for a header
    // or a key on its own line. The backslash before the n near the end is literal and must not
    // come back as a line break.
    const QString nasty = QStringLiteral("a=b\r\n[Global]\nODDS1=9\rCOMM1=1 \\ \\n end");
    ProfileFile file(path());
    file.writeString(G, QStringLiteral("ET1"), nasty);
    file.writeString(G, QStringLiteral("ET2"), QStringLiteral("[x]"));
    ASSERT_TRUE(file.save());
    // The three line ends are those of the header, ET1 and ET2. This count cannot see a lone CR,
    // which is why COMM1 is looked up below.
    EXPECT_EQ(contents().count('\n'), 3);
    ProfileFile back(path());
    EXPECT_EQ(back.readString(G, QStringLiteral("ET1"), QString()), nasty);
    EXPECT_EQ(back.readString(G, QStringLiteral("ET2"), QString()), QStringLiteral("[x]"));
    EXPECT_EQ(back.readString(G, QStringLiteral("ODDS1"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(back.readString(G, QStringLiteral("COMM1"), QStringLiteral("none")), QStringLiteral("none"));
    // Ordinary texts are stored as they are.
    EXPECT_EQ(ProfileFile::encodeValue(QStringLiteral("Bayern München = 2.10 [1/2]")),
        QStringLiteral("Bayern München = 2.10 [1/2]"));
}

TEST_F(ProfileFixture, AnyFileContentStartsWithDefaults)
{
    std::mt19937 rng(7);
    // Just under the size limit, so that the saved file stays within it.
    QByteArray garbage(ProfileFile::kMaxFileSize - 64, '\0');
    for (char& c : garbage)
        c = static_cast<char>(rng());
    const QByteArray cases[] = {
        QByteArray(), garbage, QByteArray("[Global]\r\nET1=") + QByteArray(100000, 'x') + "\r\n",
        QByteArray(100000, '['), QByteArray(100000, '='), QByteArray(ProfileFile::kMaxFileSize - 64, '\n'),
    };
    for (const QByteArray& bytes : cases) {
        write(bytes);
        QElapsedTimer timer;
        timer.start();
        ProfileFile file(path());
        EXPECT_EQ(file.readInteger(G, QStringLiteral("RoundingIndex"), 0), 0);
        (void)file.readString(G, QStringLiteral("ET1"), QStringLiteral("Team1"));
        // The 64 bytes left free have to take "[Global]\r\nET1=T\r\n", which is 17 bytes, so there
        // is room for a line break before it too.
        file.writeString(G, QStringLiteral("ET1"), QStringLiteral("T"));
        EXPECT_TRUE(file.save());
        EXPECT_EQ(ProfileFile(path()).readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("T"));
    }
}

// UTF-16 as Windows editors save it, in either byte order: not read, and
// never written, so the file stays byte for byte (UTF-8 lines added to it
// would spoil it for the editor that wrote it).
TEST_F(ProfileFixture, Utf16FilesAreNeitherReadNorWritten)
{
    QByteArray little("\xFF\xFE");
    QByteArray big("\xFE\xFF");
    for (const char c : QByteArray("[Global]\r\nET1=x\r\n")) {
        // These characters are ASCII, so their UTF-16 form is the byte plus a zero byte, which
        // comes second in little-endian order and first in big-endian.
        little += QByteArray(1, c) + '\0';
        big += QByteArray(1, '\0') + c;
    }
    // The last case is a bare mark of two bytes: there is no text to lose, but it still counts as
    // UTF-16.
    for (const QByteArray& bytes : {little, big, QByteArray("\xFF\xFE")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        write(bytes);
        ProfileFile file(path());
        EXPECT_TRUE(file.utf16());
        EXPECT_EQ(file.readString(G, QStringLiteral("ET1"), QStringLiteral("Team1")), QStringLiteral("Team1"));
        file.writeString(G, QStringLiteral("ET1"), QStringLiteral("T"));
        EXPECT_FALSE(file.save());
        EXPECT_EQ(contents(), bytes);
    }
    // A UTF-8 byte-order mark is no UTF-16.
    write("\xEF\xBB\xBF[Global]\r\nET1=x\r\n");
    EXPECT_FALSE(ProfileFile(path()).utf16());
}

TEST_F(ProfileFixture, ByteOrderMarkIsKept)
{
    write("\xEF\xBB\xBF[Global]\r\nET1=x\r\n");
    ProfileFile file(path());
    // The mark stands right before the bracket, so it must be skipped or the header would not be
    // recognised and ET1 not found.
    EXPECT_EQ(file.readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("x"));
    file.writeString(G, QStringLiteral("ET2"), QStringLiteral("y"));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(contents(), QByteArray("\xEF\xBB\xBF[Global]\r\nET1=x\r\nET2=y\r\n"));
}

TEST_F(ProfileFixture, TextsRoundTripExactly)
{
    const QString texts[] = {
        QStringLiteral("\uFEFFleading byte-order mark"),
        QStringLiteral("\uFEFF"),
        QStringLiteral("\uFEFF\uFEFF twice"),
        QStringLiteral("in the \uFEFF middle"),
        QString(QChar(0)) + QStringLiteral("NUL first, then one") + QChar(0) + QStringLiteral("inside"),
        QStringLiteral("\x01\x1f\x7f\t control characters"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("\\r is not a line break, \\\\ is two backslashes"),
        QStringLiteral("=starts with equals"),
        QStringLiteral("[Global]"),
        QStringLiteral("; a comment"),
        QStringLiteral("line\r\nbreaks\rand\nmore\r"),
        QStringLiteral("Ünïcödé 東京 \U0001F3C6 العربية"),
        QString(),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QFile::remove(path());
        ProfileFile file(path());
        file.writeString(G, QStringLiteral("ET1"), text);
        // A key written behind the text shows that the text neither spilled over into the next
        // line nor swallowed it.
        file.writeString(G, QStringLiteral("ET2"), QStringLiteral("after"));
        ASSERT_TRUE(file.save());
        const ProfileFile back(path());
        // The default differs from each of the texts, so an empty text that got lost would read as
        // "default" and fail.
        EXPECT_EQ(back.readString(G, QStringLiteral("ET1"), QStringLiteral("default")), text);
        EXPECT_EQ(back.readString(G, QStringLiteral("ET2"), QString()), QStringLiteral("after"));
    }
}

TEST_F(ProfileFixture, NamesMatchWithoutRegardToCaseInAnyScript)
{
    // The stored names, and the names asked for.
    write("[Global]\r\nET1=x\r\nEt1=second\r\n[GLÖBAL]\r\nÄrger=umlaut\r\n\u212Aey=kelvin sign\r\n"
          "[global]\r\nlater=ignored\r\n");
    const ProfileFile file(path());
    // The names need Unicode case folding: Ö and Ä lie outside ASCII, and the Kelvin sign folds to
    // a plain k although it takes three bytes in UTF-8 and k takes one, so comparing bytes or
    // lengths would miss it. The last two rows ask for parts of stored names, which must not
    // match.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"glöbal", "ärger", "umlaut"},
        {"GLÖBAL", "ÄRGER", "umlaut"},
        {"Glöbal", "KEY", "kelvin sign"},
        {"global", "ET1", "x"},     // the first key of a name wins
        {"GLOBAL", "later", "-"},   // the first section of a name wins
        {"glob", "ET1", "-"},
        {"glöbal", "rger", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        EXPECT_EQ(file.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("-")),
            QString::fromUtf8(c.value));
    }
}

TEST_F(ProfileFixture, ManySectionsAndKeysKeepEveryOtherLine)
{
    // Hundreds of thousands of tiny sections and keys, then the one that
    // counts, and a later section of the same name.
    QByteArray before;
    // From s10000 on a section takes 15 bytes, so 700 KiB reaches well past s12345, which is read
    // below.
    for (int i = 0; before.size() < 700 * 1024; ++i)
        before += "[s" + QByteArray::number(i) + "]\r\nk=v\r\n";
    for (int i = 0; before.size() < 900 * 1024; ++i)
        before += "=\r\n";
    const QByteArray tail = "[global]\r\nET1=old\r\n\r\n[s1]\r\nx=y\r\n[GLOBAL]\r\nET1=not this\r\n";
    write(before + tail);
    ProfileFile file(path());
    EXPECT_EQ(file.readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("old"));
    EXPECT_EQ(file.readString(QStringLiteral("S12345"), QStringLiteral("K"), QString()), QStringLiteral("v"));
    file.writeString(G, QStringLiteral("ET1"), QStringLiteral("new"));
    file.writeString(G, QStringLiteral("ET2"), QStringLiteral("added"));
    ASSERT_TRUE(file.save());
    // ET2 joins the first [global], directly behind ET1, although a section of the same name comes
    // last in the file.
    EXPECT_EQ(contents(), before + "[global]\r\nET1=new\r\nET2=added\r\n\r\n[s1]\r\nx=y\r\n[GLOBAL]\r\nET1=not this\r\n");
}
