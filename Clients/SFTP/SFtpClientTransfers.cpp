/*
 * Carries files between the local disk and the server in blocks of 16384 bytes, and reads the
 * remote facts a transfer needs: what stands at a path, what a folder holds, which sizes were
 * stored. The work on the session runs inside Settle, and remote paths pass through Resolve first.
 * Both copy loops take the same steps: look for a stop, report progress, move a block, call Touch.
 * When a request to the server fails, LogTransferFailure asks WatchEnd what ended it before it
 * blames the server. An upload goes to FinishUpload only after SendFile has closed the remote
 * file.
 */
#include "Clients/SFTP/SFtpClient.h"

#include "Clients/DownloadTarget.h"
#include "Clients/RemotePaths.h"
#include "Clients/SFTP/SshHandles.h"
#include "Clients/TransferProgress.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

#include <optional>

using namespace QB::SDK;

namespace {

/// One sftp_read or sftp_write each.
constexpr int kBlockSize = 16384;
/// A download writes its blocks to the local file four at a time: the file then takes them as they are, without first
/// copying each into a buffer of its own, and with a quarter of the writes. With every core busy, each bit of work
/// between two requests delays the next.
constexpr int kLocalWriteBlocks = 4;
constexpr mode_t kFileMode = 0666;

} // namespace

CClientBase::SEntryInfo CSFtpClient::GetRemoteInfo(const std::wstring& path, bool isFolder)
{
    SEntryInfo info;
    Settle([&] {
        const std::wstring resolved = Resolve(path);
        // sftp_stat follows links, so type, size and time are those of the file or folder that a
        // link points to.
        const CSftpAttributes attributes(sftp_stat(m_sftp.get(), Encoded(resolved).c_str()));
        if (!attributes) {
            // A missing file is an answer, not a failure: info goes back as it was constructed and
            // nothing is logged. Any other error leaves the question open and is told as Unknown,
            // so that a failed request is not taken for a free name.
            if (sftp_get_error(m_sftp.get()) == SSH_FX_NO_SUCH_FILE)
                return true;
            LogSshError(resolved);
            info.presence = EPresence::Unknown;
            return false;
        }
        // When a folder was asked for and something else has the name, info also stays as
        // constructed. Without isFolder, whatever type is found counts as present.
        if (!isFolder || attributes->type == SftpTypeDirectory)
            info = {EPresence::Present, static_cast<qint64>(attributes->size),
                    QDateTime::fromSecsSinceEpoch(attributes->mtime)};
        return true;
    });
    return info;
}

bool CSFtpClient::ListForDownload(CFileDataArray& out, const STransfer& folder)
{
    return Settle([&] {
        const std::wstring resolved = Resolve(folder.remote);
        std::vector<SRemoteEntry> entries;
        // ReadFolder has logged its failure by itself, so none is logged here.
        if (!ReadFolder(resolved, folder.local + L' ' + resolved, entries))
            return false;
        // In the server's order. A link travels as the file that it points to.
        for (SRemoteEntry& entry : entries) {
            // Built before the name is moved into the record: the order in which arguments are
            // evaluated is not fixed, so joined within that call it could read an already emptied
            // name.
            std::wstring path = JoinRemotePath(folder.remote, entry.name);
            out.Add(CFileData(std::move(entry.name), std::move(path), std::move(entry.permissions),
                              entry.type == SftpTypeDirectory, entry.size, entry.modified));
        }
        return true;
    });
}

bool CSFtpClient::MakeTargetFolder(const STransfer& folder, bool /*isMerge*/, bool& isNew)
{
    if (!folder.download) {
        // No parents are made and no number is added to the name. With targetAbsent the check for
        // an existing folder is skipped, and mkdir itself finds out if one has appeared meanwhile.
        // Only this branch can set isNew; a download leaves it as the caller had it.
        if (!MakeFolderAt(folder.remote, false, false, nullptr, folder.targetAbsent, &isNew)) {
            LogError(L"Failed create dir " + folder.remote);
            return false;
        }
        Log(L"Create " + folder.remote, LevelSuccess);
        return true;
    }
    if (MakePath(folder.local)) {
        Log(L"Create " + folder.local, LevelSuccess);
        return true;
    }
    if (!QFileInfo::exists(ToQString(folder.local))) {
        LogError(L"Failed to create", folder.local + L' ' + folder.remote);
        return false;
    }
    // Something else stands there; each entry will fail on its own.
    return true;
}

bool CSFtpClient::DownloadFile(const STransfer& file, qint64 size)
{
    return Settle([&] {
        WatchForStop();
        const std::wstring resolved = Resolve(file.remote);
        const std::wstring errorPath = file.local + L' ' + resolved;
        CSftpFile remote(sftp_open(m_sftp.get(), Encoded(resolved).c_str(), O_RDONLY, 0));
        if (!remote) {
            LogTransferFailure(file, errorPath);
            return false;
        }
        // Optional, so that the display can be ended early, before a message is logged or the file
        // is committed.
        std::optional<CTransferProgress> progress;
        progress.emplace(Gui(), file.remote, file.showProgress, 0);
        Log(L"Starting download of " + file.remote + L" to " + file.local, LevelProgress);
        // Nothing takes the file's name before all of it has come.
        CDownloadTarget target;
        if (!target.Open(file.local)) {
            LogError(L"Can't create file " + file.local, errorPath);
            return false;
        }

        std::vector<char> blocks(kBlockSize * kLocalWriteBlocks);
        qint64 filled = 0;
        // Sets filled back to 0 whether or not the write succeeded, and logs a failure itself, so
        // that its callers need only return.
        const auto writeOut = [&] {
            const bool written = target.Write(blocks.data(), filled);
            filled = 0;
            if (!written)
                LogError(L"Can't write file " + file.local, errorPath);
            return written;
        };
        qint64 done = 0;
        // For a size of 20000 the reads give 16384 and 3616 bytes; the second is short and reaches
        // the size, so no third request is sent. For 32768 both blocks are full, and a third read
        // that returns 0 ends the loop. A negative size also leaves the end to that read.
        for (;;) {
            if (IsStopped()) {
                progress.reset();
                file.batchAnswer = kAnswerCancel;
                LogLine(L"Download file was canceled by user", LevelNote, {});
                return false;
            }
            progress->Report(done, size);
            const ssize_t read = sftp_read(remote.get(), blocks.data() + filled, kBlockSize);
            if (read == 0)
                break;
            if (read < 0) {
                progress.reset();
                LogTransferFailure(file, errorPath);
                return false;
            }
            // Shows the watch that data still arrives, so that a long transfer is not taken for a
            // stalled one.
            Touch();
            filled += read;
            done += read;
            // A short block that reaches the known size is the end: the server read up to the end of the file. Asking
            // once more would only be told so.
            if (read < kBlockSize && size >= 0 && done >= size) {
                progress->Report(done, size);
                break;
            }
            // Writes out when another full block might not fit. Four full blocks fill the 65536
            // bytes; after three full blocks and a short one of 1000, 50152 are filled and the
            // next read could need 66536, so these go out early.
            if (filled + kBlockSize > static_cast<qint64>(blocks.size()) && !writeOut())
                return false;
        }
        progress.reset();
        // The last bytes are still in the buffer here, and for a file of 20000 bytes that is all
        // of it. They must be written before Commit.
        if (filled > 0 && !writeOut())
            return false;
        if (!target.Commit()) {
            LogError(L"Can't write file " + file.local, errorPath);
            return false;
        }
        // Released and closed by hand because the holder would drop the result of sftp_close.
        if (sftp_close(remote.release()) != SSH_OK) {
            LogTransferFailure(file, errorPath);
            return false;
        }
        Log(L"Download successful", LevelSuccess);
        return true;
    });
}

bool CSFtpClient::UploadFile(const STransfer& file, qint64 size)
{
    // Counts what the server took, which can differ from the expected size if the local file
    // changed. FinishUpload gets this count.
    qint64 sent = 0;
    if (!Settle([&] { return SendFile(file, size, sent); }))
        return false;
    // Asked once the file is closed, when the server has all that it will keep.
    return FinishUpload(file, sent);
}

bool CSFtpClient::ListStoredFiles(std::map<std::wstring, qint64>& sizes, const std::wstring& folder)
{
    return Settle([&] {
        const std::wstring resolved = Resolve(folder);
        std::vector<SRemoteEntry> entries;
        if (!ReadFolder(resolved, resolved, entries))
            return false;
        // A link is listed with its own size, not with that of the file that was written through it.
        for (const SRemoteEntry& entry : entries) {
            // sizes is added to, not cleared, and emplace keeps a value that a name already has.
            if (entry.type == SftpTypeRegular)
                sizes.emplace(entry.name, entry.size);
        }
        return true;
    });
}

void CSFtpClient::LogUploaded(const std::wstring& /*remote*/)
{
    Log(L"Upload successful", LevelSuccess);
}

// Once the local file is open, each failure ends in one LogNotUploaded: called here for a cancel,
// a local read error or a partly taken block, and by LogTransferFailure for errors of the server.
// Calling both would tell it twice.
bool CSFtpClient::SendFile(const STransfer& file, qint64 size, qint64& sent)
{
    WatchForStop();
    const std::wstring resolved = Resolve(file.remote);
    const std::wstring errorPath = file.local + L' ' + resolved;
    // Opened before the remote file, which opening empties.
    QFile local(ToQString(file.local));
    if (!local.open(QIODevice::ReadOnly)) {
        LogError(L"Failed open file", file.local);
        return false;
    }
    CSftpFile remote(sftp_open(m_sftp.get(), Encoded(resolved).c_str(), O_WRONLY | O_CREAT | O_TRUNC, kFileMode));
    if (!remote) {
        LogTransferFailure(file, errorPath);
        return false;
    }
    std::optional<CTransferProgress> progress;
    progress.emplace(Gui(), file.remote, file.showProgress, 0);
    Log(L"Starting upload of " + file.local + L" to " + file.remote, LevelProgress);

    std::vector<char> block(kBlockSize);
    // The starting value only lets the loop begin. A short block is sent and then ends it: 40000
    // bytes go as 16384, 16384 and 7232. After 32768 bytes a third read gives 0 and breaks out.
    for (qint64 read = kBlockSize; read == kBlockSize;) {
        if (IsStopped()) {
            progress.reset();
            file.batchAnswer = kAnswerCancel;
            LogLine(L"Upload file was canceled by user", LevelNote, {});
            LogNotUploaded(file.remote);
            return false;
        }
        progress->Report(sent, size);
        read = local.read(block.data(), kBlockSize);
        if (read < 0) {
            LogError(L"Can't read file " + file.local, errorPath);
            LogNotUploaded(file.remote);
            return false;
        }
        if (read == 0)
            break;
        const ssize_t written = sftp_write(remote.get(), block.data(), read);
        if (written < 0) {
            progress.reset();
            LogTransferFailure(file, errorPath);
            return false;
        }
        Touch();
        // The local file has already moved past this block, so going on would leave its unsent
        // bytes out of the remote file.
        if (written != read) {
            LogError(L"The server took only part of a block", errorPath);
            LogNotUploaded(file.remote);
            return false;
        }
        sent += written;
    }
    // The loop reports before each block, so the last one is counted only here.
    progress->Report(sent, size);
    progress.reset();
    // A server may report a failed write only when the file is closed, so the upload counts as
    // sent only after this succeeds.
    if (sftp_close(remote.release()) != SSH_OK) {
        LogTransferFailure(file, errorPath);
        return false;
    }
    return true;
}

// A cancel or a stall also makes the pending request fail, and the session's error text would then
// hide the real cause. That text is therefore logged only when the watch ended nothing. Only a
// cancel sets batchAnswer, by which the caller can tell it from a failure.
void CSFtpClient::LogTransferFailure(const STransfer& file, const std::wstring& errorPath)
{
    switch (WatchEnd()) {
    case EWatchEnd::Cancelled:
        file.batchAnswer = kAnswerCancel;
        LogLine(file.download ? L"Download file was canceled by user" : L"Upload file was canceled by user", LevelNote,
                {});
        break;
    case EWatchEnd::Stalled:
        LogError(L"Timeout was reached", errorPath);
        break;
    case EWatchEnd::None:
        LogSshError(errorPath);
        break;
    }
    if (!file.download)
        LogNotUploaded(file.remote);
}
