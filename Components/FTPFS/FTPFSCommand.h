#pragma once

#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/ItemGuard.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <vector>

/// The codes of a connection's commands. 5 and 6 are not used. Scoped, as the component's command ids share
/// some of the names.
enum class EFTPFSCommand : int {
    CmdNone = 0,
    CmdListFolder = 1,
    CmdRenameItem = 2,
    CmdCreateItem = 3,
    CmdDeleteItems = 4,
    CmdUploadPaths = 7,
    CmdDownloadItem = 8,
    CmdConnect = 9,
    CmdDisconnect = 10,
    CmdUploadDocument = 11,
    CmdQuit = 12,
    CmdTransferFile = 13,
    CmdResetBatchAnswer = 14,
    CmdUploadList = 15,
    CmdDownloadList = 16,
    CmdOpenFile = 17,
    CmdCopyRemote = 18,
    CmdRenameConnection = 19,
    CmdInvokeObject = 20,
    CmdRefreshItemView = 21,
    CmdChangeMode = 22,
};

/// One command of a connection's queue. The record owns what was made for it and a guard for each node that it names,
/// so whether it runs, throws or is never run, what it made is freed and the pending counts that it raised go down
/// when it dies. Move-only.
struct SFTPFSCommand {
    EFTPFSCommand command = EFTPFSCommand::CmdNone;
    int spare = 0;
    /// A data object of this connection, or, for a remote copy, the target folder of another connection.
    QB::Explorer::CAbstractData* first = nullptr;
    /// The item of this connection that a remote copy takes.
    QB::Explorer::CAbstractData* second = nullptr;
    int a = 0;
    int b = 0;
    int c = 0;
    int value = 0;
    int spareEnd = 0;

    // What the producer made for the command.
    /// A new name, or the remote path of a document or file transfer.
    std::wstring firstText;
    /// A local folder or path.
    std::wstring secondText;
    CAbstractItems items;
    std::vector<std::wstring> paths;
    std::list<STransferItem> transfers;
    /// The guards of the nodes that the command names; their pending counts stay raised while they live.
    std::vector<CItemGuard> guards;
    /// Whatever else is to end with the command, such as the host's hold while a saved document is uploaded.
    std::shared_ptr<void> hold;
    /// Learns whether a file transfer succeeded; a command that never ran breaks the promise.
    std::shared_ptr<std::promise<int>> result;
    /// Takes the outcome of a permission change in the GUI thread, while the guarded entry is still in the tree.
    std::function<void(int)> applyInGui;

    SFTPFSCommand() = default;
    explicit SFTPFSCommand(EFTPFSCommand code) : command(code) {}
    SFTPFSCommand(SFTPFSCommand&&) noexcept = default;
    SFTPFSCommand& operator=(SFTPFSCommand&&) noexcept = default;

    /// Raises the pending count of the object's node for as long as the record lives.
    void Guard(QB::Explorer::CAbstractData* data) { guards.emplace_back(data); }
    /// Lets go of the guard of the object's node ahead of the record's end.
    void ReleaseGuard(QB::Explorer::CAbstractData* data) { TakeGuard(data); }
    /// Hands the guard of the object's node to whatever outlives the record; empty when there is none.
    CItemGuard TakeGuard(QB::Explorer::CAbstractData* data);
};

/// The queue of one connection: first in, first out, between the GUI thread and the worker.
class CFTPFSCommandQueue {
public:
    CFTPFSCommandQueue() = default;
    CFTPFSCommandQueue(const CFTPFSCommandQueue&) = delete;
    CFTPFSCommandQueue& operator=(const CFTPFSCommandQueue&) = delete;
    /// Frees the records that are still queued, and so lets go of their guards.
    ~CFTPFSCommandQueue() = default;

    void Push(SFTPFSCommand record);
    /// False, and nothing changed, when the queue is empty.
    bool Pop(SFTPFSCommand& out);
    /// Takes out the first queued record with that code, wherever it stands; false when there is none.
    bool PopFirst(EFTPFSCommand code, SFTPFSCommand& out);
    /// Waits while the queue is empty and the stop flag is clear.
    void Wait(const std::atomic<int>& stop);
    void WakeAll();
    bool HasCommand(EFTPFSCommand code);
    bool IsEmpty();
    int GetCount();
    /// Writes the value into the spare field of every queued record with that code.
    void SetSpareByCode(EFTPFSCommand code, int value);
    /// Takes every queued record out, to be freed where the caller decides.
    std::deque<SFTPFSCommand> TakeAll();

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    std::deque<SFTPFSCommand> m_records;
    int m_count = 0;
};
