/*
 * Carries out the queued commands of an FTP connection: listing, renaming, creating, deleting and
 * transferring. Handlers that act on a tree entry first copy its name and path inside InGui, and
 * end if that returns false; they then talk to the server through m_client with the copies, and
 * report back by signal, posted event or another InGui. m_batchAnswer carries an overwrite answer
 * or a Cancel from one command to later ones, while the list transfers keep an answer of their
 * own. Scope guards undo locks, flags, counts and progress on every way out, including a throw.
 */
#include "Components/FTPFS/FTPFS.h"

#include "Clients/LogLine.h"
#include "Components/FTPFS/FTPFSData.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Questions/Answers.h"
#include "Explorer/Questions/ShownTransfer.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Lib/Paths.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"
#include "SDK/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

using namespace QB::Explorer;

namespace {

// Serves twice: as the argument of WaitForPutThreads before uploads and list transfers, and as the
// pause between two looks at the copy-wait flag in DoCopyRemote.
constexpr unsigned long kUploadWaitMs = 60;
constexpr unsigned long kOpenWaitMs = 1000;

/// What a handler reads of an entry before it goes to the network.
struct SEntry {
    std::wstring name;
    std::wstring path;
    bool isFolder = false;
};

std::wstring WithoutTrailingSeparators(std::wstring path)
{
    // Both kinds of slash go, so "/srv/www//" becomes "/srv/www". Without this, taking the file
    // name of a folder path that ends in a slash would find nothing after the last one.
    TrimRight(path, L"\\/");
    return path;
}

/// The local path that a name from the server gets in a local folder. The name was checked to be one segment.
std::wstring LocalChild(const std::wstring& folder, const std::wstring& name)
{
    return Platform().Join(WithoutTrailingSeparators(folder), name);
}

} // namespace

void CFTPFS::DoListFolder(CAbstractData* folder, int recursive, int mode)
{
    // Forgets the answer of earlier transfers, so that an overwrite for all or a Cancel given
    // there does not decide the transfers that follow this listing.
    m_batchAnswer = 0;
    // Whichever way the listing ends, even when it throws or the file system is being released.
    const auto restoreCursor = qScopeGuard([this] { EmitRestoreCursor(); });
    SEntry entry;
    CFSTreeItem* node = nullptr;
    if (!InGui([&] {
            ValidateItem(folder);
            node = NotNull(folder->GetTreeItem());
            entry = {folder->GetName(), GetFullPath(folder), folder->IsFolder() != 0};
        }))
        return;
    if (!entry.isFolder)
        return;
    // With mode 0 the listing is tried without making sure of the connection first; DoCreateItem
    // passes 1.
    if (mode && !EnsureConnected()) {
        OnConnectionStateChanged(0);
        return;
    }

    CFileDataArray listing;
    // A failed listing sends no refresh, so a network error is not taken for an empty folder.
    if (!m_client->ListDir(&listing, entry.path))
        return;

    CAbstractItems fresh;
    for (const CFileData& record : listing) {
        // Names come from the server and become single segments of local paths.
        if (IsSafeEntryName(record.name))
            fresh.push_back(new CFTPFSData(record));
    }
    // The server may have taken long to answer, so whether the node is still in the tree is asked
    // again before it is marked.
    InGui([&] {
        if (node->IsInTree())
            node->SetListed();
    });
    // The slot gets the address of a local array and takes out what it adopts. It must therefore
    // have finished before the loop below runs, or entries would be released under the tree's
    // hands; a queued connection would break this.
    Q_EMIT sigOnItemsRefresh(folder, &fresh, recursive);
    // The slot leaves only what the tree did not adopt, and when the file system is being released it does not run.
    for (CAbstractData* item : fresh)
        item->Release();
}

void CFTPFS::DoRenameItem(CAbstractData* item, const std::wstring& newName)
{
    bool isRoot = false;
    SEntry entry;
    CFSTreeItem* node = nullptr;
    if (!InGui([&] {
            ValidateItem(item);
            node = item->GetTreeItem();
            isRoot = IsRoot(item);
            // The root stands for the connection and not for a remote entry, so it gets no path,
            // and further down the server is not asked to rename anything.
            entry = {item->GetName(), isRoot ? std::wstring() : GetFullPath(item), item->IsFolder() != 0};
        }))
        return;
    // Puts the name from before the edit back into the views. Runs on both failing ways, before
    // the throw and before the signal, so that no view keeps a name that the server does not know.
    const auto showCurrentName = [&] {
        InGui([&] {
            if (CFileBrowserViewCtrl* views = GetFSManager()->GetExplorer()->GetFBView())
                views->SetItemText(node, entry.name);
        });
    };

    if (!isRoot) {
        if (newName.empty() || entry.path.empty()) {
            showCurrentName();
            throw CEmptyStringException();
        }
        if (!m_client->RenameEntry(entry.path, newName)) {
            showCurrentName();
            // A refused rename is reported with the old name, the same signal that carries the new
            // name on success.
            Q_EMIT sigOnItemRenamed(item, entry.name, 0);
            return;
        }
    }
    Q_EMIT sigDoItemRefresh(node, 0);
    Q_EMIT sigOnItemRenamed(item, newName, 0);
    // Only a renamed file is selected again; a folder or the root ends here.
    if (isRoot || entry.isFolder)
        return;
    InGui([&] {
        CFSTreeItem* parent = node->GetParentNode();
        CFileBrowserViewCtrl* views = GetFSManager()->GetExplorer()->GetFBView();
        if (!parent || !parent->IsInTree() || !views)
            return;
        // The file is looked up by its new name among the parent's children, not taken from node,
        // and the search stops at the first match.
        for (ITreeItem* child : parent->GetChildren())
            if (child->GetName() == newName) {
                views->SelectItem(child, 0);
                break;
            }
    });
}

void CFTPFS::DoCreateItem(CAbstractData* folder, int isFolder)
{
    std::wstring path;
    std::wstring name = isFolder ? L"NewFolder" : L"NewFile";
    if (!InGui([&] {
            ValidateItem(folder);
            path = GetFullPath(folder);
            if (!folder->IsFolder())
                throw CNotFolderException(path);
            const std::wstring base = name;
            const std::vector<ITreeItem*>& children = NotNull(folder->GetTreeItem())->GetChildren();
            // Each try starts from base, not from the last name: with NewFolder and NewFolder1
            // present, the counter goes to 1 and then 2, and the result is NewFolder2, not
            // NewFolder12. Only the children in the tree are compared, so the server may still
            // hold an entry of that name.
            for (int counter = 0;;) {
                const bool taken = std::any_of(children.begin(), children.end(),
                                               [&](ITreeItem* child) { return child->GetName() == name; });
                if (!taken)
                    break;
                name = base + IntToWString(++counter);
            }
        }))
        return;

    const std::wstring remotePath = path + L"/" + name;
    // Starts as the wanted name and is handed to the client by address, so the client can put
    // another name there. What is reported below is this one and not name.
    std::wstring finalName = name;
    const int made =
        isFolder ? m_client->MakeDir(remotePath, 0, 1, &finalName) : m_client->MakeFile(remotePath, 1, &finalName);
    // Listed before the signal, so that the new entry can already be in the tree when the slot
    // looks for it by name. The listing also runs when nothing was made, which brings the tree up
    // to date with the server.
    DoListFolder(folder, 0, 1);
    if (made)
        Q_EMIT sigOnItemCreateNew(folder, finalName, isFolder);
}

void CFTPFS::DoDeleteItems(SFTPFSCommand& record)
{
    if (record.items.empty())
        throw CListIsEmptyException();
    // One variable serves the whole loop, so an answer given for one entry also holds for those
    // after it. A single entry starts with a value of its own instead of the unanswered state that
    // several entries start with.
    int batchAnswer = record.items.size() == 1 ? kRemoveSingleEntry : kNoAnswerYet;
    CAbstractItems deleted;
    for (CAbstractData* item : record.items) {
        // The pending count of each entry goes down as soon as its turn ends, also by a throw, and
        // not only when the whole record dies.
        const auto lowerCount = qScopeGuard([&] { record.ReleaseGuard(item); });
        SEntry entry;
        if (!InGui([&] {
                ValidateItem(item);
                entry = {item->GetName(), GetFullPath(item), item->IsFolder() != 0};
            }))
            return;
        if (entry.path.empty())
            throw CEmptyStringException();
        // Entries that the server did not delete stay out of the list, so the signal names only
        // those that are gone.
        if (m_client->DeleteEntry(entry.path, entry.isFolder, 1, &batchAnswer))
            deleted.push_back(item);
    }
    Q_EMIT sigOnItemsDeleted(&deleted);
}

void CFTPFS::DoUploadPaths(CAbstractData* folder, const std::vector<std::wstring>& paths, int /*unused*/)
{
    std::wstring target;
    CFSTreeItem* node = nullptr;
    if (!InGui([&] {
            ValidateItem(folder);
            node = NotNull(folder->GetTreeItem());
            target = GetFullPath(folder);
        }))
        return;
    // A remote copy may wait for this upload: it ends, whatever happens here.
    const auto clearCopyWait = qScopeGuard([node] { node->SetCopyWait(0); });
    if (!EnsureConnected() || !WaitForPutThreads(kUploadWaitMs))
        return;

    for (const std::wstring& path : paths) {
        // Brought to forward slashes first, so that the existence check, the file name and the
        // transfer below work on one form of the path.
        const std::wstring local = ToWString(QDir::fromNativeSeparators(ToQString(Platform().WithSlashes(path))));
        const QFileInfo info(ToQString(local));
        if (!info.exists()) {
            // One missing path must not silently end the upload of the others.
            WriteLogLine(L"file not found " + local, QB::SDK::LevelError);
            continue;
        }
        // The client writes the answer through a pointer to this plain int. Copying it back after
        // the transfer lets an answer for all, or a Cancel, hold for the next path and for later
        // commands, until something sets m_batchAnswer to 0.
        int batchAnswer = m_batchAnswer;
        // Uploading "/home/work/site/" into "/www" gives "/www/site": the last part of the local
        // path becomes the remote name. The fourth argument gives the direction, 0 for an upload
        // and 1 for a download, throughout these handlers.
        m_client->Transfer(local, target + L"/" + Platform().FileName(WithoutTrailingSeparators(local)), info.isDir(),
                           0, AskBeforeOverwrite(), 1, &batchAnswer, GetTransferType(local));
        m_batchAnswer = batchAnswer;
    }
}

void CFTPFS::DoDownloadItem(CAbstractData* item, const std::wstring& localFolder, int value)
{
    if (m_batchAnswer == kAnswerCancel)
        return;
    // This method has no LockPutThreads of its own, unlike DoOpenFile: the lock that it gives back
    // has to be taken before the command runs.
    const auto unlock = qScopeGuard([this] { GetFSManager()->UnlockPutThreads(); });
    SEntry entry;
    if (!InGui([&] {
            ValidateItem(item);
            entry = {item->GetName(), GetFullPath(item), item->IsFolder() != 0};
        }))
        return;
    if (entry.path.empty())
        return;

    const std::wstring local = LocalChild(localFolder, entry.name);
    // A non-zero value means that the overwrite was agreed to beforehand. The answer is not copied
    // to m_batchAnswer, so it ends with this download.
    int batchAnswer = value ? AnswerOverwriteAll : kNoAnswerYet;
    m_client->Transfer(local, entry.path, entry.isFolder, 1, AskBeforeOverwrite(), 1, &batchAnswer,
                       GetTransferType(local));
    InGui([&] {
        CPathView* explorer = GetFSManager()->GetExplorer();
        // The path may lead to no item or to one of another type, and the cast then gives null. A
        // folder that was not listed yet shows no children that could be out of date, so it is
        // left alone.
        auto* node = dynamic_cast<CFSTreeItem*>(explorer->GetItemByPath(localFolder, nullptr));
        if (node && node->IsListed())
            node->RefreshItem();
    });
}

void CFTPFS::DoUploadDocument(SFTPFSCommand& record)
{
    // The hold on the host ends with the command's record.
    auto* upload = static_cast<SDocumentUpload*>(record.hold.get());
    // Set before the transfer, so it holds even when the transfer throws. From here on the guard
    // below answers for reporting a failure.
    upload->ran = true;
    bool uploaded = false;
    // Whatever ends the upload early, a cut, a Cancel, a throw or the end of the connection, the person is told.
    const auto report = qScopeGuard([&] {
        if (!uploaded)
            ReportUploadFailed(upload->local, upload->remote);
    });
    int batchAnswer = kNoAnswerYet;
    // The fifth argument is 0 where other uploads pass AskBeforeOverwrite(), as a saved document
    // is meant to replace its remote file.
    uploaded = m_client->Transfer(upload->local, upload->remote, 0, 0, 0, 1, &batchAnswer,
                                  GetTransferType(upload->local)) != 0;
    // Cleared only after success. As long as the mark stands, DoOpenFile does not overwrite this
    // local copy without a question.
    if (uploaded)
        ClearUnsent(upload->local);
}

int CFTPFS::DoTransferFile(const std::wstring& remotePath, const std::wstring& localPath, int value)
{
    // Set up ahead of the test for an empty path, so that this early end also gives back the lock
    // and clears the busy state.
    const auto done = qScopeGuard([this] {
        GetFSManager()->UnlockPutThreads();
        GetFSManager()->ClearBusy();
    });
    if (remotePath.empty())
        return 0;
    int batchAnswer = value ? AnswerOverwriteAll : kNoAnswerYet;
    // The type is chosen by the remote name here, as the local path that the caller gives need not
    // end in the same name.
    return m_client->Transfer(localPath, remotePath, 0, 1, AskBeforeOverwrite(), 1, &batchAnswer,
                              GetTransferType(remotePath));
}

void CFTPFS::DoUploadList(const std::list<STransferItem>& items)
{
    if (!EnsureConnected() || !WaitForPutThreads(kUploadWaitMs))
        return;
    QB::SDK::IProgress& progress = HostProgress();
    progress.Start(static_cast<int>(items.size()), 1, L"");
    CShownTransfer::OnDisplayStarted(nullptr);
    m_client->BeginBatch();
    // Made after both the progress and the batch have begun, since it ends both. The return
    // further up happens before either has started, and so has nothing to end.
    const auto end = qScopeGuard([&] {
        progress.End();
        m_client->EndBatch();
    });
    int batchAnswer = kNoAnswerYet;
    int position = 1;
    for (const STransferItem& item : items) {
        // Looked at between two items, so a Cancel or the release of the file system leaves the
        // rest of the list undone.
        if (CShownTransfer::IsCancelled(nullptr) || m_releasing)
            break;
        if (item.isFolder) {
            // The result is not looked at, so a folder that cannot be made does not stop the items
            // after it. After a Cancel answer no more folders are made, while files still reach
            // Transfer, which gets that answer by its pointer.
            if (batchAnswer != kAnswerCancel)
                m_client->MakeDir(item.remotePath, 1, 0, nullptr);
        } else {
            m_client->Transfer(item.localPath, item.remotePath, 0, 0, AskBeforeOverwrite(), 0, &batchAnswer,
                               GetTransferType(item.localPath));
        }
        // Moves on after the item is done: three items give the positions 1, 2 and 3, and the last
        // equals the size passed to Start.
        progress.SetPosition(position++);
    }
    InGui([&] {
        // The items may lie in different folders, so the refresh starts at the root instead of at
        // one of them.
        CFSTreeItem* root = GetFSManager()->GetRoot();
        if (root->IsListed())
            root->RefreshItem();
    });
}

void CFTPFS::DoDownloadList(const std::list<STransferItem>& items)
{
    if (!EnsureConnected() || !WaitForPutThreads(kUploadWaitMs))
        return;
    QB::SDK::IProgress& progress = HostProgress();
    progress.Start(static_cast<int>(items.size()), 1, L"");
    CShownTransfer::OnDisplayStarted(nullptr);
    m_client->BeginBatch();
    {
        // The inner block makes this guard run before the event at the end is posted, so whoever
        // handles that event finds the progress and the batch ended.
        const auto end = qScopeGuard([&] {
            progress.End();
            m_client->EndBatch();
        });
        std::wstring baseFolder;
        int batchAnswer = kNoAnswerYet;
        int position = 1;
        for (const STransferItem& item : items) {
            if (baseFolder.empty()) {
                // The host puts the folder that receives the download first.
                baseFolder = item.localPath;
                // A drive root such as "C:\" has three characters and must keep its separator, as
                // "C:" alone means the drive's current folder. Longer paths lose theirs:
                // "C:\data\" becomes "C:\data".
                if (baseFolder.size() > 3)
                    baseFolder = WithoutTrailingSeparators(baseFolder);
                continue;
            }
            if (CShownTransfer::IsCancelled(nullptr) || m_releasing)
                break;
            if (item.isFolder) {
                // mkpath also makes the parents that are missing, so the order of the folders in
                // the list does not matter.
                if (batchAnswer != kAnswerCancel && !QFileInfo::exists(ToQString(item.localPath)))
                    QDir().mkpath(ToQString(item.localPath));
            } else {
                m_client->Transfer(item.localPath, item.remotePath, 0, 1, AskBeforeOverwrite(), 0, &batchAnswer,
                                   GetTransferType(item.localPath));
            }
            progress.SetPosition(position++);
        }
        if (!baseFolder.empty()) {
            InGui([&] {
                CPathView* explorer = GetFSManager()->GetExplorer();
                auto* node = dynamic_cast<CFSTreeItem*>(explorer->GetItemByPath(baseFolder, nullptr));
                if (node && node->IsListed()) {
                    node->RefreshItem();
                    node->Expand();
                }
            });
        }
    }
    // Qt owns a posted event and deletes it after delivery. It is also posted when a Cancel broke
    // the loop, but not when the connection or the wait failed at the start.
    QCoreApplication::postEvent(&m_messageWnd, new CFtpDownloadEvent(CFtpDownloadEvent::KindListDone, {}, nullptr));
}

void CFTPFS::DoOpenFile(SFTPFSCommand& record)
{
    CAbstractData* item = record.first;
    const std::wstring& targetFolder = record.secondText;
    const int value = record.value;
    if (!WaitForPutThreads(kOpenWaitMs))
        return;
    SEntry entry;
    std::wstring local;
    int fetched = 0;
    {
        // The lock is taken only after the wait above has succeeded, and is given back at the end
        // of this block, before the event is posted. That is why local and fetched are declared
        // outside.
        GetFSManager()->LockPutThreads();
        const auto unlock = qScopeGuard([this] { GetFSManager()->UnlockPutThreads(); });
        if (!InGui([&] {
                ValidateItem(item);
                entry = {item->GetName(), GetFullPath(item), item->IsFolder() != 0};
            }))
            return;
        if (entry.path.empty()) {
            GetFSManager()->ClearBusy();
            return;
        }
        local = LocalChild(targetFolder, entry.name);
        m_batchAnswer = 0;
        // A local copy that holds a save which has not reached the server is replaced only when the person says so.
        int batchAnswer = value && !IsUnsent(local) ? AnswerOverwriteAll : kNoAnswerYet;
        // The fifth argument is 1 whatever AskBeforeOverwrite() says, so an existing local copy
        // raises a question unless batchAnswer already settles it.
        fetched = m_client->Transfer(local, entry.path, entry.isFolder, 1, 1, 1, &batchAnswer, GetTransferType(local));
    }
    if (fetched) {
        // The guard moves from the record into the event, because the record may die before the
        // GUI thread gets to it. Without the move the item's node would lose its protection while
        // the event still points to the item.
        QCoreApplication::postEvent(&m_messageWnd,
                                    new CFtpDownloadEvent(CFtpDownloadEvent::KindOpenFile,
                                                          ToWString(QDir::fromNativeSeparators(ToQString(local))), item,
                                                          record.TakeGuard(item)));
    }
}

// Copies between connections in two steps: this connection downloads the entry into a staging
// folder, then the target's manager queues an upload from there. This handler stays until that
// upload has ended, so that the copies of one paste follow each other.
void CFTPFS::DoCopyRemote(CAbstractData* targetFolder, CAbstractData* item)
{
    // A Cancel of an earlier copy of the same paste ends this one too.
    if (m_batchAnswer == kAnswerCancel)
        return;
    m_batchAnswer = 0;
    SEntry entry;
    CFSTreeItem* target = nullptr;
    CFSManager* targetManager = nullptr;
    if (!InGui([&] {
            ValidateItem(item);
            ValidateItem(targetFolder);
            entry = {item->GetName(), GetFullPath(item), item->IsFolder() != 0};
            target = NotNull(targetFolder->GetTreeItem());
            targetManager = target->GetFSManager();
        }))
        return;

    // The copy travels through a private folder of its own, never through the mirror folder, which may hold the
    // person's own files. The upload that takes it owns it, and removes it when it has ended or is dropped.
    auto staging = std::make_shared<QTemporaryDir>(QDir::tempPath() + "/quillbrook-copy-XXXXXX");
    if (!staging->isValid())
        return;
    const std::wstring localCopy = LocalChild(ToWString(staging->path()), entry.name);
    // The staging folder is new and empty, so there is nothing to ask about.
    int batchAnswer = AnswerOverwriteAll;
    if (!m_client->Transfer(localCopy, entry.path, entry.isFolder, 1, 0, 1, &batchAnswer, GetTransferType(localCopy)))
        return;

    // Watches the stage without keeping it alive: once the upload that took it is gone, the
    // pointer expires, which ends the wait below even if nobody cleared the flag.
    const std::weak_ptr<QTemporaryDir> staged = staging;
    // Raised before the upload is queued. The other worker may finish at once, and raising the
    // flag after that would leave it up with no upload left to clear it.
    target->SetCopyWait(1);
    bool queued = false;
    {
        // No upload would clear the flag of one that was never queued.
        const auto unqueued = qScopeGuard([&] {
            if (!queued)
                target->SetCopyWait(0);
        });
        InGui([&] {
            if (!target->IsInTree())
                return;
            auto* targetFS = dynamic_cast<CFTPFS*>(targetManager->GetFS());
            // The stage travels through a member that is filled only for the length of the
            // UploadFiles call. The upload has to take it within that call, as the guard below
            // empties the member again so that a later upload does not pick it up.
            if (targetFS)
                targetFS->m_stageOfNextUpload = std::move(staging);
            const auto handed = qScopeGuard([&] {
                if (targetFS)
                    targetFS->m_stageOfNextUpload.reset();
            });
            targetManager->UploadFiles(target, {localCopy});
            // Reached only when UploadFiles came back without a throw; otherwise the outer guard
            // lowers the flag.
            queued = true;
        });
        // An upload that its file system dropped took the stage with it.
        queued = queued && !staged.expired();
    }
    if (!queued)
        return;
    // The wait ends when the other connection's upload has ended; an upload queued behind this very command on this
    // connection cannot run before it ends, and one that is dropped leaves nothing to wait for.
    while (target->GetCopyWait()) {
        // An upload in this connection's own queue means that the target may be on the same
        // connection, whose worker is busy right here. Waiting for it would not end, so the flag
        // is dropped and the handler returns to let it run.
        if (m_queue.HasCommand(EFTPFSCommand::CmdUploadPaths) || staged.expired() || m_releasing || m_stop) {
            target->SetCopyWait(0);
            break;
        }
        QThread::msleep(kUploadWaitMs);
    }
}
