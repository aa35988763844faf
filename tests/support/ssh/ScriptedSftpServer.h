#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/// A scripted SFTP server on 127.0.0.1 for the faults that OpenSSH makes on no one's demand: a folder whose name ends
/// in "hostile" lists entries named "../escape", "a/b", "" and "." besides its own, and a folder whose name ends in
/// "cut" fails on the second read of its listing (after 128 entries), and one whose name ends in "twice" lists its
/// entries twice. Any user logs in with Password().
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
    /// The kinds of the requests that the server was sent, oldest first: "OPEN", "READ", "STAT" and so on.
    QStringList Requests() const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
