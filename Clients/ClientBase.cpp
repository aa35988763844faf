/*
 * Runs the operations of a remote client under one recursive lock and hands the real work to the
 * private hooks of the concrete client. Apart from connecting and disconnecting, an operation
 * passes through RunOperation, which waits for the lock, checks the session and returns 0 to the
 * caller when either is lacking. Deep listings first check the chosen folder, then call themselves
 * level by level, with a chain of SWalkStep records on the stack to recognise links that lead
 * back. Abandoning takes no lock: it sets a flag that the waits and the walks look at.
 */
#include "Clients/ClientBase.h"

#include "Clients/RemotePaths.h"
#include "Explorer/Common/HostServices.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

using namespace QB::Explorer;
using namespace QB::SDK;

namespace {

constexpr int kStallLimitSeconds = 60;

std::atomic<int>& DefaultStallLimit()
{
    // A function-local static is initialised on first use, so clients made during static
    // initialisation also find the default set.
    static std::atomic<int> seconds{kStallLimitSeconds};
    return seconds;
}

} // namespace

// deleteLater leaves the deletion of the dialogs' object to the event loop of its own thread, even
// when the last reference goes in a worker thread. The stall limit is copied here, so a later
// change of the default does not reach this client.
CClientBase::CClientBase(IClientOwner* owner, STransferRules rules)
    : m_owner(owner),
      m_rules(rules),
      m_gui(new CClientsGUI, &QObject::deleteLater),
      m_stallLimitSeconds(DefaultStallLimit().load())
{
}

void CClientBase::SetDefaultStallLimit(int seconds)
{
    DefaultStallLimit() = seconds;
}

// Reads the atomic flag without the lock, so it answers at once even while a long operation runs.
int CClientBase::IsConnected(int /*unused*/)
{
    return m_connected;
}

int CClientBase::Connect(CConnectionRecord* record)
{
    CReservation reservation = Reserve();
    if (!reservation)
        return 0;
    // Cleared first, so that a failed attempt leaves the client marked as disconnected even if it
    // was connected before.
    m_connected = false;
    if (!record || !OpenConnection(*record))
        return 0;
    m_connected = true;
    // The owner waits for the GUI thread, which may want the client meanwhile.
    reservation.unlock();
    m_owner->OnConnectionStateChanged(1);
    return 1;
}

void CClientBase::Disconnect()
{
    CReservation reservation = Reserve();
    if (!reservation)
        return;
    CloseConnection();
    m_connected = false;
    Log(L"Disconnected", LevelSuccess);
    reservation.unlock();
    m_owner->OnConnectionStateChanged(0);
}

int CClientBase::ListDir(IFilesDataArray* out, const std::wstring& folder)
{
    // Capturing by reference is fine here and below, because RunOperation calls the operation
    // before it returns.
    return RunOperation([&] { return ListFolder(*out, folder); });
}

int CClientBase::ListDirRecursive(IFilesDataArray* out, const std::wstring& folder)
{
    return RunOperation(
        [&] { return WalkChosenFolder(folder, [&] { return ListRecursively(*out, folder, nullptr); }); });
}

int CClientBase::ListDirForTree(CFolderTree* tree, CFolderTree::sibling_iterator parent, const std::wstring& folder,
                                int recursive)
{
    return RunOperation(
        [&] { return WalkChosenFolder(folder, [&] { return FillTree(*tree, parent, folder, recursive, nullptr); }); });
}

int CClientBase::RenameEntry(const std::wstring& oldPath, const std::wstring& newName)
{
    return RunOperation([&] { return Rename(oldPath, newName); });
}

int CClientBase::MakeDir(const std::wstring& path, int createParents, int makeUnique, std::wstring* outName)
{
    return RunOperation([&] { return MakeFolder(path, createParents, makeUnique, outName); });
}

int CClientBase::MakeFile(const std::wstring& path, int makeUnique, std::wstring* outName)
{
    return RunOperation([&] { return MakeEmptyFile(path, makeUnique, outName); });
}

int CClientBase::DeleteEntry(const std::wstring& path, int isFolder, int confirm, int* batchAnswer)
{
    // Looked at before the lock is waited for, so the rest of a cancelled batch ends at once.
    if (*batchAnswer == kAnswerCancel)
        return 0;
    return RunOperation(
        [&] { return (!confirm || ConfirmRemoval(path, isFolder, *batchAnswer)) && Remove(path, isFolder); });
}

int CClientBase::ChangeMode(const std::wstring& path, int mode, int /*transferType*/)
{
    return RunOperation([&] { return SetMode(path, mode); });
}

int CClientBase::ReservedTransfer(const std::wstring& /*localPath*/, const std::wstring& /*remotePath*/,
                                  int /*isFolder*/, int /*download*/, int /*askOverwrite*/, int /*showProgress*/,
                                  int* /*batchAnswer*/, int /*transferType*/)
{
    return 0;
}

void CClientBase::Abandon()
{
    // The flag comes first, so that an operation which the next calls wake finds it set and starts
    // no new wait. The lock is not taken, since that operation may be holding it.
    m_abandoned = true;
    m_gui->Abandon();
    m_guiHop.Close();
    DropBlockingCalls(m_guiHop);
    OnAbandoned();
}

void CClientBase::LogLine(const std::wstring& message, EMessageLevel level, const std::wstring& path)
{
    WriteLogLine(ComposeLogText(message, level, path), level);
}

void CClientBase::LogError(const std::wstring& message, const std::wstring& path)
{
    // What fails because the client is giving up has been cancelled.
    if (!m_abandoned)
        LogLine(message, LevelError, path);
}

bool CClientBase::CheckEntryName(const std::wstring& name, const std::wstring& folder)
{
    if (IsSafeEntryName(name))
        return true;
    LogError(L"Skipped an entry with the unsafe name \"" + name + L'"', folder);
    return false;
}

// Polls for the lock every 5 ms instead of blocking, so that the wait can end when the client is
// abandoned. As the lock is recursive, a thread that already holds it gets it again at once.
IInetClient::CReservation CClientBase::Reserve()
{
    constexpr unsigned long kPauseMs = 5;
    const bool inGuiThread = IsGuiThread();
    // With a dialog open, the holder of the lock may be waiting for the user's answer. The GUI
    // thread must not wait for that holder here, because the loop below lets no user input
    // through.
    while (!m_abandoned && !(inGuiThread && m_gui->IsDialogOpen())) {
        if (CReservation reservation = TryReserve())
            return reservation;
        QThread::msleep(kPauseMs);
        // The holder may need the GUI thread to get on, as FillTree does for its icons, so events
        // are handled during the wait. User input stays out, so that no new action starts in the
        // middle of this one.
        if (inGuiThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return {};
}

bool CClientBase::RunOperation(const std::function<bool()>& operation)
{
    const CReservation reservation = Reserve();
    // The session is checked only once the lock is held, as another thread may have disconnected
    // during the wait.
    return reservation && CanWork() && operation();
}

bool CClientBase::ConfirmRemoval(const std::wstring& path, bool isFolder, int& batchAnswer)
{
    const int answer = m_gui->AskRemove(path, isFolder, batchAnswer, !IsGuiThread());
    if (IsKeptRemoveAnswer(answer))
        batchAnswer = answer;
    return answer != kAnswerCancel;
}

// Nothing means that the folder could not be listed, which ends the walk; an empty array is just
// an empty folder. Entries with unsafe names are logged and dropped without failing the walk.
std::optional<CFileDataArray> CClientBase::ListForWalk(const std::wstring& folder)
{
    CFileDataArray listed;
    if (!CanWork() || !ListWalkedFolder(listed, folder))
        return std::nullopt;

    CFileDataArray entries;
    for (const CFileData& entry : listed) {
        if (CheckEntryName(entry.name, folder))
            entries.Add(entry);
    }
    entries.DirectoriesFirst();
    return entries;
}

// A chosen folder that is Absent counts as a success with nothing listed. Unknown fails without a
// line here, because the hook has already logged it.
bool CClientBase::WalkChosenFolder(const std::wstring& folder, const std::function<bool()>& walk)
{
    switch (GetChosenFolder(folder)) {
    case EPresence::Present:
        return walk();
    case EPresence::Absent:
        // As a link inside a folder is listed and not entered.
        LogError(L"Not entered: the server shows no folder of its own here, as for a link", CleanRemotePath(folder));
        return true;
    case EPresence::Unknown:
        break;
    }
    return false;
}

std::optional<CClientBase::SWalkStep> CClientBase::StepInto(const std::wstring& folder, const CFileDataArray& entries,
                                                            const SWalkStep* parent)
{
    SWalkStep step{CleanRemotePath(folder), {}, parent};
    // Without the entries there is nothing to compare, so the step then serves only as a link in
    // the chain.
    if (!MayListLinksAsFolders())
        return step;
    for (const CFileData& entry : entries) {
        const QString time = entry.modified.isValid() ? entry.modified.toString(Qt::ISODate) : QString();
        // A folder "a" of size 0 without a time becomes "a", "d", "0" and an empty field, kept
        // apart by null characters.
        step.entries.push_back(entry.name + L'\0' + (entry.isFolder ? L'd' : L'-') + L'\0' +
                               std::to_wstring(entry.size) + L'\0' + ToWString(time));
    }
    // Sorted, so that the order in which the server lists the entries does not matter.
    std::sort(step.entries.begin(), step.entries.end());
    // A link that leads back to a folder that holds it would lead round for ever. A folder holds what it contains, so
    // one that lists as it does is no folder below it: only where a server shows it the same can they be mistaken.
    for (const SWalkStep* above = parent; above; above = above->parent) {
        // An empty folder never matches here, since each folder above lists at least the entry
        // that led down to it.
        if (above->entries == step.entries) {
            LogError(L"Not entered: it lists as " + above->path + L" does, which holds it, so it is taken for a link",
                     step.path);
            return std::nullopt;
        }
    }
    return step;
}

bool CClientBase::ListRecursively(IFilesDataArray& out, const std::wstring& folder, const SWalkStep* parent)
{
    const std::optional<CFileDataArray> entries = ListForWalk(folder);
    if (!entries)
        return false;
    const std::optional<SWalkStep> step = StepInto(folder, *entries, parent);
    // The folder's own entry is already in the output, so the walk goes on with its siblings.
    if (!step)
        return true;
    for (const CFileData& entry : *entries) {
        out.Add(entry);
        // The step lives in this call's frame and outlasts the deeper calls that point to it. A
        // failure below ends the whole listing, but what was added stays in the output.
        if (entry.isFolder && !IsLink(entry) && !ListRecursively(out, entry.path, &*step))
            return false;
    }
    return true;
}

bool CClientBase::FillTree(CFolderTree& tree, CFolderTree::sibling_iterator parent, const std::wstring& folder,
                           bool recursive, const SWalkStep* parentStep)
{
    const std::optional<CFileDataArray> entries = ListForWalk(folder);
    if (!entries)
        return false;
    const std::optional<SWalkStep> step = StepInto(folder, *entries, parentStep);
    if (!step)
        return true;
    std::vector<QIcon> icons;
    // The icons of a whole folder are fetched in one hop to the GUI thread, not in one hop for
    // each entry.
    const auto fetchIcons = [&] {
        for (const CFileData& entry : *entries)
            icons.push_back(LocalDisk().GetFileIcon(entry.path, entry.isFolder));
    };
    // Without the hop the icons may be missing, and the loop below would read past their end.
    if (!m_guiHop.Run(fetchIcons))
        return false;

    auto icon = icons.begin();
    for (const CFileData& entry : *entries) {
        // The icons were pushed in the order of the entries, one for each, so both advance
        // together.
        const auto node = tree.AppendChild(parent, {entry.name, entry.path, entry.isFolder, *icon++});
        if (recursive && entry.isFolder && !IsLink(entry) &&
            !FillTree(tree, node, CleanRemotePath(entry.path), true, &*step))
            return false;
    }
    return true;
}
