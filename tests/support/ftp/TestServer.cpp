/*
 * Reaches the files behind a test's server directly on the disk, so that a test can set up entries
 * and check what a client did. Names are resolved against Folder() for the disk and against
 * RemoteRoot() for the server, both supplied by the derived class. Whatever is made goes to
 * HandOver once it is complete.
 */
#include "tests/support/ftp/TestServer.h"

#include "Lib/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::wstring CTestServer::RemotePath(const QString& relative) const
{
    const std::wstring root = RemoteRoot();
    // A root of "/" is dropped before the slash is added: "a/b" becomes "/a/b", not "//a/b", while
    // under "/srv" it becomes "/srv/a/b".
    return (root == L"/" ? std::wstring() : root) + L'/' + ToWString(relative);
}

QString CTestServer::DiskPath(const QString& relative) const
{
    return QDir(Folder()).filePath(relative);
}

QByteArray CTestServer::Read(const QString& relative) const
{
    QFile file(DiskPath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CTestServer::Write(const QString& relative, const QByteArray& data) const
{
    const QString path = DiskPath(relative);
    QFile file(path);
    // The flush brings out errors that buffering would hide until the file is closed, after
    // success was reported.
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
        !file.flush())
        return false;
    HandOver(relative);
    return true;
}

bool CTestServer::MakeFolder(const QString& relative) const
{
    if (!QDir().mkpath(DiskPath(relative)))
        return false;
    HandOver(relative);
    return true;
}

bool CTestServer::Exists(const QString& relative) const
{
    return QFileInfo::exists(DiskPath(relative));
}

bool CTestServer::IsFolder(const QString& relative) const
{
    return QFileInfo(DiskPath(relative)).isDir();
}
