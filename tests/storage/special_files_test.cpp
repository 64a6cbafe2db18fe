// FIFOs, sockets, devices, folders, huge and sparse files where the
// settings file or the trade log should be: nothing blocks, nothing is
// read or written past a sane size, and the file stays as it was.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "profile_file.h"
#include "special_files.h"
#include "trade_log.h"

using storage::ProfileFile;

namespace {

const QString G = QStringLiteral("Global");

// The two file() overloads share one folder: a text names a file as it is, while a SpecialFile
// gets a name from its enum value, such as special-0 for the FIFO. The kinds lie side by side, so
// the code after the loops still finds the FIFO.
class SpecialFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A file name for each kind of special file.
    QString file(const SpecialFile& special) const { return dir.filePath(QStringLiteral("special-%1").arg(int(special.kind))); }
};

} // namespace

TEST_F(SpecialFiles, SettingsFileIsNeitherReadNorReplaced)
{
    for (const SpecialFile& special : kSpecialFiles) {
        SCOPED_TRACE(special.name);
        const QString path = file(special);
        ASSERT_TRUE(makeSpecialFile(special.kind, path));
        // fileType() does not follow links, so a link swapped for a regular file would show as a
        // changed type.
        const mode_t type = fileType(path);
        ProfileFile settings(path);
        EXPECT_FALSE(settings.readable());
        EXPECT_EQ(settings.readString(G, QStringLiteral("ET1"), QStringLiteral("Team1")), QStringLiteral("Team1"));
        settings.writeString(G, QStringLiteral("ET1"), QStringLiteral("x"));
        EXPECT_FALSE(settings.save());
        EXPECT_EQ(fileType(path), type);
    }
    // A FIFO that someone writes to is no more read than one nobody does.
    const QString fifo = file(kSpecialFiles[0]);
    // Opening for reading and writing makes the test its own reader; opening for writing alone
    // without blocking fails while nobody reads the FIFO. The 17 bytes then wait inside, so a
    // ProfileFile that read them would return "fed".
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "[Global]\nET1=fed\n", 17), 17);
    EXPECT_EQ(ProfileFile(fifo).readString(G, QStringLiteral("ET1"), QStringLiteral("Team1")), QStringLiteral("Team1"));
    ::close(writer);
}

TEST_F(SpecialFiles, TradeLogIsNeitherWrittenNorReplaced)
{
    for (const SpecialFile& special : kSpecialFiles) {
        SCOPED_TRACE(special.name);
        const QString path = file(special);
        ASSERT_TRUE(makeSpecialFile(special.kind, path));
        const mode_t type = fileType(path);
        const auto error = storage::appendToTradeLog(path, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
        ASSERT_TRUE(error);
        const QString reason = special.kind == SpecialKind::Folder ? QStringLiteral("Is a directory")
                                                                   : QStringLiteral("Not a regular file");
        EXPECT_EQ(*error, QStringLiteral("Cannot write to the trade log %1: %2").arg(path, reason));
        EXPECT_EQ(fileType(path), type);
    }
    // A FIFO with a reader gets nothing either.
    const QString fifo = file(kSpecialFiles[0]);
    // With a reader present, opening the FIFO for writing would succeed even without blocking, so
    // the refusal has to rest on the file's type.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(storage::appendToTradeLog(fifo, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n")));
    char byte;
    // Zero means end of file: the FIFO is empty and no writer holds it open. A byte that got
    // through would give 1, and a writer still open would give -1.
    EXPECT_EQ(::read(reader, &byte, 1), 0);
    ::close(reader);
}

namespace {

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

} // namespace

TEST_F(SpecialFiles, OversizedSettingsStartWithDefaultsAndStayUntouched)
{
    const QByteArray settings = "[Global]\r\nET1=stored\r\n";
    const struct {
        const char* name;
        QByteArray start; // written first
        qint64 size;      // then the file is extended to this size
    } cases[] = {
        {"one byte over the limit", settings, ProfileFile::kMaxFileSize + 1},
        {"sparse 64 GiB", settings, qint64(64) << 30},
        {"50 MiB of line breaks", QByteArray(50 << 20, '\n'), 50 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("brelkin.ini");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.start), c.start.size());
            // Growing a file this way writes no data, so where sparse files are supported the 64
            // GiB take next to no space. The 50 MiB case already has its full size and stays as it
            // is.
            ASSERT_TRUE(f.resize(c.size));
        }
        // Hashing 64 GiB would take far too long, so for that case the size alone has to show that
        // the file was left as it was.
        const bool small = c.size < (qint64(1) << 30);
        const QByteArray before = small ? hashOf(path) : QByteArray();
        // From here on this name hides the fixture's file(), so the path has to be taken before
        // it.
        ProfileFile file(path);
        // This is a regular file, so readable() is true and the size is what stops it. In the
        // first two cases ET1=stored lies at the very start, yet the default comes back: no part
        // of an oversized file is used.
        EXPECT_TRUE(file.tooLarge());
        EXPECT_TRUE(file.readable());
        EXPECT_EQ(file.readString(G, QStringLiteral("ET1"), QStringLiteral("Team1")), QStringLiteral("Team1"));
        file.writeString(G, QStringLiteral("ET1"), QStringLiteral("new"));
        EXPECT_FALSE(file.save());
        EXPECT_EQ(QFileInfo(path).size(), c.size);
        if (small) {
            EXPECT_EQ(hashOf(path), before);
        }
    }
}

TEST_F(SpecialFiles, SettingsUpToTheLimitAreReadAndNeverSavedBeyondIt)
{
    const QString path = file("brelkin.ini");
    const QByteArray head = "[Global]\r\nET1=stored\r\n;";
    // The filler is one long comment line: 23 bytes of head, the x characters and the closing CR
    // LF add up to exactly the limit, the largest size still read.
    const QByteArray full = head + QByteArray(ProfileFile::kMaxFileSize - head.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(full.size(), ProfileFile::kMaxFileSize);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(full);
    }
    ProfileFile file(path);
    EXPECT_FALSE(file.tooLarge());
    EXPECT_TRUE(file.nearlyFull());
    EXPECT_EQ(file.readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("stored"));
    // The same length: saved.
    file.writeString(G, QStringLiteral("ET1"), QStringLiteral("STORED"));
    ASSERT_TRUE(file.save());
    // Longer: the file could not be read again, so it is kept as it was.
    ProfileFile again(path);
    // "longer!" has seven letters where "STORED" has six, which puts the file a single byte over
    // the limit.
    again.writeString(G, QStringLiteral("ET1"), QStringLiteral("longer!"));
    EXPECT_FALSE(again.save());
    // The reason is the limit, not the disk.
    EXPECT_EQ(again.refusal(), QStringLiteral("with your settings the file would be larger than 1 MiB, the most Brelkin "
                                              "reads, so it is kept as it was; remove lines Brelkin does not use to make room"));
    EXPECT_EQ(ProfileFile(path).readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("STORED"));
}

// Within a few kilobytes of the limit the next save may not fit: said at
// the start, while the file is still read.
TEST_F(SpecialFiles, SettingsNearTheLimitAreReadAndFlagged)
{
    const QString path = file("brelkin.ini");
    const QByteArray head = "[Global]\r\nET1=stored\r\n;";
    // The flag goes up once fewer than kSaveRoom bytes are left: at exactly kMaxFileSize -
    // kSaveRoom it is still down, and one byte more raises it. The first size has no filler, since
    // the head and CR LF use it up.
    const struct {
        qsizetype size;
        bool nearlyFull;
    } cases[] = {
        {qsizetype(head.size()) + 2, false},
        {ProfileFile::kMaxFileSize - ProfileFile::kSaveRoom, false},
        {ProfileFile::kMaxFileSize - ProfileFile::kSaveRoom + 1, true},
        {ProfileFile::kMaxFileSize, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(head + QByteArray(c.size - head.size() - 2, 'x') + "\r\n");
        }
        const ProfileFile file(path);
        EXPECT_EQ(file.nearlyFull(), c.nearlyFull);
        EXPECT_EQ(file.readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("stored"));
    }
}
