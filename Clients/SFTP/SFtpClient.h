#pragma once

#include "Clients/ClientBase.h"
#include "Clients/ServerParams.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct ssh_session_struct;
struct sftp_session_struct;

/// The client of an SSH server's SFTP subsystem. Its remote paths are relative to the user's home folder there: "/" is
/// the home folder itself. Permissions are changed by running chmod, so an account without a shell cannot change them.
///
/// Before any credential is sent, the server's host key is checked against .ssh/known_hosts in the home folder that Qt
/// reports; a key seen for the first time is added, a changed one refuses the connection.
class CSFtpClient final : public CClientBase {
public:
    /// GUI thread.
    explicit CSFtpClient(QB::Explorer::IClientOwner* owner);
    ~CSFtpClient() override;

    /// Also notices, without waiting, a connection that the server has closed while the client was idle.
    int IsConnected(int unused) override;

private:
    struct SSshSessionFree {
        void operator()(ssh_session_struct* session) const;
    };
    struct SSftpSessionFree {
        void operator()(sftp_session_struct* session) const;
    };

    /// One entry of a remote folder as the server describes it.
    struct SRemoteEntry {
        std::wstring name;
        /// The SFTP file type: 1 a file, 2 a folder, 3 a link.
        int type = 0;
        qint64 size = 0;
        std::wstring permissions;
        QDateTime modified;
    };

    /// What made the watch end the library's wait.
    enum class EWatchEnd { None, Stalled, Cancelled };

    /// libssh waits for the server's reply to an SFTP request for as long as the connection stands, whatever its
    /// time-out says, and a connection that goes silent without a reset stands for a long while. The watch, a thread
    /// of the client's own, ends such a wait by shutting the socket down: after the stall limit without progress, and,
    /// in a transfer, once a stop has been asked for and the transfer has not ended by itself within a second. The
    /// connection is lost then.
    struct SWatch {
        std::mutex mutex;
        std::condition_variable wake;
        int depth = 0;
        bool cancellable = false;
        bool quit = false;
        /// The steady clock's count at the last progress; an atomic of its own, as a transfer sets it after every
        /// block and must not wait for the watch's lock to do so.
        std::atomic<std::chrono::steady_clock::rep> lastProgress{0};
        std::optional<std::chrono::steady_clock::time_point> stopSeen;
        EWatchEnd ended = EWatchEnd::None;
        std::thread thread;
    };

    void LogLine(const std::wstring& message, QB::SDK::EMessageLevel level, const std::wstring& path) override;
    void OnAbandoned() override;

    bool OpenConnection(const CConnectionRecord& record) override;
    void CloseConnection() override;
    bool HasSession() const override { return m_sftp && !m_connectionLost; }

    bool ListFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder) override;
    bool IsLink(const CFileData& entry) const override;
    bool Rename(const std::wstring& oldPath, const std::wstring& newName) override;
    bool MakeFolder(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName) override;
    bool MakeEmptyFile(const std::wstring& path, bool makeUnique, std::wstring* outName) override;
    bool Remove(const std::wstring& path, bool isFolder) override;
    bool SetMode(const std::wstring& path, int mode) override;

    SEntryInfo GetRemoteInfo(const std::wstring& path, bool isFolder) override;
    bool ListForDownload(CFileDataArray& out, const STransfer& folder) override;
    bool MakeTargetFolder(const STransfer& folder, bool isMerge, bool& isNew) override;
    bool DownloadFile(const STransfer& file, qint64 size) override;
    bool UploadFile(const STransfer& file, qint64 size) override;
    bool ListStoredFiles(std::map<std::wstring, qint64>& sizes, const std::wstring& folder) override;
    void LogUploaded(const std::wstring& remote) override;
    /// Writes the file and closes it; sent counts the bytes that the server took.
    bool SendFile(const STransfer& file, qint64 size, qint64& sent);

    /// 1 when the entry exists; the path is joined to the home folder as it is. The last two are not used.
    int Exists(const std::wstring& path, int isFolder, int unused1 = 0, int unused2 = 0);
    /// knownAbsent: the caller has just found that nothing is there. isNew, when given, tells whether this call made
    /// the folder.
    bool MakeFolderAt(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName,
                      bool knownAbsent, bool* isNew);
    /// Runs a command with its input closed, and gives what it wrote to its error output and its exit status. 1 when
    /// the command ran to its end, however long that took; 0 also when the person cancelled or the client was released
    /// first.
    int ExecCommand(const std::wstring& command, std::wstring* output, int* exitStatus = nullptr);

    bool ConnectSocket();
    bool CheckHostKey();
    bool Authenticate();
    bool AuthenticateByKey(const std::wstring& keyFile);
    bool AuthenticateKeyboardInteractive();
    bool StartSftp();
    void FreeSessions();

    /// The path on the server of a path below the home folder.
    std::wstring Resolve(const std::wstring& path) const;
    static std::string Encoded(const std::wstring& text);
    std::wstring SshErrorText() const;
    /// Logs the library's last error. One that says the connection has gone ends the connection instead, once the
    /// running hook has let go of its handles (see Settle). Names of files never count for that.
    void LogSshError(const std::wstring& path);
    void LogSshText(const std::wstring& text, const std::wstring& path);
    /// Logs the message, unless the library's last error says that the connection has gone.
    void LogFailure(const std::wstring& message, const std::wstring& path);
    static bool IsConnectionLostText(const std::wstring& text);
    /// Runs the body of a hook under the watch, and then lets a connection go that the body found lost.
    bool Settle(const std::function<bool()>& body);
    void Watch();
    /// The operation in hand has made progress.
    void Touch();
    /// Makes a stop end the operation in hand.
    void WatchForStop();
    /// Why the watch ended the operation in hand, if it did; the connection is then lost.
    EWatchEnd WatchEnd();
    /// The lines of a transfer that failed: the watch's reason, or else the library's.
    void LogTransferFailure(const STransfer& file, const std::wstring& errorPath);
    void ShutSocketDown();
    /// Whether the last failure was the server's answer that the entry is there already.
    bool FailedAsExisting(const std::string& resolved) const;

    /// Reads a whole folder; false when it could not be opened or was cut off.
    bool ReadFolder(const std::wstring& resolved, const std::wstring& errorPath, std::vector<SRemoteEntry>& out);
    /// Both log their own failures.
    bool RemoveFolder(const std::wstring& path);
    bool RemoveFile(const std::string& resolved, const std::wstring& path);
    bool RemoveEntry(const std::wstring& path, bool isFolder);

    CServerParams m_params;
    std::wstring m_keyFile;
    std::wstring m_home;
    /// Replaced and freed under m_socketLock, so that OnAbandoned, in the GUI thread, can shut the session's socket
    /// down to end the library's waits; used otherwise only by the operation that holds the client's lock.
    std::unique_ptr<ssh_session_struct, SSshSessionFree> m_ssh;
    std::unique_ptr<sftp_session_struct, SSftpSessionFree> m_sftp;
    std::mutex m_socketLock;
    /// Set when the library said that the connection has gone, until Settle has ended it.
    bool m_connectionLost = false;
    SWatch m_watch;
};
