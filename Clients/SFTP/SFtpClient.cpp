#include "Clients/SFTP/SFtpClient.h"

#include "Clients/RemotePaths.h"
#include "Clients/SFTP/SshHandles.h"
#include "Explorer/Common/HostServices.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"
#include "SDK/OutputPane.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <set>

#include <sys/socket.h>

using namespace QB::Explorer;
using namespace QB::SDK;

namespace {

constexpr int kKeyboardInteractiveOffered = 0x10;
constexpr int kPasswordOrKeyboardInteractive = 0x12;
/// OpenSSH with PAM ends a keyboard-interactive login with rounds that hold no prompt; a server that asks for ever
/// gets no answer after these.
constexpr int kMaxKeyboardInteractiveRounds = 8;

QString KnownHostsFile()
{
    return QDir::homePath() + "/.ssh/known_hosts";
}

/// Makes the folder and the file of the known hosts, owner-only, where they are missing. libssh would make them with
/// whatever the process's umask allows.
void PrepareKnownHostsFile()
{
    const QFileInfo file(KnownHostsFile());
    const QString folder = file.absolutePath();
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, kOwnerOnly | QFile::ExeOwner);
    QFile known(file.filePath());
    if (!known.exists() && known.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        known.setPermissions(kOwnerOnly);
}

std::wstring PermissionsFromMode(int type, uint32_t mode)
{
    std::wstring text = type == SftpTypeDirectory ? L"d" : type == SftpTypeSymlink ? L"l" : L"-";
    const wchar_t letters[] = L"rwx";
    for (int bit = 8; bit >= 0; --bit)
        text += (mode >> bit) & 1 ? letters[(8 - bit) % 3] : L'-';
    return text;
}

std::wstring PermissionsOf(const sftp_attributes_struct& attributes)
{
    constexpr size_t kLength = 10;
    // The long name is the ls -l line of version 3 servers; others may send none.
    if (attributes.longname && std::strlen(attributes.longname) >= kLength) {
        std::wstring text;
        for (size_t index = 0; index < kLength; ++index)
            text += static_cast<wchar_t>(static_cast<unsigned char>(attributes.longname[index]));
        return text;
    }
    return PermissionsFromMode(attributes.type, attributes.permissions);
}

} // namespace

void CSFtpClient::SSshSessionFree::operator()(ssh_session_struct* session) const
{
    if (ssh_is_connected(session))
        ssh_disconnect(session);
    ssh_free(session);
}

void CSFtpClient::SSftpSessionFree::operator()(sftp_session_struct* session) const
{
    sftp_free(session);
}

CSFtpClient::CSFtpClient(IClientOwner* owner)
    : CClientBase(owner, {/*stopCancelsBatch=*/true, /*checksSourceFirst=*/false, /*goesOnWithoutFolder=*/false,
                          /*fewestConfirmedByListing=*/5})
{
    m_watch.thread = std::thread([this] { Watch(); });
}

CSFtpClient::~CSFtpClient()
{
    {
        const std::lock_guard<std::mutex> guard(m_watch.mutex);
        m_watch.quit = true;
    }
    m_watch.wake.notify_all();
    m_watch.thread.join();
    FreeSessions();
}

int CSFtpClient::IsConnected(int unused)
{
    if (!CClientBase::IsConnected(unused))
        return 0;
    // While an operation runs, it finds out for itself.
    const CReservation reservation = TryReserve();
    if (!reservation || !HasSession())
        return 1;
    // Reading what has arrived, without waiting, is how libssh learns that the server has gone.
    if (ssh_is_connected(m_ssh.get()) && ssh_channel_poll_timeout(m_sftp->channel, 0, 0) >= 0)
        return 1;
    m_connectionLost = true;
    MarkDisconnected();
    return 0;
}

void CSFtpClient::OnAbandoned()
{
    ShutSocketDown();
}

void CSFtpClient::ShutSocketDown()
{
    const std::lock_guard<std::mutex> guard(m_socketLock);
    // A shut-down socket ends every wait of libssh at once; the session is freed later, in the worker.
    if (m_ssh) {
        const socket_t socket = ssh_get_fd(m_ssh.get());
        if (socket != SSH_INVALID_SOCKET)
            ::shutdown(socket, SHUT_RDWR);
    }
}

bool CSFtpClient::OpenConnection(const CConnectionRecord& record)
{
    return Settle([&] {
        FreeSessions();
        m_params = CServerParams(record.GetProperty(Key::kHostName), record);
        m_keyFile = record.GetProperty(Key::kPrivateKey);
        {
            const std::lock_guard<std::mutex> guard(m_socketLock);
            m_ssh.reset(ssh_new());
        }
        if (!m_ssh) {
            LogError(L"Out of memory");
            return false;
        }
        ssh_session session = m_ssh.get();
        const std::wstring portText = record.GetProperty(Key::kPortNumber);
        const long timeout = StallLimit();
        const int verbosity = SSH_LOG_NOLOG;
        const int noDelay = 1;
        ssh_options_set(session, SSH_OPTIONS_HOST, Encoded(m_params.host).c_str());
        ssh_options_set(session, SSH_OPTIONS_USER, Encoded(m_params.user).c_str());
        ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
        ssh_options_set(session, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
        // Without it each small request waits for the acknowledgement of the last.
        ssh_options_set(session, SSH_OPTIONS_NODELAY, &noDelay);
        // libssh finds the home folder of the account, not the one that the program has been given.
        ssh_options_set(session, SSH_OPTIONS_SSH_DIR, Encoded(ToWString(QDir::homePath() + "/.ssh")).c_str());
        ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, Encoded(ToWString(KnownHostsFile())).c_str());
        std::wstring suffix;
        if (!portText.empty()) {
            ssh_options_set(session, SSH_OPTIONS_PORT, &m_params.port);
            suffix = L":" + portText;
        }
        Log(L"Connecting to " + m_params.host + suffix, LevelNote);

        const bool opened = ssh_connect(session) == SSH_OK || (LogSshError({}), false);
        if (!opened || !CheckHostKey() || !Authenticate() || !StartSftp()) {
            FreeSessions();
            return false;
        }
        const CSshChars home(sftp_canonicalize_path(m_sftp.get(), "."));
        m_home = FromEncoded8Bit(home.get(), kUtf8);
        Log(L"Succes", LevelSuccess);
        return true;
    });
}

void CSFtpClient::CloseConnection()
{
    FreeSessions();
}

void CSFtpClient::FreeSessions()
{
    // The SFTP session goes first, as it lives on the SSH session.
    std::unique_ptr<ssh_session_struct, SSshSessionFree> ssh;
    std::unique_ptr<sftp_session_struct, SSftpSessionFree> sftp;
    {
        // Freed outside the lock: saying goodbye to a server that has stopped reading may take a while, and
        // OnAbandoned must not wait for that.
        const std::lock_guard<std::mutex> guard(m_socketLock);
        sftp = std::move(m_sftp);
        ssh = std::move(m_ssh);
    }
    m_connectionLost = false;
}

bool CSFtpClient::CheckHostKey()
{
    ssh_session session = m_ssh.get();
    switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
        return true;
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
        PrepareKnownHostsFile();
        if (ssh_session_update_known_hosts(session) != SSH_OK)
            LogError(L"The server's host key could not be recorded: " + SshErrorText(), ToWString(KnownHostsFile()));
        return true;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        LogError(L"The server's host key could not be verified: it differs from the key recorded for this host",
                 ToWString(KnownHostsFile()));
        return false;
    default:
        LogError(L"The server's host key could not be verified: " + SshErrorText(), ToWString(KnownHostsFile()));
        return false;
    }
}

bool CSFtpClient::Authenticate()
{
    if (!m_keyFile.empty() && AuthenticateByKey(m_keyFile))
        return true;
    if (m_connectionLost)
        return false;

    if (ssh_userauth_password(m_ssh.get(), nullptr, Encoded(m_params.password).c_str()) == SSH_AUTH_SUCCESS)
        return true;
    std::wstring lastError = SshErrorText();

    const int methods = ssh_userauth_list(m_ssh.get(), nullptr);
    if ((methods & kPasswordOrKeyboardInteractive) == kKeyboardInteractiveOffered) {
        if (AuthenticateKeyboardInteractive())
            return true;
        lastError = SshErrorText();
    }
    LogSshText(lastError, {});
    return false;
}

bool CSFtpClient::AuthenticateByKey(const std::wstring& keyFile)
{
    if (!FileExists(keyFile)) {
        LogError(L"Key File Not Found, Try Connect By Password", keyFile);
        return false;
    }
    const std::string passphrase = Encoded(m_params.password);
    ssh_key rawKey = nullptr;
    const int imported = ssh_pki_import_privkey_file(
        Encoded(keyFile).c_str(), passphrase.empty() ? nullptr : passphrase.c_str(), nullptr, nullptr, &rawKey);
    const CSshKey key(rawKey);
    if (imported == SSH_OK && ssh_userauth_publickey(m_ssh.get(), nullptr, key.get()) == SSH_AUTH_SUCCESS)
        return true;
    LogError(L"Invalid Keys, Try Connect By Password", keyFile);
    return false;
}

bool CSFtpClient::AuthenticateKeyboardInteractive()
{
    ssh_session session = m_ssh.get();
    bool passwordSent = false;
    int result = ssh_userauth_kbdint(session, nullptr, nullptr);
    for (int round = 0; result == SSH_AUTH_INFO && round < kMaxKeyboardInteractiveRounds; ++round) {
        if (ssh_userauth_kbdint_getnprompts(session) > 0) {
            // The password answers the first prompt once; a server that asks again has refused it.
            if (passwordSent)
                return false;
            ssh_userauth_kbdint_setanswer(session, 0, Encoded(m_params.password).c_str());
            passwordSent = true;
        }
        result = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return result == SSH_AUTH_SUCCESS;
}

bool CSFtpClient::StartSftp()
{
    m_sftp.reset(sftp_new(m_ssh.get()));
    if (!m_sftp || sftp_init(m_sftp.get()) != SSH_OK) {
        LogSshError({});
        return false;
    }
    return true;
}

std::wstring CSFtpClient::Resolve(const std::wstring& path) const
{
    return CleanRemotePath(m_home + L'/' + path);
}

std::string CSFtpClient::Encoded(const std::wstring& text)
{
    return ToEncoded8Bit(text, kUtf8);
}

std::wstring CSFtpClient::SshErrorText() const
{
    return m_ssh ? FromEncoded8Bit(ssh_get_error(m_ssh.get()), kLocal8Bit) : std::wstring();
}

void CSFtpClient::LogSshError(const std::wstring& path)
{
    LogSshText(SshErrorText(), path);
}

void CSFtpClient::LogSshText(const std::wstring& text, const std::wstring& path)
{
    // The sftp layer may say only that its channel has ended: when the session has gone with it, or when the server
    // has ended its SFTP subsystem alone, nothing more can be done on this connection either.
    const bool sessionGone =
        CClientBase::IsConnected(0) && m_ssh &&
        (!ssh_is_connected(m_ssh.get()) ||
         (m_sftp && (ssh_channel_is_closed(m_sftp->channel) || ssh_channel_is_eof(m_sftp->channel))));
    if (!IsConnectionLostText(text) && !sessionGone) {
        LogError(text, path);
        return;
    }
    if (m_connectionLost)
        return;
    m_connectionLost = true;
    MarkDisconnected();
    if (!IsAbandoned())
        HostOutputPane().AddMessage(L"Connection error", LevelError);
}

void CSFtpClient::LogFailure(const std::wstring& message, const std::wstring& path)
{
    const std::wstring text = SshErrorText();
    if (IsConnectionLostText(text))
        LogSshText(text, path);
    else
        LogError(message, path);
}

bool CSFtpClient::IsConnectionLostText(const std::wstring& text)
{
    return text.find(L"Socket error") != std::wstring::npos;
}

bool CSFtpClient::Settle(const std::function<bool()>& body)
{
    {
        const std::lock_guard<std::mutex> guard(m_watch.mutex);
        if (m_watch.depth++ == 0) {
            m_watch.lastProgress = std::chrono::steady_clock::now().time_since_epoch().count();
            m_watch.cancellable = false;
            m_watch.stopSeen.reset();
            m_watch.ended = EWatchEnd::None;
        }
    }
    m_watch.wake.notify_all();
    const bool done = body();
    const bool lostInBody = m_connectionLost;
    bool outermost = false;
    {
        const std::lock_guard<std::mutex> guard(m_watch.mutex);
        outermost = --m_watch.depth == 0;
    }
    // The watch may have ended the connection just after the body's last call had returned.
    WatchEnd();
    if (!m_connectionLost)
        return done;
    // The outer hook still holds the handles.
    if (outermost)
        Disconnect();
    return done && !lostInBody;
}

void CSFtpClient::Watch()
{
    using std::chrono::steady_clock;
    constexpr auto kTick = std::chrono::milliseconds(100);
    // A transfer notices a stop between two blocks; only one stuck in the library needs the watch.
    constexpr auto kStopGrace = std::chrono::seconds(1);
    std::unique_lock<std::mutex> lock(m_watch.mutex);
    while (!m_watch.quit) {
        if (m_watch.depth == 0 || m_watch.ended != EWatchEnd::None) {
            m_watch.wake.wait(lock);
            continue;
        }
        m_watch.wake.wait_for(lock, kTick);
        if (m_watch.quit || m_watch.depth == 0 || m_watch.ended != EWatchEnd::None)
            continue;
        const steady_clock::time_point now = steady_clock::now();
        const steady_clock::time_point lastProgress{steady_clock::duration(m_watch.lastProgress.load())};
        if (now - lastProgress > std::chrono::seconds(StallLimit()))
            m_watch.ended = EWatchEnd::Stalled;
        else if (m_watch.cancellable && IsStopped()) {
            if (!m_watch.stopSeen)
                m_watch.stopSeen = now;
            else if (now - *m_watch.stopSeen >= kStopGrace)
                m_watch.ended = EWatchEnd::Cancelled;
        }
        if (m_watch.ended != EWatchEnd::None) {
            lock.unlock();
            ShutSocketDown();
            lock.lock();
        }
    }
}

void CSFtpClient::Touch()
{
    m_watch.lastProgress.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void CSFtpClient::WatchForStop()
{
    const std::lock_guard<std::mutex> guard(m_watch.mutex);
    m_watch.cancellable = true;
}

CSFtpClient::EWatchEnd CSFtpClient::WatchEnd()
{
    EWatchEnd ended = EWatchEnd::None;
    {
        const std::lock_guard<std::mutex> guard(m_watch.mutex);
        ended = m_watch.ended;
    }
    if (ended != EWatchEnd::None && !m_connectionLost) {
        m_connectionLost = true;
        MarkDisconnected();
    }
    return ended;
}

void CSFtpClient::LogLine(const std::wstring& message, EMessageLevel level, const std::wstring& path)
{
    const bool isHome = !path.empty() && path == m_home;
    std::wstring text = ComposeLogText(message, level, isHome ? L"/" : path);
    // Server paths that follow a blank are shown relative to the home folder. Only whole segments count, so that
    // /home/ann2 stays as it is when the home folder is /home/ann.
    if (!m_home.empty() && m_home != L"/") {
        const std::wstring home = L' ' + m_home;
        for (size_t at = text.find(home); at != std::wstring::npos; at = text.find(home, at + 1)) {
            const size_t end = at + home.size();
            if (end == text.size() || text[end] == L' ')
                text.replace(at, home.size(), L" /");
            else if (text[end] == L'/')
                text.replace(at, home.size(), L" ");
        }
    }
    WriteLogLine(text, level);
}

bool CSFtpClient::FailedAsExisting(const std::string& resolved) const
{
    const int status = sftp_get_error(m_sftp.get());
    if (status == SSH_FX_FILE_ALREADY_EXISTS)
        return true;
    // OpenSSH answers a plain failure when the name is taken.
    return status == SSH_FX_FAILURE && CSftpAttributes(sftp_lstat(m_sftp.get(), resolved.c_str())) != nullptr;
}

bool CSFtpClient::ReadFolder(const std::wstring& resolved, const std::wstring& errorPath,
                             std::vector<SRemoteEntry>& out)
{
    const CSftpDir folder(sftp_opendir(m_sftp.get(), Encoded(resolved).c_str()));
    if (!folder) {
        LogSshError(errorPath);
        return false;
    }
    // OpenSSH on some file systems sends a folder's entries a second time, in a later batch of the same listing.
    std::set<std::string> seen;
    while (const CSftpAttributes entry{sftp_readdir(m_sftp.get(), folder.get())}) {
        Touch();
        if (!seen.insert(entry->name).second)
            continue;
        std::wstring name = FromEncoded8Bit(entry->name, kUtf8);
        if (name == L"." || name == L"..")
            continue;
        out.push_back({std::move(name), entry->type, static_cast<qint64>(entry->size), PermissionsOf(*entry),
                       QDateTime::fromSecsSinceEpoch(entry->mtime)});
    }
    // A listing that broke off would pass for the whole folder, and what is missing would vanish from the tree.
    if (!sftp_dir_eof(folder.get())) {
        LogSshError(errorPath);
        return false;
    }
    return true;
}

bool CSFtpClient::ListFolder(IFilesDataArray& out, const std::wstring& folder)
{
    return Settle([&] {
        std::wstring trimmed = folder;
        TrimRight(trimmed, L"\\/");
        const std::wstring resolved = Resolve(trimmed);
        Log(L"Retrieving directory listing " + resolved, LevelProgress);
        std::vector<SRemoteEntry> entries;
        if (!ReadFolder(resolved, resolved, entries))
            return false;
        out.Clear();
        for (SRemoteEntry& entry : entries) {
            std::wstring path = trimmed + L'/' + entry.name;
            // Links and special files are shown as folders, as the explorer has always shown them.
            out.Add(CFileData(std::move(entry.name), std::move(path), std::move(entry.permissions),
                              entry.type != SftpTypeRegular, entry.size, entry.modified));
        }
        Log(L"Directory listing successfully", LevelSuccess);
        return true;
    });
}

bool CSFtpClient::IsLink(const CFileData& entry) const
{
    return !entry.permissions.empty() && entry.permissions[0] == L'l';
}
