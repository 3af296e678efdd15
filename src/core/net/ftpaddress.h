// The FTP address as the user types it ("ftp://user:pw@host:2121") and the "ftp://" URL
// of a connection; shared by the project (which keeps the address without its password),
// the FTP window and the command line upload.
#pragma once

#include <QString>

// The protocol an address selects: "sftp://" SFTP, anything else ("ftp://", no scheme) FTP.
enum class RemoteProtocol
{
    Ftp,
    Sftp
};

// The protocol of an address as the user typed it (the scheme, case ignored).
RemoteProtocol addressProtocol(const QString& address);
// The port a protocol uses unless the address names one: 21 or 22.
quint16 defaultPort(RemoteProtocol protocol);

struct FtpAddress
{
    RemoteProtocol protocol = RemoteProtocol::Ftp;
    QString host;
    quint16 port = 21;
    QString user;
    QString password;
};

// Reads an address of the form [scheme "://"][user[":" password]"@"]host[":" port].
// "sftp://" selects SFTP (port 22 unless given); any other scheme or none FTP (port 21).
// `user` and `password` (the window's fields) apply unless the address holds user info;
// an empty user becomes "anonymous". A path after the host stays part of the host.
// Raises LumiError for a port above 65535.
FtpAddress parseFtpAddress(const QString& address, const QString& user, const QString& password);

// The address and user name as the project keeps them and messages show them. A password
// typed into the address ("ftp://alice:s3cret@host:2121") is for the login only: it is
// taken out ("ftp://host:2121"), and the address's user name moves to `user` when that is
// empty or the same name; otherwise the name stays in the address ("ftp://bob@host").
// An address without a password comes back unchanged.
struct FtpAddressFields
{
    QString address;
    QString user;
    QString password;           // the password taken out of the address
    bool passwordTaken = false; // the address held one (it may have been empty)
    bool userMoved = false;     // the address holds no user info any more
};
FtpAddressFields withoutAddressPassword(const QString& address, const QString& user);

// "ftp://" (or "sftp://") [user [":" password] "@"] host [":" port]; empty when the host is
// empty. The user info is left out for "anonymous" without a password, the port when it is
// the protocol's own.
QString ftpAddressUrl(const QString& host, quint16 port, const QString& user,
                      const QString& password, RemoteProtocol protocol = RemoteProtocol::Ftp);
