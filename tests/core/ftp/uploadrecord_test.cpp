// The upload record without a server: page fingerprints that leave out only the generator
// comment line, the record file (readable key, no password, damaged files counting as no
// record, failed saves reported). Which files count as changed is tested against the servers.
#include "ftp/ftpclient.h"
#include "ftp/galleryupload.h"
#include "ftp/uploadrecord.h"
#include "gallery/pagefile.h"
#include "gallery/templates.h"
#include "net/ftpaddress.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A built-in picture page as a run at `when` writes it.
QByteArray generatedPage(const QDateTime& when, const QString& caption)
{
    QString page = joinPageLines(mBild());
    PageStamp stamp = PageStamp::forRun(when);
    HTMLInit(page, stamp);
    page.replace(QStringLiteral("[bezeichnung]"), caption);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.htm"));
    writePageFile(path, page);
    return readBytes(path);
}

StoredFile fingerprintOf(const QString& path)
{
    const std::optional<StoredFile> f = fileFingerprint(path, isPageName(path));
    EXPECT_TRUE(f.has_value()) << path.toStdString();
    return f.value_or(StoredFile{});
}

const UploadRecordKey kKey{QStringLiteral("ftp.example.org"), 2121, QStringLiteral("lumi"),
                           QStringLiteral("/web")};

} // namespace

TEST(UploadRecordFingerprint, PagesLeaveOutOnlyTheGeneratorLine)
{
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5, 7));
    const QDateTime evening(QDate(2024, 3, 5), QTime(21, 45, 59));
    const QByteArray first = generatedPage(morning, QStringLiteral("Lake"));
    const QByteArray later = generatedPage(evening, QStringLiteral("Lake"));
    ASSERT_NE(first, later); // the generator line holds the time
    writeBytes(path("a.htm"), first);
    writeBytes(path("b.htm"), later);
    writeBytes(path("c.HTML"), generatedPage(evening, QStringLiteral("Sea")));
    // The same bytes under a name that is no page: every byte counts.
    writeBytes(path("a.txt"), first);
    writeBytes(path("b.txt"), later);

    EXPECT_EQ(fingerprintOf(path("a.htm")).sha256, fingerprintOf(path("b.htm")).sha256);
    EXPECT_EQ(fingerprintOf(path("a.htm")).size, first.size()); // the size is the whole file
    EXPECT_NE(fingerprintOf(path("a.htm")).sha256, fingerprintOf(path("c.HTML")).sha256);
    EXPECT_NE(fingerprintOf(path("a.txt")).sha256, fingerprintOf(path("b.txt")).sha256);

    // Only one line is left out: a second generator line, or one inside other text, counts.
    const QByteArray line = first.mid(first.indexOf("<!--"));
    const QByteArray comment = line.left(line.indexOf('\n') + 1);
    ASSERT_TRUE(comment.startsWith("<!-- *** generated with Lumivista (")) << comment.constData();
    writeBytes(path("twice1.htm"), first + comment);
    const QByteArray otherComment = QByteArray(comment).replace("Lumivista (", "Lumivista (X");
    writeBytes(path("twice2.htm"), first + otherComment);
    EXPECT_NE(fingerprintOf(path("twice1.htm")).sha256, fingerprintOf(path("twice2.htm")).sha256);
    writeBytes(path("inline1.htm"), "<p>" + comment);
    writeBytes(path("inline2.htm"), "<p>" + otherComment);
    EXPECT_NE(fingerprintOf(path("inline1.htm")).sha256, fingerprintOf(path("inline2.htm")).sha256);

    EXPECT_FALSE(fileFingerprint(path("missing.htm")).has_value());
    EXPECT_FALSE(fileFingerprint(dir.path()).has_value());
}

TEST(UploadRecordFile, KeepsTheKeyReadableAndNeverAPassword)
{
    QTemporaryDir dir;
    const FtpAddress address = parseFtpAddress(
        QStringLiteral("ftp://lumi:s3cret@FTP.Example.org:2121"), QString(), QString());
    FTPClient ftp;
    ftp.setHost(address.host);
    ftp.setPort(address.port);
    ftp.setUsername(address.user);
    ftp.setPassword(address.password);
    EXPECT_EQ(UploadRecordKey::of(ftp, QStringLiteral("/web")), kKey);

    UploadRecord record(kKey, dir.path());
    EXPECT_FALSE(record.load());
    const QByteArray hash(32, '\x5a');
    record.setFile(QStringLiteral("index.htm"), {120, hash});
    record.setFile(QStringLiteral("image1/tn 100%\n.jpg"), {0, hash});
    QString error;
    ASSERT_TRUE(record.save(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(record.path())
                    .fileName()
                    .contains(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.txt$"))));
    EXPECT_EQ(QFileInfo(record.path()).absolutePath(), QDir(dir.path()).absolutePath());
    const QByteArray text = readBytes(record.path());
    for (const char* part : {"Host: ftp.example.org\n", "Port: 2121\n", "User: lumi\n",
                             "Folder: /web\n", "\tindex.htm\n", "\timage1/tn 100%25%0A.jpg\n"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.constData();
    EXPECT_FALSE(text.contains("s3cret"));

    UploadRecord again(kKey, dir.path());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.count(), 2);
    EXPECT_EQ(again.file(QStringLiteral("image1/tn 100%\n.jpg")), (StoredFile{0, hash}));
    EXPECT_EQ(again.file(QStringLiteral("index.htm")), (StoredFile{120, hash}));
    // Another folder on the same server has a record of its own.
    UploadRecordKey other = kKey;
    other.baseFolder = QStringLiteral("/web2");
    EXPECT_NE(UploadRecord(other, dir.path()).path(), record.path());
}

TEST(UploadRecordFile, DamagedOrUnreadableRecordCountsAsNone)
{
    QTemporaryDir dir;
    UploadRecord record(kKey, dir.path());
    record.setFile(QStringLiteral("index.htm"), {10, QByteArray(32, 'a')});
    QString error;
    ASSERT_TRUE(record.save(&error));
    const QByteArray good = readBytes(record.path());
    QByteArray otherServer = good;
    otherServer.replace("Port: 2121", "Port: 21");
    const QByteArray damaged[] = {
        QByteArray("\x00\xff garbage", 10),
        good.left(good.size() - 1),                   // cut short
        good.left(good.lastIndexOf("End:")),          // its end line gone
        QByteArray(good).replace("End: 1", "End: 2"), // a line gone
        QByteArray(good).replace("\n10\t", "\n-1\t"),
        QByteArray(good).replace(QByteArray(32, 'a').toHex(), "xyz"),
        otherServer,
    };
    for (const QByteArray& bytes : damaged) {
        writeBytes(record.path(), bytes);
        UploadRecord read(kKey, dir.path());
        QString problem;
        EXPECT_FALSE(read.load(&problem)) << bytes.constData();
        EXPECT_TRUE(read.isEmpty());
        EXPECT_TRUE(problem.contains(QStringLiteral("every file counts as changed")))
            << problem.toStdString();
        EXPECT_EQ(changedEntries({QStringLiteral("index.htm")}, dir.path(), read,
                                 {{QStringLiteral("index.htm"), 10}}),
                  QList<bool>{true});
    }
    // A folder where the file should be cannot be read (nor replaced).
    QFile::remove(record.path());
    QDir().mkpath(record.path());
    UploadRecord unreadable(kKey, dir.path());
    QString problem;
    EXPECT_FALSE(unreadable.load(&problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST(UploadRecordKeeper, RecordsStoredEntriesAndReportsAFailedSave)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("gallery"));
    writeBytes(source + QStringLiteral("/index.htm"), "<html>\r\n</html>\r\n");
    writeBytes(source + QStringLiteral("/image1/a.jpg"), "jpeg");
    UploadEntryList entries(
        {QStringLiteral("index.htm"), QStringLiteral("image1/a.jpg"), QStringLiteral("gone.jpg")});
    const QString records = dir.filePath(QStringLiteral("data/uploads"));
    {
        UploadRecordKeeper keeper(kKey, entries, source, records);
        keeper.fileStored(1);
        keeper.fileStored(2); // vanished before it could be read: not recorded
        keeper.fileStored(7); // no such entry
        EXPECT_TRUE(keeper.finish()) << keeper.errorMessage().toStdString();
    }
    UploadRecord record(kKey, records);
    ASSERT_TRUE(record.load());
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(record.file(QStringLiteral("image1/a.jpg")),
              fileFingerprint(source + QStringLiteral("/image1/a.jpg")));

    // The records' folder cannot be made: the save fails with a message, nothing throws.
    writeBytes(dir.filePath(QStringLiteral("blocked")), "a file, not a folder");
    UploadRecordKeeper blocked(kKey, entries, source,
                               dir.filePath(QStringLiteral("blocked/uploads")));
    blocked.fileStored(0);
    EXPECT_FALSE(blocked.finish());
    EXPECT_TRUE(blocked.errorMessage().startsWith(
        QStringLiteral("The record of stored files could not be saved: ")))
        << blocked.errorMessage().toStdString();
}
