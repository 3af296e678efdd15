// The address field: user info, passwords with ":" and "@", ports, and the URL back.
#include "net/ftpaddress.h"
#include "util/error.h"

#include <QList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
const QString kUser = QStringLiteral("fielduser");
const QString kPw = QStringLiteral("fieldpw");
} // namespace

TEST(FtpAddress, SchemeUserPasswordWithColonAndPort)
{
    const FtpAddress a =
        parseFtpAddress(QStringLiteral("ftp://joe:pa:ss:word@example.org:2121"), kUser, kPw);
    EXPECT_EQ(a.host, QStringLiteral("example.org"));
    EXPECT_EQ(a.port, 2121);
    EXPECT_EQ(a.user, QStringLiteral("joe"));
    EXPECT_EQ(a.password, QStringLiteral("pa:ss:word"));
}

TEST(FtpAddress, SplitAtTheLastAtSign)
{
    const FtpAddress a = parseFtpAddress(QStringLiteral("joe@home.de:p@ss@host"), kUser, kPw);
    EXPECT_EQ(a.user, QStringLiteral("joe@home.de"));
    EXPECT_EQ(a.password, QStringLiteral("p@ss"));
    EXPECT_EQ(a.host, QStringLiteral("host"));
}

TEST(FtpAddress, FieldsAnonymousAndUserInfoWithoutPassword)
{
    FtpAddress a = parseFtpAddress(QStringLiteral("host"), QString(), kPw);
    EXPECT_EQ(a.user, QStringLiteral("anonymous"));
    EXPECT_EQ(a.password, kPw);
    EXPECT_EQ(a.port, 21);

    a = parseFtpAddress(QStringLiteral("host"), kUser, kPw);
    EXPECT_EQ(a.user, kUser);
    EXPECT_EQ(a.password, kPw);

    // User info overrides both fields even without a password.
    a = parseFtpAddress(QStringLiteral("joe@host"), kUser, kPw);
    EXPECT_EQ(a.user, QStringLiteral("joe"));
    EXPECT_EQ(a.password, QString());

    // "@host": empty user info gives anonymous with an empty password.
    a = parseFtpAddress(QStringLiteral("@host"), kUser, kPw);
    EXPECT_EQ(a.user, QStringLiteral("anonymous"));
    EXPECT_EQ(a.password, QString());
}

TEST(FtpAddress, PortsAndPaths)
{
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host:abc"), kUser, kPw).port, 21);
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host:"), kUser, kPw).port, 21);
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host:0"), kUser, kPw).port, 21);
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host:-5"), kUser, kPw).port, 21);
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host:2121/www"), kUser, kPw).port, 2121);
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host:65535"), kUser, kPw).port, 65535);
    EXPECT_THROW(parseFtpAddress(QStringLiteral("host:65536"), kUser, kPw), LumiError);
    EXPECT_THROW(parseFtpAddress(QStringLiteral("host:99999999999999999999"), kUser, kPw),
                 LumiError);
    EXPECT_EQ(parseFtpAddress(QStringLiteral("host/www"), kUser, kPw).host,
              QStringLiteral("host/www"));
    // A second "://" cuts the rest off.
    EXPECT_EQ(parseFtpAddress(QStringLiteral("ftp://host://x"), kUser, kPw).host,
              QStringLiteral("host"));
}

TEST(FtpAddress, UrlOfTheConnection)
{
    EXPECT_EQ(ftpAddressUrl(QString(), 21, kUser, kPw), QString());
    EXPECT_EQ(ftpAddressUrl(QStringLiteral("host"), 21, QStringLiteral("anonymous"), QString()),
              QStringLiteral("ftp://host"));
    EXPECT_EQ(ftpAddressUrl(QStringLiteral("host"), 21, QStringLiteral("anonymous"),
                            QStringLiteral("me@x")),
              QStringLiteral("ftp://anonymous:me@x@host"));
    EXPECT_EQ(ftpAddressUrl(QStringLiteral("host"), 2121, QStringLiteral("anonymous"), QString()),
              QStringLiteral("ftp://host:2121"));
    EXPECT_EQ(ftpAddressUrl(QStringLiteral("host"), 21, QStringLiteral("joe"), QString()),
              QStringLiteral("ftp://joe@host"));
    EXPECT_EQ(ftpAddressUrl(QStringLiteral("host"), 21, QString(), QStringLiteral("pw")),
              QStringLiteral("ftp://host"));
}

TEST(FtpAddress, PasswordTakenOutOfTheAddressForTheProjectAndMessages)
{
    struct Case
    {
        QString address, user, keptAddress, keptUser, password;
        bool moved;
    };
    const QList<Case> cases{
        {u"ftp://alice:s3cret@host:2121"_s,
         {},
         u"ftp://host:2121"_s,
         u"alice"_s,
         u"s3cret"_s,
         true},
        {u"alice:pa:ss@w@host"_s, u"alice"_s, u"host"_s, u"alice"_s, u"pa:ss@w"_s, true},
        {u":s3cret@host"_s, {}, u"host"_s, {}, u"s3cret"_s, true},
        // Another name in the user field: the address keeps its name, without the password.
        {u"ftp://alice:s3cret@host"_s, u"bob"_s, u"ftp://alice@host"_s, u"bob"_s, u"s3cret"_s,
         false},
    };
    for (const Case& c : cases) {
        const FtpAddressFields kept = withoutAddressPassword(c.address, c.user);
        EXPECT_EQ(kept.address, c.keptAddress) << c.address.toStdString();
        EXPECT_EQ(kept.user, c.keptUser) << c.address.toStdString();
        EXPECT_EQ(kept.password, c.password) << c.address.toStdString();
        EXPECT_TRUE(kept.passwordTaken);
        EXPECT_EQ(kept.userMoved, c.moved) << c.address.toStdString();
        if (!c.moved)
            continue;
        // The kept fields with the password in its own field log in the same way.
        const FtpAddress before = parseFtpAddress(c.address, c.user, kPw);
        const FtpAddress after = parseFtpAddress(kept.address, kept.user, kept.password);
        EXPECT_EQ(after.user, before.user);
        EXPECT_EQ(after.password, before.password);
        EXPECT_EQ(after.host, before.host);
        EXPECT_EQ(after.port, before.port);
    }
    for (const QString& plain : {u"ftp://alice@host"_s, u"host:2121"_s, QString()}) {
        const FtpAddressFields kept = withoutAddressPassword(plain, kUser);
        EXPECT_FALSE(kept.passwordTaken);
        EXPECT_EQ(kept.address, plain);
        EXPECT_EQ(kept.user, kUser);
    }
}

TEST(FtpAddress, SftpSchemeSelectsSftpOnPort22)
{
    const FtpAddress sftp = parseFtpAddress(u"sftp://alice@host"_s, kUser, kPw);
    EXPECT_EQ(sftp.protocol, RemoteProtocol::Sftp);
    EXPECT_EQ(sftp.port, 22);
    EXPECT_EQ(sftp.user, u"alice"_s);
    EXPECT_EQ(parseFtpAddress(u"SFTP://host:2222"_s, kUser, kPw).port, 2222);
    for (const QString& ftp : {u"ftp://host"_s, u"host"_s, u"host:22"_s}) {
        EXPECT_EQ(parseFtpAddress(ftp, kUser, kPw).protocol, RemoteProtocol::Ftp);
        EXPECT_EQ(addressProtocol(ftp), RemoteProtocol::Ftp);
    }
    EXPECT_EQ(parseFtpAddress(u"host"_s, kUser, kPw).port, 21);
    EXPECT_EQ(ftpAddressUrl(u"host"_s, 22, u"bob"_s, {}, RemoteProtocol::Sftp),
              u"sftp://bob@host"_s);
    EXPECT_EQ(ftpAddressUrl(u"host"_s, 2222, u"bob"_s, {}, RemoteProtocol::Sftp),
              u"sftp://bob@host:2222"_s);
    EXPECT_EQ(ftpAddressUrl(u"host"_s, 22, u"bob"_s, {}), u"ftp://bob@host:22"_s);
    // The address keeps its scheme when the password is taken out.
    EXPECT_EQ(withoutAddressPassword(u"sftp://bob:pw@host:2222"_s, QString()).address,
              u"sftp://host:2222"_s);
}
