#pragma once

#include "Explorer/Common/ConnectionRecord.h"

#include <QByteArray>
#include <QString>

#include <string>

/// A server that a test started on 127.0.0.1, with a folder on this disk behind it. It is ended when the object goes.
/// Any server of the explorer's connection types can stand behind it, so that one suite of behaviours serves all.
class CTestServer {
public:
    virtual ~CTestServer() = default;

    /// What kind of server this is and how it is reached, for the names of test cases.
    virtual QString Name() const = 0;
    /// A record that reaches the server and logs in.
    virtual CConnectionRecord Record() const = 0;
    /// The folder on this disk that the server serves.
    virtual QString Folder() const = 0;
    /// That folder as the server names it: "/" where it is the server's root, else its path on the disk.
    virtual std::wstring RemoteRoot() const = 0;

    /// The server's name of an entry below the folder, given with "/" between its parts.
    std::wstring RemotePath(const QString& relative) const;
    QString DiskPath(const QString& relative) const;
    /// Empty for a file that is not there.
    QByteArray Read(const QString& relative) const;
    /// Makes the folders on the way.
    bool Write(const QString& relative, const QByteArray& data) const;
    bool MakeFolder(const QString& relative) const;
    bool Exists(const QString& relative) const;
    bool IsFolder(const QString& relative) const;

protected:
    /// Called for each entry that Write or MakeFolder made, with the folders on its way: a server that runs as
    /// another user takes them over here, so that it can change them.
    virtual void HandOver(const QString& /*relative*/) const {}
};
