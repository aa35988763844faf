/*
 * Carries files and whole folders to and from the server, settles what happens to existing targets
 * and confirms uploads. Transfer packs its arguments into one STransfer, and TransferEntry sends
 * it on as a folder or a file; a folder's children come back to TransferEntry through
 * TransferChild, so nesting is plain recursion. All levels share the caller's batch answer by
 * reference, so an answer given deep in the tree governs what follows. Files uploaded within a
 * folder are gathered and confirmed together once that folder's loop ends, while a file sent alone
 * is confirmed at once.
 */
#include "Clients/ClientBase.h"

#include "Clients/RemotePaths.h"
#include "Explorer/Common/HostServices.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

namespace {

/// Where the number of a file's copy goes: before the extension, or at the end.
size_t FindEndOfStem(const std::wstring& path)
{
    const size_t last = path.find_last_of(L"./");
    return last != std::wstring::npos && path[last] == L'.' ? last : path.size();
}

} // namespace

int CClientBase::Transfer(const std::wstring& localPath, const std::wstring& remotePath, int isFolder, int download,
                          int askOverwrite, int showProgress, int* batchAnswer, int /*transferType*/)
{
    // The entry keeps a reference to the caller's batch answer, so that pointer must not be null
    // and answers reach the caller directly.
    const STransfer entry{ToWString(QDir::cleanPath(ToQString(localPath))),
                          CleanRemotePath(remotePath),
                          download != 0,
                          askOverwrite != 0,
                          showProgress != 0,
                          *batchAnswer};
    return RunOperation([&] { return TransferEntry(entry, isFolder); });
}

bool CClientBase::TransferEntry(const STransfer& entry, bool isFolder)
{
    // The loops over a folder's entries do not break off after Cancel; each remaining entry ends
    // here instead, before any question or request.
    if (entry.batchAnswer == kAnswerCancel || !CanWork())
        return false;
    if (IsStopped()) {
        if (m_rules.stopCancelsBatch)
            entry.batchAnswer = kAnswerCancel;
        return false;
    }
    if (isFolder && entry.download && !entry.walk) {
        // The chosen folder is entered only when it is a folder of its own. A link travels as the file it stands for,
        // as it does inside a folder.
        const EPresence chosen = GetChosenFolder(entry.remote);
        if (chosen == EPresence::Unknown)
            return false;
        isFolder = chosen == EPresence::Present;
    }
    return isFolder ? TransferFolder(entry) : TransferFile(entry);
}

bool CClientBase::TransferChild(const STransfer& folder, const std::wstring& name, bool isFolder, bool isInNewFolder,
                                const CFileData* listed)
{
    // The copy hands down the flags, the shared batch answer, the list of unconfirmed files and
    // the walk; what concerns only this entry is set anew below.
    STransfer child = folder;
    child.local = Platform().Join(folder.local, name);
    child.remote = JoinRemotePath(folder.remote, name);
    child.targetAbsent = isInNewFolder;
    // What a listing said of the folder itself must not pass for the child's size and time. For a
    // link it stays empty, so TransferFile asks for the source on its own.
    child.listedSource.reset();
    if (listed && !isFolder && !IsLink(*listed))
        child.listedSource = SEntryInfo{EPresence::Present, listed->size, listed->modified};
    return TransferEntry(child, isFolder);
}

// Taken by value, because DecideOnFolder may point the target at a numbered copy, and the children
// must then follow the new path.
bool CClientBase::TransferFolder(STransfer folder)
{
    // Qt lists a folder that it cannot read as empty, which would pass for a finished upload.
    if (!folder.download && (folder.local.empty() || !QDir(ToQString(folder.local)).isReadable())) {
        LogError(L"Failed to open " + folder.local, folder.local);
        return false;
    }
    const EDecision decision = DecideOnFolder(folder);
    if (decision == EDecision::Fail)
        return false;
    bool isNew = false;
    const bool made = MakeTargetFolder(folder, decision == EDecision::Merge, isNew);
    // Some clients try the entries all the same, as the folder may be there after all; the result
    // is still a failure, through made below.
    if (!made && !m_rules.goesOnWithoutFolder)
        return false;
    const bool filled = folder.download ? DownloadEntries(folder, isNew) : UploadEntries(folder, isNew);
    return made && filled;
}

bool CClientBase::DownloadEntries(const STransfer& folder, bool isNew)
{
    CFileDataArray entries;
    if (!CanWork() || !ListForDownload(entries, folder))
        return false;
    // Unlike in a listing, a folder taken for a link that leads back fails here, since its
    // contents are not downloaded.
    const std::optional<SWalkStep> step = StepInto(folder.remote, entries, folder.walk);
    if (!step)
        return false;
    STransfer parent = folder;
    parent.walk = &*step;

    bool allDone = true;
    // The &= evaluates its right side each time, so one failed entry does not keep the others from
    // being tried. The && skips only the entry whose name is unsafe.
    for (const CFileData& entry : entries)
        allDone &= CheckEntryName(entry.name, folder.remote) &&
                   TransferChild(parent, entry.name, entry.isFolder, isNew, &entry);
    return allDone;
}

bool CClientBase::UploadEntries(const STransfer& folder, bool isNew)
{
    // Symbolic links are left out, so an upload does not follow them and says nothing of them.
    const QDir::Filters filters =
        QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot | Platform().HiddenEntriesFilter();
    std::vector<SSentFile> sent;
    STransfer parent = folder;
    // Replaces the list inherited from the folder above, so that each file is confirmed together
    // with its own folder. A subfolder confirms its files before the loop here goes on.
    parent.unconfirmed = &sent;
    bool allDone = true;
    for (const QFileInfo& entry : QDir(ToQString(folder.local)).entryInfoList(filters, QDir::Unsorted))
        allDone &= TransferChild(parent, ToWString(entry.fileName()), entry.isDir(), isNew);
    // Also after a stop: what has gone whole is done, and says so.
    return ConfirmUploads(folder.remote, sent) && allDone;
}

// Gives the final word on files for which FinishUpload has so far reported only that they were
// sent. An empty list succeeds, even without a session.
bool CClientBase::ConfirmUploads(const std::wstring& folder, const std::vector<SSentFile>& files)
{
    if (!CanWork()) {
        for (const SSentFile& file : files)
            LogNotUploaded(file.remote);
        return files.empty();
    }
    std::map<std::wstring, qint64> sizes;
    // With a threshold of 3, two files are asked for one by one, while three cost a single
    // listing. If that listing fails, what it may have filled in is dropped and each file is asked
    // for alone.
    if (files.size() >= m_rules.fewestConfirmedByListing && !ListStoredFiles(sizes, folder))
        sizes.clear();
    bool allDone = true;
    for (const SSentFile& file : files) {
        // A listing names each entry exactly: a file that it shows whole at its path is what was sent. What it shows
        // otherwise, or not at all, may be its own shortcoming, such as a size that it leaves out.
        const auto listed = sizes.find(RemoteNameOf(file.remote));
        // For 500 bytes sent, a listed size of 500 settles it without another request; any other
        // size, or no entry, leads to ConfirmUpload.
        const bool confirmed =
            (listed != sizes.end() && listed->second == file.sent) || ConfirmUpload(file.remote, file.sent);
        if (confirmed)
            LogUploaded(file.remote);
        allDone &= confirmed;
    }
    return allDone;
}

bool CClientBase::FinishUpload(const STransfer& file, qint64 sent)
{
    if (file.unconfirmed) {
        // Here true means only that the file was sent; its line in the log waits for
        // ConfirmUploads.
        file.unconfirmed->push_back({file.remote, sent});
        return true;
    }
    if (!ConfirmUpload(file.remote, sent))
        return false;
    LogUploaded(file.remote);
    return true;
}

bool CClientBase::TransferFile(STransfer file)
{
    // A question shows the source as the server tells of it on its own; without one, the listing's word will do.
    const bool mayAsk = file.askOverwrite && !file.targetAbsent &&
                        (!file.download || GetInfo(file.Target(), true, false).presence != EPresence::Absent);
    // In a download into a new folder no question can come up, so plain files use the listed size
    // and cost no request of their own here.
    const SEntryInfo source =
        file.listedSource && !mayAsk ? *file.listedSource : GetInfo(file.Source(), !file.download, false);
    if (source.presence == EPresence::Unknown)
        return false;
    // Without this rule a missing source goes on with size 0 and fails when it is opened.
    if (source.presence == EPresence::Absent && m_rules.checksSourceFirst) {
        LogError(L"file not found ", file.Source());
        return false;
    }
    const EDecision decision = DecideOnFile(file, source);
    // A skipped file counts as done, so that the user's choice does not make the whole folder
    // fail.
    if (decision != EDecision::Write)
        return decision == EDecision::Skip;
    return file.download ? DownloadFile(file, source.size) : UploadFile(file, source.size);
}

CClientBase::SEntryInfo CClientBase::GetInfo(const std::wstring& path, bool isLocal, bool isFolder)
{
    if (!isLocal)
        return GetRemoteInfo(path, isFolder);
    const QFileInfo entry(ToQString(path));
    // A folder must really be a folder, but for a file anything that exists at the path counts as
    // present. Local paths never give Unknown.
    if (isFolder ? !entry.isDir() : !entry.exists())
        return {};
    return {EPresence::Present, entry.size(), entry.lastModified()};
}

CClientBase::EDecision CClientBase::DecideOnFolder(STransfer& folder)
{
    // An earlier answer, such as Merge, spares the question for later folders. An upload asks
    // again after a copy was chosen, since each folder then needs its own decision.
    const bool isUndecided =
        folder.batchAnswer == kNoAnswerYet || (!folder.download && folder.batchAnswer == AnswerCopyFolder);
    if (!folder.askOverwrite || !isUndecided || folder.targetAbsent)
        return EDecision::Write;
    const EPresence presence = GetInfo(folder.Target(), folder.download, true).presence;
    if (presence != EPresence::Present) {
        // Noted in the entry, which goes on to MakeTargetFolder, so that what was just found out
        // is known there. Unknown fails, as nothing may be written on a guess.
        folder.targetAbsent = presence == EPresence::Absent;
        return presence == EPresence::Absent ? EDecision::Write : EDecision::Fail;
    }

    switch (m_gui->AskCopyDirectory(folder.Target(), {}, folder.batchAnswer, !IsGuiThread())) {
    case kAnswerCancel:
        return EDecision::Fail;
    case AnswerCopyFolder:
        return TurnIntoCopy(folder, true);
    default:
        // Any answer other than Cancel or a copy becomes Merge for the rest of the batch, so the
        // folders below are not asked about again.
        folder.batchAnswer = AnswerMerge;
        return EDecision::Merge;
    }
}

CClientBase::EDecision CClientBase::DecideOnFile(STransfer& file, const SEntryInfo& source)
{
    if (!file.askOverwrite || file.targetAbsent)
        return EDecision::Write;
    const SEntryInfo target = GetInfo(file.Target(), file.download, false);
    if (target.presence != EPresence::Present)
        return target.presence == EPresence::Absent ? EDecision::Write : EDecision::Fail;

    const int answer = m_gui->AskOverwrite(file.Target(), file.Source(), target.size, source.size, target.modified,
                                           source.modified, file.batchAnswer, !IsGuiThread(), 0, 1);
    // Only a kept answer is stored for the files that follow; any other applies to this file
    // alone.
    if (IsKeptOverwriteAnswer(answer))
        file.batchAnswer = answer;
    switch (answer) {
    case kAnswerCancel:
        return EDecision::Fail;
    case AnswerSkip:
    case AnswerSkipAll:
        return EDecision::Skip;
    case AnswerCopyFile:
        return TurnIntoCopy(file, false);
    default:
        return EDecision::Write;
    }
}

// With "/www/index(1).html" taken, a copy of "/www/index.html" goes to "/www/index(2).html". The
// target changes only after the search, so each try starts from the plain name and the numbers do
// not pile up.
CClientBase::EDecision CClientBase::TurnIntoCopy(STransfer& entry, bool isFolder)
{
    std::wstring& target = entry.Target();
    const std::optional<std::wstring> copy =
        FindFreePath([&](int number) { return CopyName(target, isFolder, number); },
                     [&](const std::wstring& path) { return GetInfo(path, entry.download, isFolder).presence; });
    if (!copy)
        return EDecision::Fail;
    target = *copy;
    entry.targetAbsent = true;
    return EDecision::Write;
}

std::wstring CClientBase::CopyName(const std::wstring& path, bool isFolder, int number)
{
    // "/www/index.html" with number 2 becomes "/www/index(2).html", while a folder "/www/v1.2"
    // with number 1 becomes "/www/v1.2(1)", its dot being no extension.
    const size_t place = isFolder ? path.size() : FindEndOfStem(path);
    return std::wstring(path).insert(place, L'(' + IntToWString(number) + L')');
}

std::optional<std::wstring> CClientBase::FindFreePath(const std::function<std::wstring(int)>& nameFor,
                                                      const std::function<EPresence(const std::wstring&)>& presenceOf)
{
    // The count has no upper limit, so presenceOf must answer Unknown when it can no longer ask;
    // otherwise a lost connection could keep the loop going.
    for (int number = 1;; ++number) {
        std::wstring path = nameFor(number);
        const EPresence presence = presenceOf(path);
        if (presence == EPresence::Absent)
            return path;
        if (presence == EPresence::Unknown)
            return std::nullopt;
    }
}

bool CClientBase::ConfirmUpload(const std::wstring& remote, qint64 sent)
{
    // A data connection that ends early but cleanly looks like the end of the file to the server, which then stores
    // what it got and confirms it; and some servers store a name other than the one asked for.
    SEntryInfo stored = GetStoredInfo(remote);
    // A size below 0 means that the server told none. The listing's answer replaces the first one
    // whole, presence included, which is why the switch comes after it.
    if (stored.presence == EPresence::Present && stored.size < 0)
        stored = GetListedInfo(remote);
    switch (stored.presence) {
    case EPresence::Absent:
        LogError(L"Upload failed: the server holds no file at this path", remote);
        return false;
    case EPresence::Unknown:
        LogNotUploaded(remote);
        return false;
    case EPresence::Present:
        break;
    }
    if (stored.size == sent)
        return true;
    // If 1000 bytes were sent and the server holds 700, the upload fails and the line names both
    // numbers. Size 0 is a real size here and fails too, unless nothing was sent.
    if (stored.size >= 0) {
        LogError(L"Upload failed: the server holds " + std::to_wstring(stored.size) + L" bytes instead of " +
                     std::to_wstring(sent),
                 remote);
        return false;
    }
    // The exchange returns the old value, so the note appears once for each client object, not for
    // each file. The plain bool relies on the operation's lock.
    if (!std::exchange(m_toldNoSizes, true))
        Log(L"The server tells no sizes of its files, so what it holds after an upload is not checked",
            QB::SDK::LevelNote);
    return true;
}

void CClientBase::LogNotUploaded(const std::wstring& remote)
{
    LogError(L"Upload failed: the server's copy may be missing, short or as it was", remote);
}
