#include "Clients/SFTP/SFtpClient.h"

#include "Clients/RemotePaths.h"
#include "Clients/SFTP/SshHandles.h"
#include "Lib/Strings.h"

#include <QScopeGuard>

#include <fcntl.h>

using namespace QB::SDK;

namespace {

constexpr int kRecursiveMode = 10000;
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0666;
constexpr int kErrorStream = 1;
constexpr int kOutputStream = 0;
constexpr int kReadPiece = 1024;
/// How long a remote command may take, and how often its wait looks whether the client is abandoned.
constexpr int kCommandPollMs = 500;
/// How often a long command asks the server whether it still answers, at most.
constexpr qint64 kAliveAskMs = 10000;

/// One argument for a POSIX shell, whatever it holds.
std::wstring ShellQuoted(const std::wstring& text)
{
    std::wstring quoted = L"'";
    for (const wchar_t character : text)
        quoted += character == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, character);
    return quoted + L'\'';
}

std::wstring Numbered(const std::wstring& text, int number)
{
    return number > 0 ? text + IntToWString(number) : text;
}

/// The last segment of a path as the caller wrote it.
std::wstring LastSegment(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

int CSFtpClient::Exists(const std::wstring& path, int isFolder, int /*unused1*/, int /*unused2*/)
{
    const std::string joined = Encoded(m_home + L'/' + path);
    if (isFolder)
        return CSftpDir(sftp_opendir(m_sftp.get(), joined.c_str())) != nullptr;
    return CSftpAttributes(sftp_stat(m_sftp.get(), joined.c_str())) != nullptr;
}

bool CSFtpClient::MakeFolder(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName)
{
    return MakeFolderAt(path, createParents, makeUnique, outName, false, nullptr);
}

bool CSFtpClient::MakeFolderAt(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName,
                               bool knownAbsent, bool* isNew)
{
    return Settle([&] {
        std::wstring trimmed = path;
        TrimRight(trimmed, L"/\\");
        if (!makeUnique && !knownAbsent && Exists(trimmed, 1))
            return true;
        const std::wstring base = Resolve(trimmed);

        const size_t slash = trimmed.rfind(L'/');
        if (createParents && slash != std::wstring::npos && slash > 0) {
            const std::wstring parent = trimmed.substr(0, slash);
            if (!Exists(parent, 1) && !MakeFolder(parent, true, makeUnique, nullptr))
                return false;
        }

        for (int number = 0;; ++number) {
            const std::wstring resolved = Numbered(base, number);
            if (sftp_mkdir(m_sftp.get(), Encoded(resolved).c_str(), kFolderMode) == SSH_OK) {
                if (makeUnique && number > 0 && outName)
                    *outName = Numbered(LastSegment(trimmed), number);
                Log(L"Make dir " + resolved, LevelProgress);
                Log(L"Make dir success", LevelSuccess);
                if (isNew)
                    *isNew = true;
                return true;
            }
            const std::wstring error = SshErrorText();
            if (!FailedAsExisting(Encoded(resolved))) {
                LogSshText(error, trimmed);
                return false;
            }
            if (makeUnique)
                continue;
            // Someone was quicker; but a file of that name is no folder.
            if (Exists(trimmed, 1))
                return true;
            LogSshText(error, trimmed);
            return false;
        }
    });
}

bool CSFtpClient::MakeEmptyFile(const std::wstring& path, bool /*makeUnique*/, std::wstring* outName)
{
    return Settle([&] {
        const std::wstring base = Resolve(path);
        for (int number = 0;; ++number) {
            const std::wstring resolved = Numbered(base, number);
            const std::string encoded = Encoded(resolved);
            // Made only where nothing is, so that no file is emptied because the tree did not know of it.
            CSftpFile file(sftp_open(m_sftp.get(), encoded.c_str(), O_WRONLY | O_CREAT | O_EXCL, kFileMode));
            if (!file) {
                const std::wstring error = SshErrorText();
                if (FailedAsExisting(encoded))
                    continue;
                // The name was free, and the file that could not be made is named before the reason.
                Log(L"Make file " + resolved, LevelProgress);
                LogSshText(error, resolved);
                return false;
            }
            Log(L"Make file " + resolved, LevelProgress);
            if (number > 0 && outName)
                *outName = Numbered(LastSegment(path), number);
            if (sftp_close(file.release()) != SSH_OK) {
                LogSshError(resolved);
                return false;
            }
            Log(L"Make file success", LevelSuccess);
            return true;
        }
    });
}

bool CSFtpClient::Remove(const std::wstring& path, bool isFolder)
{
    return Settle([&] { return RemoveEntry(path, isFolder); });
}

bool CSFtpClient::RemoveEntry(const std::wstring& path, bool isFolder)
{
    const std::string resolved = Encoded(Resolve(path));
    // A link is listed as a folder, and opening it would lead into the folder that it points to: only the link goes.
    if (isFolder) {
        const CSftpAttributes attributes(sftp_lstat(m_sftp.get(), resolved.c_str()));
        isFolder = !attributes || attributes->type != SftpTypeSymlink;
    }
    if (isFolder ? !RemoveFolder(path) : !RemoveFile(resolved, path))
        return false;
    Log(path + L" deleted successfuly", LevelSuccess);
    return true;
}

bool CSFtpClient::RemoveFile(const std::string& resolved, const std::wstring& path)
{
    if (sftp_unlink(m_sftp.get(), resolved.c_str()) == SSH_OK)
        return true;
    LogFailure(L"Delete error", path);
    return false;
}

bool CSFtpClient::RemoveFolder(const std::wstring& path)
{
    // A folder that cannot be read has said why; its failure is not told twice.
    std::vector<SRemoteEntry> entries;
    if (!ReadFolder(Resolve(path), path, entries))
        return false;
    // What cannot be removed stays, and so does the folder.
    for (const SRemoteEntry& entry : entries) {
        if (!HasSession())
            return false;
        if (CheckEntryName(entry.name, path))
            RemoveEntry(path + L'/' + entry.name, entry.type == SftpTypeDirectory);
    }
    if (!HasSession())
        return false;
    if (sftp_rmdir(m_sftp.get(), Encoded(Resolve(path)).c_str()) == SSH_OK)
        return true;
    LogFailure(L"Delete error", path);
    return false;
}

bool CSFtpClient::Rename(const std::wstring& oldPath, const std::wstring& newName)
{
    return Settle([&] {
        const size_t slash = oldPath.rfind(L'/');
        const std::wstring targetFolder = Resolve(slash == std::wstring::npos ? L"" : oldPath.substr(0, slash + 1));
        const std::wstring oldEntry = Resolve(oldPath);
        const std::wstring target = CleanRemotePath(targetFolder + L'/' + newName);
        const std::string encodedTarget = Encoded(target);

        // Whether sftp_rename replaces a target depends on the server and on whether libssh uses OpenSSH's
        // posix-rename; the explorer never replaces one.
        if (CSftpAttributes(sftp_lstat(m_sftp.get(), encodedTarget.c_str()))) {
            LogError(L"Already exists. ", target);
            return false;
        }
        if (sftp_rename(m_sftp.get(), Encoded(oldEntry).c_str(), encodedTarget.c_str()) != SSH_OK) {
            const std::wstring error = SshErrorText();
            if (FailedAsExisting(encodedTarget))
                LogError(L"Already exists. ", target);
            else
                LogSshText(error, oldEntry + L' ' + targetFolder);
            return false;
        }
        Log(L"Rename success: " + targetFolder + L'/' + newName, LevelSuccess);
        return true;
    });
}

bool CSFtpClient::SetMode(const std::wstring& path, int mode)
{
    return Settle([&] {
        std::wstring trimmed = path;
        TrimRight(trimmed, L"/\\");
        const bool recursive = mode >= kRecursiveMode;
        const int plainMode = recursive ? mode - kRecursiveMode : mode;
        const std::wstring resolved = Resolve(trimmed);
        const std::wstring command = std::wstring(L"chmod ") + (recursive ? L"-R " : L"") + IntToWString(plainMode) +
                                     L' ' + ShellQuoted(resolved);

        if (IsStopped())
            return false;
        std::wstring errors;
        int exitStatus = 0;
        // A recursive change of a large tree can take minutes: the display offers the Cancel that ends the wait.
        const bool ownProgress = !Gui().IsProgressRunning();
        if (ownProgress)
            Gui().StartProgress(resolved, 0, 1);
        const auto endProgress = qScopeGuard([&] {
            if (ownProgress)
                Gui().EndProgress();
        });
        if (!ExecCommand(command, &errors, &exitStatus)) {
            // A cancelled wait has no result to tell: the command may still finish on the server.
            if (WatchEnd() == EWatchEnd::Stalled)
                LogError(L"Timeout was reached", resolved);
            else if (!IsStopped())
                LogFailure(L"Chmod error", resolved);
            return false;
        }
        TrimRight(errors, L"\r\n");
        if (!errors.empty()) {
            LogError(errors, resolved);
            return false;
        }
        // An account that may only use SFTP runs no chmod and says nothing about it.
        if (exitStatus != 0) {
            LogError(L"Chmod error", resolved);
            return false;
        }
        Log(std::wstring(recursive ? L"Recursive " : L"") + L"Chmod success: " + IntToWString(plainMode) + L' ' +
                resolved,
            LevelSuccess);
        return true;
    });
}

int CSFtpClient::ExecCommand(const std::wstring& command, std::wstring* output, int* exitStatus)
{
    output->clear();
    const CSshChannel channel(ssh_channel_new(m_ssh.get()));
    if (!channel || ssh_channel_open_session(channel.get()) != SSH_OK)
        return 0;
    const auto close = qScopeGuard([&] { ssh_channel_close(channel.get()); });
    if (ssh_channel_request_exec(channel.get(), Encoded(command).c_str()) != SSH_OK)
        return 0;
    // A command that reads its input, as an account's forced SFTP server does, must not wait for it.
    ssh_channel_send_eof(channel.get());

    std::string errors;
    char piece[kReadPiece];
    // The command reports nothing until it ends, however long it works. Meanwhile the server is asked on the SFTP
    // channel now and then whether it still answers: its answer counts as progress, and a server gone silent leaves the
    // request to the watch, which ends the wait after the stall limit. The person and the release end it at any time.
    const auto askEvery = std::chrono::milliseconds(std::min<qint64>(kAliveAskMs, StallLimit() * 1000 / 3));
    auto lastAsked = std::chrono::steady_clock::now();
    for (;;) {
        if (IsStopped())
            return 0;
        if (std::chrono::steady_clock::now() - lastAsked >= askEvery) {
            const CSftpAttributes answer(sftp_stat(m_sftp.get(), "."));
            // A refusal is an answer too; a lost connection is not.
            if (!answer && sftp_get_error(m_sftp.get()) == SSH_FX_CONNECTION_LOST)
                return 0;
            if (m_connectionLost || WatchEnd() != EWatchEnd::None)
                return 0;
            Touch();
            lastAsked = std::chrono::steady_clock::now();
        }
        const int available = ssh_channel_poll_timeout(channel.get(), kCommandPollMs, kErrorStream);
        if (available == SSH_EOF)
            break;
        if (available == SSH_ERROR)
            return 0;
        if (available > 0) {
            const int read = ssh_channel_read_nonblocking(channel.get(), piece, sizeof piece, kErrorStream);
            if (read < 0)
                return 0;
            errors.append(piece, read);
        }
        // The output is not wanted, but left unread it would fill the channel's window and stall the command.
        while (ssh_channel_read_nonblocking(channel.get(), piece, sizeof piece, kOutputStream) > 0) {
        }
    }
    *output = FromEncoded8Bit(errors, kLocal8Bit);
    if (exitStatus)
        *exitStatus = ssh_channel_get_exit_status(channel.get());
    return 1;
}
