#include "Components/FTPFS/FTPFS.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Explorer/Questions/Answers.h"
#include "Explorer/Questions/ShownTransfer.h"
#include "SDK/Exception.h"

#include <QScopeGuard>
#include <QThread>

using namespace QB::Explorer;

namespace {

/// The commands whose batch goes on in the next command of the same kind, through the file system's batch answer.
bool SpansCommands(EFTPFSCommand code)
{
    return code == EFTPFSCommand::CmdUploadPaths || code == EFTPFSCommand::CmdDownloadItem ||
           code == EFTPFSCommand::CmdCopyRemote;
}

} // namespace

void CFTPFS::RunCommandLoop()
{
    while (!m_stop) {
        m_queue.Wait(m_stop);
        SFTPFSCommand record;
        if (m_queue.Pop(record) && ExecuteCommand(record) == static_cast<int>(EFTPFSCommand::CmdQuit))
            break;
    }
    // A stop, unlike a release, lets every saved document that is still queued go up first, even one saved after the
    // stop was asked for: the person was told that the file is saved.
    while (!m_releasing) {
        SFTPFSCommand upload;
        if (!m_queue.PopFirst(EFTPFSCommand::CmdUploadDocument, upload))
            break;
        ExecuteCommand(upload);
    }
}

int CFTPFS::ExecuteCommand(SFTPFSCommand& record)
{
    const EFTPFSCommand code = record.command;
    if (code == EFTPFSCommand::CmdQuit)
        return static_cast<int>(code);
    // Each command is a batch of its own for the host's Cancel; the batches that span several commands keep a Cancel
    // in the file system's batch answer, which the next user transfer resets.
    CShownTransfer::BeginBatch();
    const auto endBatch = qScopeGuard([&] {
        if (CShownTransfer::EndBatch() && SpansCommands(code))
            m_batchAnswer = kAnswerCancel;
    });
    // The listing restores the busy cursor itself once it has begun.
    bool listingBegun = false;
    try {
        switch (code) {
        case EFTPFSCommand::CmdConnect: {
            CConnectionRecord connection = RecordCopy();
            m_client->Connect(&connection);
            return static_cast<int>(code);
        }
        case EFTPFSCommand::CmdDisconnect:
            m_client->Disconnect();
            return static_cast<int>(code);
        case EFTPFSCommand::CmdRenameConnection:
        case EFTPFSCommand::CmdInvokeObject:
            break;
        default:
            EnsureConnected();
        }

        switch (code) {
        case EFTPFSCommand::CmdListFolder:
            listingBegun = true;
            DoListFolder(record.first, record.c, 1);
            break;
        case EFTPFSCommand::CmdRenameItem:
        case EFTPFSCommand::CmdRenameConnection:
            DoRenameItem(record.first, record.firstText);
            break;
        case EFTPFSCommand::CmdCreateItem:
            DoCreateItem(record.first, record.a);
            break;
        case EFTPFSCommand::CmdDeleteItems:
            DoDeleteItems(record);
            break;
        case EFTPFSCommand::CmdUploadPaths:
            DoUploadPaths(record.first, record.paths, record.b);
            break;
        case EFTPFSCommand::CmdDownloadItem:
            DoDownloadItem(record.first, record.secondText, record.value);
            break;
        case EFTPFSCommand::CmdUploadDocument:
            DoUploadDocument(record);
            break;
        case EFTPFSCommand::CmdTransferFile: {
            const int succeeded = DoTransferFile(record.firstText, record.secondText, record.value);
            if (record.result)
                record.result->set_value(succeeded);
        } break;
        case EFTPFSCommand::CmdResetBatchAnswer:
            m_batchAnswer = 0;
            break;
        case EFTPFSCommand::CmdUploadList:
            DoUploadList(record.transfers);
            break;
        case EFTPFSCommand::CmdDownloadList:
            DoDownloadList(record.transfers);
            break;
        case EFTPFSCommand::CmdOpenFile:
            DoOpenFile(record);
            break;
        case EFTPFSCommand::CmdCopyRemote:
            DoCopyRemote(record.first, record.second);
            break;
        case EFTPFSCommand::CmdChangeMode:
            DoChangeMode(record);
            break;
        case EFTPFSCommand::CmdRefreshItemView:
            // The node comes from the record's own guard: the worker reads nothing of the data object.
            if (!record.guards.empty() && record.guards.front().Get())
                Q_EMIT sigDoItemRefresh(record.guards.front().Get(), 0);
            break;
        default:
            // Nothing produces an object to invoke, and codes without an action only connect.
            break;
        }
    } catch (...) {
        // A failed command must not leave behind what its caller set for it.
        if (code == EFTPFSCommand::CmdListFolder && !listingBegun)
            EmitRestoreCursor();
        if (code == EFTPFSCommand::CmdTransferFile)
            GetFSManager()->ClearBusy();
    }
    return static_cast<int>(code);
}

CConnectionRecord CFTPFS::RecordCopy()
{
    CConnectionRecord copy;
    InGui([&] { copy = *m_record; });
    return copy;
}

bool CFTPFS::EnsureConnected()
{
    if (m_client->IsConnected(1))
        return true;
    CConnectionRecord connection = RecordCopy();
    return !m_releasing && m_client->Connect(&connection);
}

void CFTPFS::EmitRestoreCursor()
{
    ++m_cursorsToRestore;
    Q_EMIT sigRestoreCursor();
}

bool CFTPFS::AskBeforeOverwrite()
{
    return GetFSManager()->GetPropertyManager()->IsOverwriteConfirm();
}

bool CFTPFS::WaitForPutThreads(unsigned long pauseMs)
{
    while (GetFSManager()->IsPutThreadsLocked()) {
        if (m_releasing || m_stop)
            return false;
        QThread::msleep(pauseMs);
    }
    return !m_releasing;
}
