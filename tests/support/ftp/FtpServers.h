#pragma once

#include "tests/support/ftp/TestServer.h"

#include "tests/support/ServerProcess.h"
#include "tests/support/UploadFault.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <optional>

/// The FTP servers that the tests start.
enum class EFtpServer {
    /// No MLSD, explicit TLS; anonymous, and not shut in its folder, so that the login folder is not the root.
    Vsftpd,
    /// MLSD and explicit TLS.
    Proftpd,
    /// ProFTPD with TLS from the first byte.
    ProftpdImplicit,
    /// pyftpdlib, with the faults of SScriptedFaults; its folder is its root.
    Scripted,
    /// Pure-FTPd, which shuts its users in their folders; it stores a name that ends in a blank with "_" in its place.
    PureFtpd,
};

/// What the scripted server does wrong. Only the scripted server knows them.
struct SScriptedFaults {
    /// Answers MLSD as a command it does not know.
    bool noMlsd = false;
    /// Has no MLSD, answers "NLST -al" with its long listing as vsftpd does, and shows a link there as what it points
    /// to, so that a link to a folder looks like a folder.
    bool longListsLinkTargets = false;
    /// Every listing sends the bytes of this file, whatever the folder.
    QString listingFile;
    /// Announces every MLSD listing and then sends nothing.
    bool stallListing = false;
    /// Closes the control connection once it has answered the first CWD.
    bool dropAfterCwd = false;
    /// Cuts both connections after this many bytes of a download; a shorter file arrives whole.
    std::optional<int> cutAfter;
    /// Bytes a second that a data connection carries each way; none when 0.
    int throttle = 0;
    /// Shows a certificate for another host name.
    bool foreignCertificate = false;
    /// Stores an upload whose name ends in a blank with "_" in its place, as Pure-FTPd does.
    bool blankToUnderscore = false;
};

/// An FTP server of its own for one test: on 127.0.0.1, a free port, a temporary folder and no further rights.
class CFtpTestServer final : public CTestServer {
public:
    /// ftpType is the connection's "FTP Type"; the scripted server speaks TLS when it is not "Standard".
    CFtpTestServer(EFtpServer kind, std::wstring ftpType, SScriptedFaults faults = {});
    ~CFtpTestServer() override;

    /// Starts the server and waits until it greets; false, with the reason in Error(), when it did not.
    bool Start();
    /// ProFTPD only, before Start: lists a link as what it points to ("ShowSymlinks off"), in MLSD and LIST alike.
    void ShowLinksAsTargets() { m_linksAsTargets = true; }
    QString Error() const { return m_error; }

    QString Name() const override;
    CConnectionRecord Record() const override;
    QString Folder() const override;
    std::wstring RemoteRoot() const override;

    int Port() const { return m_port; }
    /// The server's own process, whose children serve the sessions.
    qint64 ProcessId() const { return m_process.processId(); }
    std::wstring User() const;
    std::wstring Password() const { return L"Secret 1"; }
    /// The command lines that the scripted server received.
    QStringList ReceivedCommands() const;
    /// What the server wrote about itself, to explain a failure.
    QString ServerLog() const;
    /// The scripted server's fault for the uploads that begin from now on.
    bool SetUploadFault(EUploadFault fault, qint64 bytes = 0) const;

    /// A port on 127.0.0.1 that nothing listens on at the moment.
    static int FreePort();
    /// The certificate authorities that the client is to trust, made once per process and named by SSL_CERT_FILE.
    static void TrustTestCertificates();

private:
    bool Launch();
    bool WriteVsftpdConfig();
    bool WriteProftpdConfig();
    bool WritePureFtpdUsers();
    QStringList PureFtpdArguments() const;
    void HandOver(const QString& relative) const override;
    QStringList ScriptedArguments() const;
    bool WaitUntilReady();
    QString Place(const QString& name) const { return m_work.filePath(name); }

    const EFtpServer m_kind;
    const std::wstring m_ftpType;
    const SScriptedFaults m_faults;
    QTemporaryDir m_work;
    int m_port = 0;
    CServerProcess m_process;
    QString m_error;
    bool m_linksAsTargets = false;
};
