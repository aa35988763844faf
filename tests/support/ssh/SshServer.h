#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// An OpenSSH server on 127.0.0.1 and a free port, in a temporary folder of its own, ended with the object. It runs
/// without privileges (as nobody when the tests run as root) and logs people in through PAM with real passwords.
/// Its one account has a home folder in that temporary folder, a login shell, the password Password() and the public
/// halves of KeyFile(false) and KeyFile(true), whose pass phrase is Passphrase().
class CSshServer {
public:
    struct SOptions {
        /// Off: the server offers keyboard-interactive logins, but not password ones.
        bool passwordLogins = true;
        /// On: the account can run nothing but the SFTP server.
        bool sftpOnly = false;
        /// On: the account's commands find the programs in the home folder's ".bin" before the system's.
        bool homeCommandsFirst = false;
    };

    explicit CSshServer(SOptions options);
    CSshServer() : CSshServer(SOptions{}) {}
    CSshServer(const CSshServer&) = delete;
    CSshServer& operator=(const CSshServer&) = delete;
    ~CSshServer();

    /// Waits until the server takes connections. False, with the reason in Error(), when it does not.
    bool Start();
    /// Ends the server and every session it runs.
    void Stop();
    /// Ends the sessions, as a server does that closes idle connections; new ones are taken.
    void EndSessions();
    /// The next Start uses a new host key.
    void ReplaceHostKey();

    int Port() const { return m_port; }
    qint64 ProcessId() const { return m_process ? m_process->processId() : 0; }
    /// What the server has written to its log so far.
    QByteArray ServerLog() const;
    /// Waits until the server's log holds the text after its first bytes; false when it does not come.
    bool WaitForLog(const QByteArray& text, int after = 0) const;
    static QString User() { return "ann"; }
    static QString Password() { return "Open sesame"; }
    static QString Passphrase() { return "pass phrase"; }
    QString KeyFile(bool withPassphrase) const;
    /// What the server has logged, for a failure's message.
    QString Error() const { return m_error; }

    /// The account's home folder: the SFTP root of the client.
    QString Home() const;
    QString PathOf(const QString& relative) const { return Home() + '/' + relative; }
    QByteArray Read(const QString& relative) const;
    void Write(const QString& relative, const QByteArray& data) const;
    void MakeFolder(const QString& relative) const;
    bool Exists(const QString& relative) const;
    /// Lets the server's account own what the test has put in its home folder.
    void HandOver(const QString& relative) const;

private:
    QString Path(const QString& name) const { return m_folder.filePath(name); }
    bool Prepare();
    /// Starts the program with the arguments and waits for its greeting.
    bool Launch(QStringList arguments);
    bool RunKeygen(const QString& file, const QString& passphrase);
    /// Takes away what the password wrapper kept for the server's processes, which have ended.
    void RemovePamFolders() const;

    const SOptions m_options;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    bool m_prepared = false;
    QString m_error;
};

/// The process ids of the process's descendants, deepest first.
std::vector<qint64> DescendantsOf(qint64 pid);
/// A free port on 127.0.0.1 at the time of the call.
int FindFreePort();
/// Waits until something on 127.0.0.1 answers at the port with the text, or the process ends.
bool WaitForBanner(QProcess& process, int port, const QByteArray& banner, QString& error);
