#include "Clients/FTP/FtpHandle.h"

#include "Clients/RemotePaths.h"
#include "Lib/Strings.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <set>

using namespace QB::SDK;

namespace {

// One listing at a time in the whole process: the clients collect it into one shared text.
struct SSharedListing {
    std::mutex mutex;
    bool busy = false;
    QByteArray data;
};

SSharedListing& SharedListing()
{
    static SSharedListing listing;
    return listing;
}

/// A listing whose data stalls gives up after this, so that it cannot keep every other connection from listing.
constexpr long kListingStallSeconds = 60;

} // namespace

void AppendToSharedListing(const char* data, size_t size)
{
    SSharedListing& listing = SharedListing();
    const std::lock_guard<std::mutex> lock(listing.mutex);
    listing.data.append(data, static_cast<int>(size));
}

bool CFtpClient::ListFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder)
{
    ResetHandle();
    out.Clear();
    const std::wstring path = CleanRemotePath(folder);
    if (!IsSendable(path, FromEncoded8Bit(curl_easy_strerror(CURLE_URL_MALFORMAT), kLocal8Bit), path))
        return false;
    const std::string enter = ToEncoded8Bit(L"CWD " + path, kUtf8);
    // The listing's own request enters the folder as well. A request of its own first tells a folder that cannot be
    // entered before the start line; a quiet listing has none, so it saves that round trip.
    if (!m_quiet) {
        if (!EnterFolder(enter)) {
            if (!(m_folderRefused && m_probing))
                LogError(LastError(), path);
            return false;
        }
        Log(L"Retrieving directory listing " + path, LevelProgress);
    }
    if (!ListEnteredFolder(out, path, enter, !m_quiet))
        return false;
    if (!m_quiet)
        Log(L"Directory listing successfully", LevelSuccess);
    return true;
}

bool CFtpClient::ListEnteredFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& path,
                                   const std::string& enter, bool isEntered)
{
    if (!TakeListing())
        return false;
    const auto release = qScopeGuard([&] { ReleaseListing(); });
    SSharedListing& listing = SharedListing();

    const bool listed = CollectListing(enter, "MLSD", isEntered);
    if (listed)
        m_listingMode = EListingMode::Mlsd;
    // libcurl reports a command that the server refuses as "couldn't retrieve"; a stall or a cut is no sign that the
    // server lacks MLSD.
    else if (m_listingMode == EListingMode::Unknown && !m_folderRefused &&
             m_handle->result == CURLE_FTP_COULDNT_RETR_FILE)
        m_listingMode = EListingMode::LongList;
    if (!listed && m_listingMode == EListingMode::LongList) {
        {
            const std::lock_guard<std::mutex> lock(listing.mutex);
            listing.data.clear();
        }
        CollectListing(enter, "NLST -al", false);
    }
    if (m_handle->result != CURLE_OK) {
        if (!(m_folderRefused && m_probing))
            LogError(LastError(), path);
        return false;
    }

    QString text;
    {
        // Decoded as a whole: a character may span two of the blocks in which it arrived.
        const std::lock_guard<std::mutex> lock(listing.mutex);
        text = QString::fromUtf8(listing.data);
    }
    m_closedFolders.clear();
    ParseListing(
        text, m_listingMode, path, out, [&](const std::wstring& line) { LogError(line, path); },
        QDateTime::currentDateTime(), &m_closedFolders);
    return true;
}

bool CFtpClient::TakeListing()
{
    constexpr unsigned long kPauseMs = 50;
    SSharedListing& listing = SharedListing();
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(listing.mutex);
            if (!listing.busy) {
                listing.busy = true;
                listing.data.clear();
                break;
            }
        }
        if (IsAbandoned())
            return false;
        QThread::msleep(kPauseMs);
    }
    m_handle->holdsListing = true;
    return true;
}

void CFtpClient::ReleaseListing()
{
    m_handle->holdsListing = false;
    SSharedListing& listing = SharedListing();
    const std::lock_guard<std::mutex> lock(listing.mutex);
    listing.data.clear();
    listing.busy = false;
}

bool CFtpClient::ListWalkedFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder)
{
    CFileDataArray entries;
    if (!ListFolder(entries, folder) || !KeepOutOfLinks(entries, CleanRemotePath(folder)))
        return false;
    for (const CFileData& entry : entries)
        out.Add(entry);
    return true;
}

CClientBase::EPresence CFtpClient::GetChosenFolder(const std::wstring& path)
{
    const std::wstring cleaned = CleanRemotePath(path);
    if (cleaned == L"/")
        return EPresence::Present;
    CFileDataArray siblings;
    if (!ListForWalkQuietly(siblings, RemoteFolderOf(cleaned)))
        return EPresence::Unknown;
    const std::wstring name = RemoteNameOf(cleaned);
    for (const CFileData& entry : siblings) {
        if (entry.name == name)
            return entry.isFolder ? EPresence::Present : EPresence::Absent;
    }
    // A link would be listed, as one or as a file. What the parent does not show at all is no sign of one: entering it
    // tells whether there is a folder, and a walk stops where it would lead back.
    return EPresence::Present;
}

bool CFtpClient::ListForWalkQuietly(CFileDataArray& out, const std::wstring& folder)
{
    return ListQuietly(out, folder) && KeepOutOfLinks(out, CleanRemotePath(folder));
}

bool CFtpClient::KeepOutOfLinks(CFileDataArray& entries, const std::wstring& folder)
{
    // A long listing shows a link as a link already; so do the MLSD types of links, which are no folders.
    const bool hasFolders =
        std::any_of(entries.begin(), entries.end(), [](const CFileData& entry) { return entry.isFolder != 0; });
    if (m_listingMode != EListingMode::Mlsd || !hasFolders)
        return true;

    const std::set<std::wstring> closed = std::exchange(m_closedFolders, {});
    const std::string enter = ToEncoded8Bit(L"CWD " + folder, kUtf8);
    if (!TakeListing())
        return false;
    QString text;
    {
        const auto release = qScopeGuard([&] { ReleaseListing(); });
        // "-a" keeps the folders whose names begin with a dot, which some servers leave out otherwise.
        // The folder's own listing has just entered it.
        if (!CollectListing(enter, "LIST -a", true)) {
            LogError(LastError(), folder);
            return false;
        }
        SSharedListing& listing = SharedListing();
        const std::lock_guard<std::mutex> lock(listing.mutex);
        text = QString::fromUtf8(listing.data);
    }
    CFileDataArray longListed;
    ParseListing(
        text, EListingMode::LongList, folder, longListed, [](const std::wstring&) {}, QDateTime::currentDateTime());
    std::set<std::wstring> folders;
    for (const CFileData& entry : longListed) {
        if (entry.isFolder)
            folders.insert(entry.name);
    }

    // What the long listing does not show as a folder is not known to be one, and is taken for a link; so is what MLSD
    // gives no right to enter.
    CFileDataArray checked;
    for (CFileData entry : entries) {
        if (entry.isFolder && (folders.count(entry.name) == 0 || closed.count(entry.name) != 0))
            entry.isFolder = 0;
        checked.Add(std::move(entry));
    }
    entries = std::move(checked);
    return true;
}

bool CFtpClient::EnterFolder(const std::string& folderCommand)
{
    // Only a quote command's reply is checked: libcurl reports a custom CWD as "couldn't retrieve", 250 or 550 alike.
    ResetHandle();
    return NoteRefusal(SendCommands({FromEncoded8Bit(folderCommand, kUtf8)}, true));
}

bool CFtpClient::NoteRefusal(bool performed)
{
    // A refused quote command can only be the CWD; it is told as libcurl tells a refused CWD of its own.
    m_folderRefused = m_handle->result == CURLE_QUOTE_ERROR;
    if (m_folderRefused)
        m_handle->result = CURLE_REMOTE_ACCESS_DENIED;
    return performed;
}

bool CFtpClient::CollectListing(const std::string& folderCommand, const char* command, bool isEntered)
{
    ResetHandle();
    CURL* const curl = m_handle->curl.get();
    // The folder is entered within the listing's own request, unless the last request has entered it: libcurl goes on
    // on the same control connection, or opens a new one where that has gone.
    if (!isEntered) {
        curl_slist* const list = curl_slist_append(nullptr, folderCommand.c_str());
        m_handle->commands.reset(list);
        curl_easy_setopt(curl, CURLOPT_QUOTE, list);
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kListingStallSeconds);
    const unsigned connectionsBefore = m_handle->control.opened;
    const bool listed = NoteRefusal(Perform() == CURLE_OK);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    // A new connection starts in the login folder, so what it listed is not the folder's.
    if (isEntered && m_handle->control.opened != connectionsBefore) {
        {
            SSharedListing& listing = SharedListing();
            const std::lock_guard<std::mutex> lock(listing.mutex);
            listing.data.clear();
        }
        return CollectListing(folderCommand, command, false);
    }
    return listed;
}

bool CFtpClient::ListQuietly(CFileDataArray& out, const std::wstring& folder)
{
    const bool wasQuiet = std::exchange(m_quiet, true);
    const auto restore = qScopeGuard([&] { m_quiet = wasQuiet; });
    return ListFolder(out, folder);
}
