/*
 * Carries out the operations on single remote files and folders: looking them up, making,
 * deleting, renaming and changing the mode, and moving file contents both ways. They share one
 * libcurl handle. An operation typically cleans its path, refuses one with a line break, calls
 * ResetHandle, sets its own options and then runs Perform or SendCommands, whose result stays in
 * m_handle. A look-up is such a request too and wipes the handle, so it has to be finished before
 * the options of the request that depends on it are set. Look-ups answer present, absent or
 * unknown, and the changes that rest on a look-up stop at unknown.
 */
#include "Clients/FTP/FtpHandle.h"

#include "Clients/DownloadTarget.h"
#include "Clients/RemotePaths.h"
#include "Clients/TransferProgress.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"

#include <QFile>
#include <QScopeGuard>

using namespace QB::SDK;

namespace {

/// The block in which a file travels.
constexpr long kTransferBlock = 256 * 1024;

// For a path that is refused before any request is made: LastError would then tell the result of
// an earlier request.
std::wstring UrlErrorText()
{
    return FromEncoded8Bit(curl_easy_strerror(CURLE_URL_MALFORMAT), kLocal8Bit);
}

} // namespace

CClientBase::SEntryInfo CFtpClient::GetRemoteInfo(const std::wstring& path, bool isFolder)
{
    const std::wstring cleaned = CleanRemotePath(path);
    if (!IsSendable(cleaned, UrlErrorText(), cleaned))
        return {EPresence::Unknown};
    return isFolder ? GetFolderInfo(cleaned) : GetFileInfo(cleaned);
}

// Asks for the file without its contents. This uses up the handle: the options, the result and the
// transfer figures of the request before are gone afterwards.
CClientBase::SEntryInfo CFtpClient::GetFileInfo(const std::wstring& path, bool withTime)
{
    ResetHandle();
    CURL* const curl = m_handle->curl.get();
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FILETIME, withTime ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_URL, UrlOf(path).c_str());
    switch (Perform()) {
    case CURLE_OK:
        break;
    // With these two results the server has answered that it has no such file. Any other failure,
    // such as a lost connection, tells nothing about the file and must not pass for absence, or a
    // caller would go on to write there.
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return {};
    default:
        LogError(LastError(), path);
        return {EPresence::Unknown};
    }

    curl_off_t size = -1;
    curl_off_t time = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &time);
    // The size stays -1 when the server does not tell it. A time below zero means unknown and
    // becomes a null QDateTime, as it does without withTime, while 0 is a real time.
    return {EPresence::Present, size, time < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(time)};
}

CClientBase::SEntryInfo CFtpClient::GetStoredInfo(const std::wstring& path)
{
    const std::wstring cleaned = CleanRemotePath(path);
    if (!IsSendable(cleaned, UrlErrorText(), cleaned))
        return {EPresence::Unknown};
    return GetFileInfo(cleaned, false);
}

// Adds the name and size of each entry that is not a folder. When the listing fails, sizes is left
// as it was; a name that is already in the map keeps its first size.
bool CFtpClient::ListStoredFiles(std::map<std::wstring, qint64>& sizes, const std::wstring& folder)
{
    // MLSD gives each file's size in bytes, whatever the type of transfer.
    CFileDataArray entries;
    if (!ListQuietly(entries, folder))
        return false;
    for (const CFileData& entry : entries) {
        if (!entry.isFolder)
            sizes.emplace(entry.name, entry.size);
    }
    return true;
}

void CFtpClient::LogUploaded(const std::wstring& remote)
{
    Log(L"Upload complete " + remote, LevelNote);
}

CClientBase::SEntryInfo CFtpClient::GetListedInfo(const std::wstring& path)
{
    // A listing names each entry exactly, and gives its size.
    return GetFolderInfo(CleanRemotePath(path));
}

CClientBase::SEntryInfo CFtpClient::GetFolderInfo(const std::wstring& path)
{
    // The root is in no parent's listing, so it counts as present without a request.
    if (path == L"/")
        return {EPresence::Present};
    CFileDataArray entries;
    // The old value is put back on every way out, so a look-up made within another probe does not
    // end that probe.
    const bool wasProbing = std::exchange(m_probing, true);
    const auto restore = qScopeGuard([&] { m_probing = wasProbing; });
    // A parent that cannot be entered means that the path is not there either. With /a missing,
    // the look-up of /a/b is therefore Absent, not Unknown, which lets MakeFolderAt go on to make
    // both.
    if (!ListQuietly(entries, RemoteFolderOf(path)))
        return {m_folderRefused ? EPresence::Absent : EPresence::Unknown};
    entries.DirectoriesFirst();
    const std::wstring name = RemoteNameOf(path);
    for (const CFileData& entry : entries) {
        if (entry.name == name)
            return {EPresence::Present, entry.size, entry.modified};
    }
    // The whole listing was read without finding the name, which is a definite answer, unlike a
    // listing that failed.
    return {};
}

bool CFtpClient::MakeFolder(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName)
{
    return MakeFolderAt(path, createParents, makeUnique, outName, false, nullptr);
}

// A folder that is already there counts as success and leaves isNew untouched, so the caller has
// to set isNew to false beforehand.
bool CFtpClient::MakeFolderAt(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName,
                              bool knownAbsent, bool* isNew)
{
    if (IsStopped())
        return false;
    const std::wstring cleaned = CleanRemotePath(path);
    if (!IsSendable(cleaned, L"Failed create dir", cleaned))
        return false;
    const std::wstring parent = RemoteFolderOf(cleaned);
    if (createParents && parent != L"/") {
        const EPresence presence = GetRemoteInfo(parent, true).presence;
        if (presence == EPresence::Unknown)
            return false;
        // Goes up until a parent exists or is the root. For /a/b/c with only /a present, /a/b is
        // found absent, the nested call finds /a and makes /a/b, and then this call makes /a/b/c.
        if (presence == EPresence::Absent && !MakeFolder(parent, true, makeUnique, nullptr))
            return false;
    }

    Log(L"Make dir " + cleaned, LevelProgress);
    const EPresence presence = knownAbsent ? EPresence::Absent : GetRemoteInfo(cleaned, true).presence;
    if (presence == EPresence::Unknown)
        return false;
    if (presence == EPresence::Absent) {
        // Only now, since the look-ups above have used the handle for their own requests.
        ResetHandle();
        if (!SendCommands({L"MKD " + cleaned}, true)) {
            LogError(L"Failed create dir", cleaned);
            return false;
        }
        Log(L"Make dir success " + cleaned, LevelSuccess);
        if (isNew)
            *isNew = true;
    }
    if (outName)
        *outName = GetFileNamePart(cleaned);
    return true;
}

bool CFtpClient::MakeEmptyFile(const std::wstring& path, bool makeUnique, std::wstring* outName)
{
    std::wstring cleaned = CleanRemotePath(path);
    Log(L"Make file " + cleaned, LevelProgress);
    if (!IsSendable(cleaned, UrlErrorText(), cleaned))
        return false;

    // An upload replaces what is there, and the caller's view of the folder may be old.
    const auto presenceOf = [&](const std::wstring& candidate) { return GetRemoteInfo(candidate, false).presence; };
    const EPresence presence = presenceOf(cleaned);
    if (presence == EPresence::Unknown)
        return false;
    if (presence == EPresence::Present) {
        if (!makeUnique) {
            LogError(L"Already exists.  ", cleaned);
            return false;
        }
        const std::optional<std::wstring> free =
            FindFreePath([&](int number) { return CopyName(cleaned, false, number); }, presenceOf);
        if (!free)
            return false;
        // From here on the free path stands for the one asked for, so the upload, the log and
        // outName all agree on the name.
        cleaned = *free;
    }

    if (!UploadEmptyFile(cleaned)) {
        LogError(LastError(), cleaned);
        return false;
    }
    if (outName)
        *outName = GetFileNamePart(cleaned);
    Log(L"Make file success " + cleaned, LevelSuccess);
    return true;
}

bool CFtpClient::UploadEmptyFile(const std::wstring& path)
{
    ResetHandle();
    CURL* const curl = m_handle->curl.get();
    curl_easy_setopt(curl, CURLOPT_URL, UrlOf(path).c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(0));
    // Without a read function of its own, libcurl would read the upload from standard input.
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &CFtpClient::ReadNothing);
    const int result = Perform();
    // A partial transfer is accepted as well: of zero bytes none can be missing.
    return result == CURLE_OK || result == CURLE_PARTIAL_FILE;
}

// Works together with RemoveFolder, which calls back here for each entry, so a tree is deleted
// from the inside out.
bool CFtpClient::Remove(const std::wstring& path, bool isFolder)
{
    const std::wstring cleaned = CleanRemotePath(path);
    if (!IsSendable(cleaned, L"failed delete " + cleaned, {}))
        return false;
    if (isFolder) {
        // A server may list a link to a folder as a folder. Only the link is the person's to delete, and DELE removes
        // a link or a file, never a folder; what refuses it is entered as a folder.
        ResetHandle();
        if (SendCommands({L"DELE " + cleaned}, true)) {
            Log(L"Delete " + cleaned, LevelProgress);
            return true;
        }
        // Only a refused command is a reason to try the path as a folder. After any other failure
        // it is unknown what the server did, and nothing below the path is touched.
        if (m_handle->result != CURLE_QUOTE_ERROR) {
            LogError(L"failed delete " + cleaned);
            return false;
        }
        return RemoveFolder(cleaned);
    }

    Log(L"Delete " + cleaned, LevelProgress);
    ResetHandle();
    if (!SendCommands({L"DELE " + cleaned}, true)) {
        LogError(L"failed delete " + cleaned);
        return false;
    }
    return true;
}

// RMD takes only an empty folder, so the contents go first. For /a with a file x and an empty
// folder b, listed in this order: DELE /a/x, DELE /a/b, which is refused, RMD /a/b, RMD /a. The
// first failure ends the walk, and what was deleted by then stays deleted.
bool CFtpClient::RemoveFolder(const std::wstring& path)
{
    CFileDataArray entries;
    // The walk's listing shows links as files, so they are deleted themselves and their targets
    // are not entered.
    if (!ListForWalkQuietly(entries, path))
        return false;
    for (const CFileData& entry : entries) {
        if (IsAbandoned())
            return false;
        // A name that is not one segment would reach outside the folder; the folder then stays.
        if (CheckEntryName(entry.name, path) && !Remove(JoinRemotePath(path, entry.name), entry.isFolder))
            return false;
    }
    ResetHandle();
    // The server may be inside the folder; leaving it is a courtesy whose refusal changes nothing.
    if (!SendCommands({L"RMD " + path, L"*CWD .."}, true)) {
        LogError(L"failed delete " + path);
        return false;
    }
    return true;
}

// Renames within the folder only: /a/b.txt with the new name c.txt becomes /a/c.txt.
bool CFtpClient::Rename(const std::wstring& oldPath, const std::wstring& newName)
{
    const std::wstring cleaned = CleanRemotePath(oldPath);
    const std::wstring newPath = JoinRemotePath(RemoteFolderOf(cleaned), newName);
    Log(L"Rename " + cleaned + L" to " + newName, LevelProgress);
    // Joined only so that one check covers both names; the joined text is not used as a path.
    if (!IsSendable(cleaned + newName, L"Failed rename ", cleaned + L' ' + newName))
        return false;

    // Many servers let RNTO replace an existing file without asking, so the new name is looked up
    // first.
    const EPresence presence = GetRemoteInfo(newPath, false).presence;
    if (presence == EPresence::Present)
        LogError(L"Already exists.  ", newPath);
    // Unknown ends the rename too, without a line of its own, since the look-up has already logged
    // its error.
    if (presence != EPresence::Absent)
        return false;

    ResetHandle();
    // Both go in one request because RNTO has to follow RNFR directly. libcurl stops at the first
    // refused command, so RNTO is not sent when RNFR fails.
    if (!SendCommands({L"RNFR " + cleaned, L"RNTO " + newPath}, true)) {
        LogError(L"Failed rename ", cleaned + L' ' + newName);
        return false;
    }
    Log(L"Rename success: " + newPath, LevelSuccess);
    return true;
}

// SITE commands are extensions that a server need not know, so a refusal may concern the command
// itself and not the path.
bool CFtpClient::SetMode(const std::wstring& path, int mode)
{
    const std::wstring cleaned = CleanRemotePath(path);
    const std::wstring modeText = IntToWString(mode);
    if (!IsSendable(cleaned, L"failed chmod ", cleaned))
        return false;
    ResetHandle();
    if (!SendCommands({L"SITE CHMOD " + modeText + L' ' + cleaned}, true)) {
        LogError(L"failed chmod ", cleaned);
        return false;
    }
    Log(L"Chmod success: " + modeText + L' ' + cleaned, LevelSuccess);
    return true;
}

bool CFtpClient::ListForDownload(CFileDataArray& out, const STransfer& folder)
{
    if (!ListForWalkQuietly(out, folder.remote))
        return false;
    out.DirectoriesFirst();
    return true;
}

bool CFtpClient::MakeTargetFolder(const STransfer& folder, bool isMerge, bool& isNew)
{
    // In a merge no request is made. Otherwise targetAbsent spares the look-up before MKD. Only
    // this upload branch can set isNew.
    if (!folder.download)
        return isMerge || MakeFolderAt(folder.remote, false, false, nullptr, folder.targetAbsent, &isNew);
    if (MakePath(folder.local)) {
        Log(L"Create " + folder.local, LevelSuccess);
        return true;
    }
    // MakePath may fail although the folder is there, and that is good enough to download into.
    if (DirExists(folder.local))
        return true;
    LogError(L"Failed to create", folder.local);
    return false;
}

bool CFtpClient::DownloadFile(const STransfer& file, qint64 size)
{
    if (!IsSendable(file.remote, L"failed ", file.remote))
        return false;
    // Each return before a successful Commit leaves the removal of the temporary file to this
    // object's destructor.
    CDownloadTarget target;
    if (!target.Open(file.local)) {
        LogError(L"Failed to create", file.local);
        return false;
    }

    ResetHandle();
    CURL* const curl = m_handle->curl.get();
    curl_easy_setopt(curl, CURLOPT_URL, UrlOf(file.remote).c_str());
    // libcurl's own 16 KiB would cost a callback, a progress report and a write for each block.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kTransferBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CFtpClient::WriteToDevice);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    // The size is known from the folder's listing or the look at the file: libcurl's own SIZE before RETR would only
    // tell it again. What arrives is then checked here instead of by libcurl.
    if (size >= 0)
        curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    CTransferProgress progress(Gui(), file.local, file.showProgress, 0);
    m_progress = &progress;
    // With the content length ignored, libcurl reports no total, and OnTransferProgress falls back
    // on this size.
    m_knownSize = size;
    // Declared after progress and so run before it is destroyed; otherwise m_progress would point
    // to a dead object when the next request reports.
    const auto forget = qScopeGuard([&] {
        m_progress = nullptr;
        m_knownSize = -1;
    });
    Log(L"Starting download of " + file.remote + L" to " + file.local, LevelProgress);

    switch (Perform()) {
    case CURLE_OK:
        // With size at -1 libcurl has asked for the size itself and has checked the transfer
        // against it, so the check here is left out.
        if (size >= 0 && !IsWholeDownload(file.remote, size)) {
            LogError(L"failed ", file.remote);
            return false;
        }
        // Comes after the check, so that an incomplete download does not replace the file that was
        // there.
        if (!target.Commit()) {
            LogError(L"Failed to create", file.local);
            return false;
        }
        Log(L"Download complete " + file.remote, LevelNote);
        return true;
    case CURLE_ABORTED_BY_CALLBACK:
        DropConnection();
        Log(L"Download file was canceled by user", LevelNote);
        return false;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        // Has to come before GetFileInfo, which would otherwise send its commands over the
        // connection that the failed transfer left behind.
        DropConnection();
        // A file of a folder's listing is fetched without being looked at first. Where the server has no file to
        // send, as for a link to a folder, the line says so, as it does where the file was looked at.
        if (GetFileInfo(file.remote).presence == EPresence::Absent)
            LogError(L"file not found ", file.remote);
        else
            LogError(L"failed ", file.remote);
        return false;
    default:
        DropConnection();
        LogError(L"failed ", file.remote);
        return false;
    }
}

bool CFtpClient::IsWholeDownload(const std::wstring& path, qint64 listedSize)
{
    // Read before GetFileInfo, whose own request overwrites the count.
    curl_off_t received = -1;
    curl_easy_getinfo(m_handle->curl.get(), CURLINFO_SIZE_DOWNLOAD_T, &received);
    if (received == listedSize)
        return true;
    // A link is listed with its own size, and a file may have changed since it was listed: the server's word now.
    const SEntryInfo now = GetFileInfo(path);
    // A link listed with 11 bytes may bring 5000: the server now says 5000, and the download is
    // whole. Had it broken off at 3000, the two would differ. A server that tells no size leaves
    // -1 here, which fails as well.
    return now.presence == EPresence::Present && now.size == received;
}

// The size that the caller knows is ignored: the opened file's own size is what libcurl is told to
// send.
bool CFtpClient::UploadFile(const STransfer& file, qint64 /*size*/)
{
    if (!IsSendable(file.remote, L"failed ", file.local))
        return false;
    QFile source(ToQString(file.local));
    if (!source.open(QIODevice::ReadOnly)) {
        LogError(L"Failed to open " + file.local, file.local);
        return false;
    }

    ResetHandle();
    CURL* const curl = m_handle->curl.get();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &CFtpClient::ReadFromDevice);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kTransferBlock);
    curl_easy_setopt(curl, CURLOPT_URL, UrlOf(file.remote).c_str());
    CTransferProgress progress(Gui(), file.local, file.showProgress, 0);
    m_progress = &progress;
    // As in DownloadFile, the pointer is cleared before progress is destroyed. m_knownSize is left
    // alone, since an upload brings its own total.
    const auto forget = qScopeGuard([&] { m_progress = nullptr; });
    Log(L"Starting upload of " + file.local + L" to " + file.remote, LevelProgress);

    switch (Perform()) {
    case CURLE_OK:
        // The position after the transfer is the number of bytes that were read from the file,
        // which FinishUpload takes along.
        return FinishUpload(file, source.pos());
    case CURLE_ABORTED_BY_CALLBACK:
        // The server may still answer the upload that was broken off; on a new connection that
        // reply cannot be taken for the answer to a later command.
        DropConnection();
        Log(L"Upload file was canceled by user", LevelNote);
        LogNotUploaded(file.remote);
        return false;
    default:
        DropConnection();
        LogError(L"failed ", file.local);
        LogNotUploaded(file.remote);
        return false;
    }
}
