#pragma once

#include "tests/support/UploadFault.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/// A scripted SFTP server on 127.0.0.1 for the faults that OpenSSH makes on no one's demand: a folder whose name ends
/// in "hostile" lists entries named "../escape", "a/b", "" and "." besides its own, and a folder whose name ends in
/// "cut" fails on the second read of its listing (after 128 entries), one whose name ends in "twice" lists its
/// entries twice, and a rename into a folder whose name ends in "replacing" replaces an entry of the new name. Any user
/// logs in with Password().
class CScriptedSftpServer {
public:
    CScriptedSftpServer() = default;
    CScriptedSftpServer(const CScriptedSftpServer&) = delete;
    CScriptedSftpServer& operator=(const CScriptedSftpServer&) = delete;
    ~CScriptedSftpServer();

    /// False, with the reason in Error(), when the server does not listen.
    bool Start();
    int Port() const { return m_port; }
    static QString Password() { return "scripted"; }
    QString Error() const { return m_error; }
    /// The account's home folder.
    QString Home() const { return m_folder.filePath("home"); }
    /// The fault for the uploads that begin from now on.
    bool SetUploadFault(EUploadFault fault, qint64 bytes = 0) const
    {
        return WriteUploadFault(m_folder.filePath("upload-fault"), fault, bytes);
    }
    /// The kinds of the requests that the server was sent, oldest first: "OPEN", "READ", "STAT" and so on.
    QStringList Requests() const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
