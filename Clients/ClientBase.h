#pragma once

#include "Clients/InetClient.h"
#include "Clients/LogLine.h"
#include "Explorer/Common/FileData.h"
#include "Explorer/Common/GuiHop.h"
#include "Explorer/Questions/ClientsGUI.h"

#include <QSharedPointer>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/// What the FTP and the SFTP client have in common: the lock, the questions and the walks through folder trees. A
/// client supplies the private hooks, which are called with the lock held and log their own failures.
class CClientBase : public QB::Explorer::IInetClient {
public:
    int IsConnected(int unused) override;
    int Connect(CConnectionRecord* record) final;
    void Disconnect() final;
    int ListDir(QB::Explorer::IFilesDataArray* out, const std::wstring& folder) final;
    int ListDirRecursive(QB::Explorer::IFilesDataArray* out, const std::wstring& folder) final;
    int ListDirForTree(CFolderTree* tree, CFolderTree::sibling_iterator parent, const std::wstring& folder,
                       int recursive) final;
    int RenameEntry(const std::wstring& oldPath, const std::wstring& newName) final;
    int MakeDir(const std::wstring& path, int createParents, int makeUnique, std::wstring* outName) final;
    int MakeFile(const std::wstring& path, int makeUnique, std::wstring* outName) final;
    int DeleteEntry(const std::wstring& path, int isFolder, int confirm, int* batchAnswer) final;
    int ChangeMode(const std::wstring& path, int mode, int transferType) final;
    int Transfer(const std::wstring& localPath, const std::wstring& remotePath, int isFolder, int download,
                 int askOverwrite, int showProgress, int* batchAnswer, int transferType) final;
    int ReservedTransfer(const std::wstring& localPath, const std::wstring& remotePath, int isFolder, int download,
                         int askOverwrite, int showProgress, int* batchAnswer, int transferType) final;
    void Abort() final { m_gui->OnAbort(); }
    void BeginBatch() final { m_inBatch = true; }
    void EndBatch() final { m_inBatch = false; }
    CReservation TryReserve() final { return {m_lock, std::try_to_lock}; }
    void Abandon() final;

    /// How long a network wait of an operation may go without progress before the operation fails: 60 s, unless a
    /// test asks for less. Clients made afterwards take the default; any thread.
    static void SetDefaultStallLimit(int seconds);
    void SetStallLimit(int seconds) { m_stallLimitSeconds = seconds; }
    int StallLimit() const { return m_stallLimitSeconds; }

protected:
    /// Where the two clients' transfers differ in more than their steps.
    struct STransferRules {
        /// Whether a stop request that is found between two entries turns the batch answer into Cancel.
        bool stopCancelsBatch;
        /// Whether a missing source file is reported before any question, instead of failing when it is opened.
        bool checksSourceFirst;
        /// Whether a folder's entries are tried although the target folder could not be made.
        bool goesOnWithoutFolder;
        /// From how many files sent into one folder on one listing of it costs less than asking for each file alone.
        size_t fewestConfirmedByListing;
    };

    /// Unknown: the server could not be asked. That is a logged failure, and never a reason to write.
    enum class EPresence { Absent, Present, Unknown };

    struct SEntryInfo {
        EPresence presence = EPresence::Absent;
        qint64 size = 0;
        QDateTime modified = {};
    };

    /// A file that has gone to the server and waits for the server's word on what it holds.
    struct SSentFile {
        std::wstring remote;
        qint64 sent;
    };

    /// A folder that a walk has entered, below the ones that hold it.
    struct SWalkStep {
        std::wstring path;
        /// What its listing shows of each entry, sorted; empty unless links may pass for folders.
        std::vector<std::wstring> entries;
        const SWalkStep* parent;
    };

    /// One file or folder on its way. Both paths are cleaned.
    struct STransfer {
        std::wstring local;
        std::wstring remote;
        bool download;
        bool askOverwrite;
        bool showProgress;
        int& batchAnswer;
        /// Nothing is at the target: it was looked for a moment ago, or its folder has just been made by this same
        /// transfer. Asking the server again would tell nothing new.
        bool targetAbsent = false;
        /// What the listing of the source's folder, made a moment ago, said of a file that is no link.
        std::optional<SEntryInfo> listedSource = {};
        /// Where a file of a folder upload is noted once it is sent, to be confirmed with the others of its folder;
        /// none for a file that travels alone, which is confirmed at once.
        std::vector<SSentFile>* unconfirmed = nullptr;
        /// The folder of a download that holds this entry; none for the entry that the person chose.
        const SWalkStep* walk = nullptr;

        std::wstring& Target() { return download ? local : remote; }
        const std::wstring& Source() const { return download ? remote : local; }
    };

    CClientBase(QB::Explorer::IClientOwner* owner, STransferRules rules);

    virtual void LogLine(const std::wstring& message, QB::SDK::EMessageLevel level, const std::wstring& path);
    void LogError(const std::wstring& message, const std::wstring& path = {});
    void Log(const std::wstring& message, QB::SDK::EMessageLevel level) { LogLine(message, level, {}); }

    QB::Explorer::IClientsGUI& Gui() { return *m_gui; }
    /// Every wait for the network ends when this turns true.
    bool IsAbandoned() const { return m_abandoned; }
    /// Called in the GUI thread once the client is abandoned, while an operation may still run, so that a client whose
    /// library blocks in its own waits can break them off.
    virtual void OnAbandoned() {}
    /// Whether the user has asked the host to stop, or the client is abandoned.
    bool IsStopped() const { return m_abandoned || m_gui->IsCancelled(); }
    /// For a connection that is found dead. Tells nobody.
    void MarkDisconnected() { m_connected = false; }
    /// Whether a walk may use the name that the server gave to an entry of the folder; logs an error when not.
    bool CheckEntryName(const std::wstring& name, const std::wstring& folder);
    /// The first of nameFor(1), nameFor(2) and so on that is absent; nothing when that cannot be found out.
    static std::optional<std::wstring> FindFreePath(const std::function<std::wstring(int)>& nameFor,
                                                    const std::function<EPresence(const std::wstring&)>& presenceOf);
    /// The path of a numbered copy: "/www/index(1).html", "/www/README(1)"; a folder's number goes at its end.
    static std::wstring CopyName(const std::wstring& path, bool isFolder, int number);

    /// An upload counts as done only when the server says that it holds as many bytes at the path as were sent. Logs
    /// what the server holds when it does not; a server that tells no sizes at all is noted once, and believed.
    bool ConfirmUpload(const std::wstring& remote, qint64 sent);
    /// For a file whose bytes have all gone: notes it for its folder's confirmation, or confirms it at once, and says
    /// that it is done once it is confirmed.
    bool FinishUpload(const STransfer& file, qint64 sent);
    /// For an upload that did not end as done: it writes in place, so the server's copy may have changed, or not.
    void LogNotUploaded(const std::wstring& remote);

private:
    /// Replaces the connection that there may be, and logs its start and its outcome.
    virtual bool OpenConnection(const CConnectionRecord& record) = 0;
    virtual void CloseConnection() = 0;
    /// While this is false, operations fail without a line and walks end.
    virtual bool HasSession() const = 0;

    virtual bool ListFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder) = 0;
    /// The listing that a recursive listing and the folder tree go by: an entry that they may not enter is no folder
    /// there.
    virtual bool ListWalkedFolder(QB::Explorer::IFilesDataArray& out, const std::wstring& folder)
    {
        return ListFolder(out, folder);
    }
    /// Whether a recursive listing keeps out of this entry although it is listed as a folder.
    virtual bool IsLink(const CFileData& /*entry*/) const { return false; }
    /// Whether a walk may enter the folder that the person chose: Present when it is known to be a folder of its own,
    /// Absent when it is a link or no folder. Unknown, logged, when the server could not tell.
    virtual EPresence GetChosenFolder(const std::wstring& /*path*/) { return EPresence::Present; }
    /// Whether the server may list a link as a folder that cannot be told from one; a walk then stops at a folder that
    /// lists as one that holds it does.
    virtual bool MayListLinksAsFolders() const { return false; }
    virtual bool Rename(const std::wstring& oldPath, const std::wstring& newName) = 0;
    virtual bool MakeFolder(const std::wstring& path, bool createParents, bool makeUnique, std::wstring* outName) = 0;
    virtual bool MakeEmptyFile(const std::wstring& path, bool makeUnique, std::wstring* outName) = 0;
    /// The user has agreed. A folder goes with all that it holds.
    virtual bool Remove(const std::wstring& path, bool isFolder) = 0;
    virtual bool SetMode(const std::wstring& path, int mode) = 0;

    virtual SEntryInfo GetRemoteInfo(const std::wstring& path, bool isFolder) = 0;
    /// The entries of a folder that is being downloaded, in the order in which they are to travel.
    virtual bool ListForDownload(CFileDataArray& out, const STransfer& folder) = 0;
    /// isMerge: the user has just chosen to copy into the folder, which exists. isNew tells whether this call made it.
    virtual bool MakeTargetFolder(const STransfer& folder, bool isMerge, bool& isNew) = 0;
    /// The questions are settled. The size is the source's, as far as it is known.
    virtual bool DownloadFile(const STransfer& file, qint64 size) = 0;
    virtual bool UploadFile(const STransfer& file, qint64 size) = 0;
    /// The size of a file as the listing of its folder gives it, for a server that tells none for the file alone;
    /// below 0 when the listing tells none either.
    virtual SEntryInfo GetListedInfo(const std::wstring& /*path*/) { return {EPresence::Present, -1}; }
    /// What the server holds at the path of a file that has just been sent; its size is all that is wanted.
    virtual SEntryInfo GetStoredInfo(const std::wstring& path) { return GetRemoteInfo(path, false); }
    /// The plain files of the folder as one quiet listing gives them, by name, with their sizes. Logs its failure.
    virtual bool ListStoredFiles(std::map<std::wstring, qint64>& sizes, const std::wstring& folder) = 0;
    /// The line that says that an upload is done.
    virtual void LogUploaded(const std::wstring& remote) = 0;

    /// What has become of a transfer after its question.
    enum class EDecision { Write, Merge, Skip, Fail };

    /// Does not own the lock when the wait for it could not end, or the client is abandoned.
    CReservation Reserve();
    bool CanWork() const { return !m_abandoned && HasSession(); }
    bool RunOperation(const std::function<bool()>& operation);
    bool ConfirmRemoval(const std::wstring& path, bool isFolder, int& batchAnswer);

    /// The entries that a recursive listing takes, folders first.
    std::optional<CFileDataArray> ListForWalk(const std::wstring& folder);
    /// Runs the walk of a listing when the chosen folder may be entered; a line says so when it may not.
    bool WalkChosenFolder(const std::wstring& folder, const std::function<bool()>& walk);
    /// The step of a walk into the folder that lists so. Nothing, and a line that says why, when the folder lists as
    /// one that holds it does: it is then taken for a link that leads back, and not entered.
    std::optional<SWalkStep> StepInto(const std::wstring& folder, const CFileDataArray& entries,
                                      const SWalkStep* parent);
    bool ListRecursively(QB::Explorer::IFilesDataArray& out, const std::wstring& folder, const SWalkStep* parent);
    bool FillTree(CFolderTree& tree, CFolderTree::sibling_iterator parent, const std::wstring& folder, bool recursive,
                  const SWalkStep* parentStep);

    bool TransferEntry(const STransfer& entry, bool isFolder);
    /// listed: the source folder's entry of the child, when its folder was listed.
    bool TransferChild(const STransfer& folder, const std::wstring& name, bool isFolder, bool isInNewFolder,
                       const CFileData* listed = nullptr);
    bool TransferFolder(STransfer folder);
    bool DownloadEntries(const STransfer& folder, bool isNew);
    bool UploadEntries(const STransfer& folder, bool isNew);
    /// Confirms the files sent into one folder, by one listing of it when there are enough of them. Whatever the
    /// listing does not show as sent is asked of the server file by file.
    bool ConfirmUploads(const std::wstring& folder, const std::vector<SSentFile>& files);
    bool TransferFile(STransfer file);
    SEntryInfo GetInfo(const std::wstring& path, bool isLocal, bool isFolder);
    /// Both change the target when the user wants a copy.
    EDecision DecideOnFolder(STransfer& folder);
    EDecision DecideOnFile(STransfer& file, const SEntryInfo& source);
    EDecision TurnIntoCopy(STransfer& entry, bool isFolder);

    QB::Explorer::IClientOwner* const m_owner;
    const STransferRules m_rules;
    const QSharedPointer<CClientsGUI> m_gui;
    CGuiHop m_guiHop;
    std::recursive_mutex m_lock;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_inBatch{false};
    std::atomic<bool> m_abandoned{false};
    std::atomic<int> m_stallLimitSeconds;
    /// Set once the server has been found to tell no sizes.
    bool m_toldNoSizes = false;
};
