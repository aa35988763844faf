#pragma once

#include "Clients/ClientBase.h"
#include "Clients/FTP/FtpListing.h"
#include "Clients/ServerParams.h"

#include <cstdint>
#include <memory>
#include <set>

class CTransferProgress;

/// FTP, and FTP over TLS, through libcurl. The connection is made in the GUI thread; the worker of the owning file
/// system runs the operations. Every command names its path from the server's root, whatever the login folder, so
/// that no operation depends on where an earlier one left the server.
class CFtpClient : public CClientBase {
public:
    enum ETlsMode { TlsNone = 0, TlsSslExplicit = 1, TlsTlsExplicit = 2, TlsSslImplicit = 3 };

    explicit CFtpClient(QB::Explorer::IClientOwner* owner);
    ~CFtpClient() override;

private:
    struct SHandle;

    bool OpenConnection(const CConnectionRecord& record) override;
    void CloseConnection() override;
    bool HasSession() const override;

    bool ListFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder) override;
    bool ListWalkedFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder) override;
    /// By the folder's entry in its parent's listing, which keeps out of links as a walk does.
    EPresence GetChosenFolder(const std::wstring& path) override;
    /// A server without MLSD may show a link as a folder in its long listing, and so may one whose MLSD follows links.
    bool MayListLinksAsFolders() const override { return true; }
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

    /// Sets up the handle for the next request: the connection's own options and nothing of the last request.
    void ResetHandle();
    /// The base URL followed by the path from the server's root, whatever the login folder.
    std::string UrlOf(const std::wstring& path) const;
    /// Performs the request that the handle is set up for and keeps its result.
    int Perform();
    /// Makes the next request open a new control connection, since the last one may be out of step with the server.
    void DropConnection();
    /// The text of the last result.
    std::wstring LastError() const;
    /// Sends the commands, after libcurl's own, with no transfer.
    bool SendCommands(const std::vector<std::wstring>& commands, bool withoutBody);
    /// FTP ends a command at a line break, so a path that holds one could carry commands of its own.
    bool IsSendable(const std::wstring& path, const std::wstring& failure, const std::wstring& failurePath);

    SEntryInfo GetListedInfo(const std::wstring& path) override;
    SEntryInfo GetStoredInfo(const std::wstring& path) override;
    bool ListStoredFiles(std::map<std::wstring, qint64>& sizes, const std::wstring& folder) override;
    void LogUploaded(const std::wstring& remote) override;
    /// knownAbsent: the caller has just found that nothing is there. isNew, when given, tells whether MKD made it.
    bool MakeFolderAt(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName,
                      bool knownAbsent, bool* isNew);
    /// Whether the bytes of a download are all there; libcurl was not asked to check them against a size of its own.
    bool IsWholeDownload(const std::wstring& path, qint64 listedSize);
    /// withTime: also the time of the file's last change, which costs a command of its own.
    SEntryInfo GetFileInfo(const std::wstring& path, bool withTime = true);
    SEntryInfo GetFolderInfo(const std::wstring& path);
    bool ListQuietly(CFileDataArray& out, const std::wstring& folder);
    /// isEntered: the last request has made the folder the server's working folder.
    bool ListEnteredFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& path, const std::string& enter,
                           bool isEntered);
    /// Waits until no other client of the process collects a listing, and marks it as this client's.
    bool TakeListing();
    void ReleaseListing();
    /// Some servers list a link to a folder as a folder in MLSD, but as a link in their long listing: a folder of the
    /// MLSD listing that the long listing does not show as a folder becomes a file here, so that no walk enters it.
    bool KeepOutOfLinks(CFileDataArray& entries, const std::wstring& folder);
    /// The folder's listing for a walk: quiet, and with the links of KeepOutOfLinks as files.
    bool ListForWalkQuietly(CFileDataArray& out, const std::wstring& folder);
    /// Notes whether the request failed because the folder could not be entered.
    bool NoteRefusal(bool performed);
    bool EnterFolder(const std::string& folderCommand);
    /// isEntered: the last request has entered the folder, which this one then enters only on a new connection.
    bool CollectListing(const std::string& folderCommand, const char* command, bool isEntered);
    bool RemoveFolder(const std::wstring& path);
    bool UploadEmptyFile(const std::wstring& path);

    static size_t OnHeaderData(char* data, size_t size, size_t count, void* client);
    static size_t OnListingData(char* data, size_t size, size_t count, void* client);
    static size_t WriteToDevice(char* data, size_t size, size_t count, void* target);
    static size_t ReadFromDevice(char* buffer, size_t size, size_t count, void* file);
    static size_t ReadNothing(char* buffer, size_t size, size_t count, void* unused);
    static int OnTransferProgress(void* client, std::int64_t downloadTotal, std::int64_t downloaded,
                                  std::int64_t uploadTotal, std::int64_t uploaded);

    CServerParams m_server;
    ETlsMode m_tlsMode = TlsNone;
    std::unique_ptr<SHandle> m_handle;
    EListingMode m_listingMode = EListingMode::Unknown;
    /// Set while an operation lists a folder for its own use, which logs no progress.
    bool m_quiet = false;
    /// Set while an operation asks whether a folder is there, to which a folder that cannot be entered is an answer.
    bool m_probing = false;
    /// The folders of the last MLSD listing whose permissions do not let them be entered.
    std::set<std::wstring> m_closedFolders;
    /// Whether the last listing failed because its folder could not be entered.
    bool m_folderRefused = false;
    /// The display of the file that is travelling, if any.
    CTransferProgress* m_progress = nullptr;
    /// The size of the file that is coming, when it was known before the request; -1 when libcurl finds it out.
    qint64 m_knownSize = -1;
};
