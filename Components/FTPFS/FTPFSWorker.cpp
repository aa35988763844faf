#include "Components/FTPFS/FTPFS.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "SDK/Exception.h"

#include <QThread>

using namespace QB::Explorer;

void CFTPFS::RunCommandLoop()
{
    while (!m_stop) {
        m_queue.Wait(m_stop);
        SFTPFSCommand record;
        if (m_queue.Pop(record) && ExecuteCommand(record) == CmdQuit)
            break;
    }
}

int CFTPFS::ExecuteCommand(SFTPFSCommand& record)
{
    const int code = record.command;
    if (code == CmdQuit)
        return code;
    try {
        switch (code) {
        case CmdConnect: {
            CConnectionRecord connection = RecordCopy();
            m_client->Connect(&connection);
            return code;
        }
        case CmdDisconnect:
            m_client->Disconnect();
            return code;
        case CmdRenameConnection:
        case CmdInvokeObject:
            break;
        default:
            EnsureConnected();
        }

        switch (code) {
        case CmdListFolder:
            DoListFolder(record.first, record.c, 1);
            break;
        case CmdRenameItem:
        case CmdRenameConnection:
            DoRenameItem(record.first, record.firstText);
            break;
        case CmdCreateItem:
            DoCreateItem(record.first, record.a);
            break;
        case CmdDeleteItems:
            DoDeleteItems(record);
            break;
        case CmdUploadPaths:
            DoUploadPaths(record.first, record.paths, record.b);
            break;
        case CmdDownloadItem:
            DoDownloadItem(record.first, record.secondText, record.value);
            break;
        case CmdUploadDocument:
            DoUploadDocument(record.firstText, record.secondText);
            break;
        case CmdTransferFile:
            DoTransferFile(record.firstText, record.secondText, record.value);
            break;
        case CmdResetBatchAnswer:
            m_batchAnswer = 0;
            break;
        case CmdUploadList:
            DoUploadList(record.transfers);
            break;
        case CmdDownloadList:
            DoDownloadList(record.transfers);
            break;
        case CmdOpenFile:
            DoOpenFile(record.first, record.secondText, record.value);
            break;
        case CmdCopyRemote:
            DoCopyRemote(record.first, record.second);
            break;
        case CmdRefreshItemView:
            Q_EMIT sigDoItemRefresh(record.first->GetTreeItem(), 0);
            break;
        default:
            // Nothing produces an object to invoke, and codes without an action only connect.
            break;
        }
    } catch (...) {
        // A failed command must not leave behind what its caller set for it.
        if (code == CmdListFolder)
            Q_EMIT sigRestoreCursor();
        if (code == CmdTransferFile)
            GetFSManager()->ClearBusy();
    }
    return code;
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
