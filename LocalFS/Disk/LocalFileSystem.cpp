/*
 * Copies, deletes, creates and moves entries on the local disk and reports on its volumes.
 * CopyPath sends a folder to CopyFolder and anything else to CopyFile; CopyFolder calls CopyPath
 * for its entries, which makes the copy recursive. One batchAnswer travels by pointer through the
 * whole run: it is undecided while it equals kNoAnswerYet and otherwise carries the answer that
 * holds for what follows. A copy does not write into an existing file but builds the new content
 * beside it and swaps it in. Failed copies and deletions are shown as warnings where they occur.
 */
#include "LocalFS/Disk/LocalFileSystem.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Questions/Answers.h"
#include "Explorer/Questions/ClientsGUI.h"
#include "Lib/Paths.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace {

constexpr qint64 kCopyBlock = 1 << 20;

void Warn(const std::wstring& text, const std::wstring& path)
{
    ShowWarning(text + path);
}

QFileInfo Info(const std::wstring& path)
{
    return QFileInfo(ToQString(path));
}

/// The canonical form of a path that need not exist: the nearest existing folder above it is resolved.
std::wstring CanonicalPath(const std::wstring& path)
{
    // Cleaning folds any ".." first, so that cutting off the last segment below really climbs to
    // the parent.
    std::wstring absolute = ToWString(QDir::cleanPath(Info(path).absoluteFilePath()));
    std::wstring existing = absolute;
    while (!Info(existing).exists()) {
        const size_t separator = Platform().FindLastSeparator(existing);
        // Nothing above the path could be resolved, as for /new/x where /new does not exist; the
        // absolute path is the answer then.
        if (separator == std::wstring::npos || separator == 0)
            return absolute;
        existing.resize(separator);
    }
    // If /a/link leads to /data, then /a/link/new/x climbs to /a/link and becomes /data/new/x. The
    // loop only shortens existing, so it stays a prefix of absolute and the substr is exactly the
    // part not found on disk.
    return ToWString(Info(existing).canonicalFilePath()) + absolute.substr(existing.size());
}

/// Writes the source into a new file beside the target and puts it in the target's place in one step, so that the
/// target keeps its old content until the new one is complete.
enum class EReplaceResult { Replaced, CopyFailed, ReplaceFailed };

EReplaceResult ReplaceFile(const QString& source, const QString& target)
{
    QFile in(source);
    // Made in the target's folder so that the final move stays within one volume. Each early
    // return destroys this object, which removes the unfinished file.
    QTemporaryFile out(QFileInfo(target).absolutePath() + "/.qb-copy-XXXXXX");
    if (!in.open(QIODevice::ReadOnly) || !out.open())
        return EReplaceResult::CopyFailed;
    while (!in.atEnd()) {
        const QByteArray block = in.read(kCopyBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return EReplaceResult::CopyFailed;
        if (out.write(block) != block.size())
            return EReplaceResult::CopyFailed;
    }
    // A write may only have filled the buffer, so a full disk can first show in the flush.
    if (in.error() != QFileDevice::NoError || !out.flush() || out.error() != QFileDevice::NoError)
        return EReplaceResult::CopyFailed;
    // A temporary file is created for its owner alone; without this the copy would keep those
    // narrow permissions.
    out.setPermissions(in.permissions());
    out.close();
    if (out.error() != QFileDevice::NoError)
        return EReplaceResult::CopyFailed;
    if (!MoveOverFile(ToWString(out.fileName()), ToWString(target)))
        return EReplaceResult::ReplaceFailed;
    // The content now lives under the target's name, so the destructor must not delete by the
    // temporary one.
    out.setAutoRemove(false);
    return EReplaceResult::Replaced;
}

} // namespace

CLocalFileSystem::CLocalFileSystem() : m_questions(std::make_unique<CClientsGUI>()) {}

CLocalFileSystem::~CLocalFileSystem() = default;

std::wstring CopyIntoItselfWarning(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                                   const std::wstring& sourceName)
{
    if (!Info(sourceFolder).isDir())
        return {};
    const std::wstring source = CanonicalPath(sourceFolder);
    const std::wstring target = CanonicalPath(targetFolder);
    // For the source /a/b, the target /a/b is the folder itself, /a/b/c a child, and /a passes
    // with an empty text.
    if (Platform().SamePath(source, target))
        return L"Cannot copy directory '" + sourceName + L"' into itself";
    if (Platform().IsBelow(target, source))
        return L"Cannot copy directory '" + sourceName + L"' into child directory";
    return {};
}

bool CLocalFileSystem::CopyPath(const std::wstring& source, const std::wstring& target, bool askFolder,
                                int* batchAnswer)
{
    Q_ASSERT(IsGuiThread());
    if (Info(source).isDir())
        return CopyFolder(source, target, askFolder, batchAnswer);
    return CopyFile(source, target, batchAnswer);
}

bool CLocalFileSystem::CopyFolder(const std::wstring& source, const std::wstring& target, bool askFolder,
                                  int* batchAnswer)
{
    std::wstring dest = target;
    // Without askFolder, or once the batch is decided, an existing folder is merged into without a
    // question. Of the answers, only a merge is kept for the batch here; a numbered copy holds for
    // this folder alone.
    if (*batchAnswer == kNoAnswerYet && askFolder && DirExists(target)) {
        const int answer = m_questions->AskCopyDirectory(target, source, *batchAnswer, 0);
        // A cancel leaves this folder out only: the batch stays undecided, so the next folder or file that meets an
        // existing one is asked about again.
        if (answer == kAnswerCancel)
            return false;
        if (answer == AnswerMerge)
            *batchAnswer = AnswerMerge;
        if (answer == AnswerCopyFolder) {
            // The condition assigns dest as it tests it: with "docs" and "docs(1)" present, the
            // loop ends with dest as "docs(2)".
            for (int number = 1; DirExists(dest = target + L'(' + IntToWString(number) + L')'); ++number) {
            }
        }
    }
    // The same folder can be reached through a link or a second node, which the tree cannot tell; a copy into its own
    // subtree would never end.
    if (const std::wstring refusal = CopyIntoItselfWarning(source, GetParentPath(dest), Platform().FileName(source));
        !refusal.empty()) {
        // The test was given the parent of dest, not dest: /a/b copied to /a/b(1) has the parent
        // /a and passes, while /a/b copied to /a/b/b is refused.
        ShowWarning(refusal);
        return false;
    }
    if (!MakePath(dest)) {
        Warn(L"Cannot create ", target);
        return false;
    }
    // The list is complete before the first entry is copied. Links inside the folder are left out,
    // so the recursion does not follow them.
    const QFileInfoList entries = QDir(ToQString(source))
                                      .entryInfoList(QDir::Dirs | QDir::Files | QDir::NoSymLinks |
                                                         QDir::NoDotAndDotDot | Platform().HiddenEntriesFilter(),
                                                     QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const std::wstring name = ToWString(entry.fileName());
        // The result is not collected: an entry that fails or is cancelled does not stop the
        // others, and the true below says only that the folder was made and gone through.
        CopyPath(Platform().Join(source, name), Platform().Join(dest, name), askFolder, batchAnswer);
    }
    return true;
}

bool CLocalFileSystem::CopyFile(const std::wstring& source, const std::wstring& target, int* batchAnswer)
{
    std::wstring dest = target;
    const QFileInfo targetInfo = Info(target);
    const QFileInfo sourceInfo = Info(source);
    // A link in the target's place is an entry of its own: it is asked about and replaced, never written through.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        // The question starts from AnswerMerge instead of the undecided value. As this is written
        // through the pointer, folders that come later in the batch are merged without being asked
        // about.
        if (*batchAnswer == kNoAnswerYet)
            *batchAnswer = AnswerMerge;
        const int answer =
            m_questions->AskOverwrite(target, source, targetInfo.size(), sourceInfo.size(), targetInfo.lastModified(),
                                      sourceInfo.lastModified(), *batchAnswer, 0, 1, source != target);
        if (IsKeptOverwriteAnswer(answer))
            *batchAnswer = answer;
        switch (answer) {
        case AnswerSkip:
        case AnswerSkipAll:
            return true;
        case kAnswerCancel:
            return false;
        case AnswerCopyFile: {
            const std::wstring folder = ToWString(QFileInfo(targetInfo.absolutePath()).canonicalFilePath());
            const std::wstring base = ToWString(targetInfo.baseName());
            const std::wstring suffix = ToWString(targetInfo.completeSuffix());
            // The base name ends at the first dot, so "a.tar.gz" is numbered between "a" and
            // "tar.gz". The link test is needed because exists() is false for a broken link, whose
            // name is taken all the same.
            for (int number = 1;; ++number) {
                dest = Platform().Join(folder, Platform().NumberedName(base, number, suffix));
                if (!QFile::exists(ToQString(dest)) && !Info(dest).isSymLink())
                    break;
            }
            break;
        }
        default:
            // Source and target may be one file reached by two paths; there is nothing to copy
            // then. A broken link has an empty canonical path, which the exists() test keeps out
            // of the comparison.
            if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
                return true;
        }
    }
    // Looked up afresh, since dest may now be a numbered name and the disk may have changed while
    // the question was open. QFile::copy refuses an existing target, which is why that case goes
    // to ReplaceFile.
    const QFileInfo destInfo = Info(dest);
    if (destInfo.exists() || destInfo.isSymLink()) {
        switch (ReplaceFile(ToQString(source), ToQString(dest))) {
        case EReplaceResult::Replaced:
            return true;
        case EReplaceResult::CopyFailed:
            Warn(L"Cannot copy ", source);
            return false;
        case EReplaceResult::ReplaceFailed:
            Warn(L"Cannot overwrite ", target);
            return false;
        }
    }
    if (!QFile::copy(ToQString(source), ToQString(dest))) {
        Warn(L"Cannot copy ", source);
        return false;
    }
    return true;
}

void CLocalFileSystem::CopyPaths(const std::vector<std::wstring>& sources, const std::wstring& targetFolder,
                                 bool askFolder, int* batchAnswer)
{
    for (const std::wstring& source : sources) {
        // The substring keeps its separator: /a/b.txt copied to /t gives /t/b.txt. A source
        // without a separator is passed over.
        const size_t separator = Platform().FindLastSeparator(source);
        if (separator != std::wstring::npos)
            CopyPath(source, targetFolder + source.substr(separator), askFolder, batchAnswer);
    }
}

void CLocalFileSystem::DeletePaths(const std::vector<std::wstring>& paths, bool confirm)
{
    Q_ASSERT(IsGuiThread());
    int batchAnswer = paths.size() == 1 ? kRemoveSingleEntry : kNoAnswerYet;
    for (const std::wstring& path : paths) {
        const QFileInfo info = Info(path);
        // A link goes as a link, also a broken one; what it points to stays.
        const bool isLink = info.isSymLink();
        const bool isFolder = info.isDir() && !isLink;
        // Also met when an earlier path of the same list has already taken this one along.
        if (!info.exists() && !isLink)
            continue;
        if (confirm) {
            const int answer = m_questions->AskRemove(path, isFolder, batchAnswer, 0);
            if (IsKeptRemoveAnswer(answer))
                batchAnswer = answer;
            // Stops the whole run; what was deleted before stays deleted.
            if (answer == kAnswerCancel)
                return;
        }
        if (info.isRoot() && !isLink)
            continue;
        // A failure is reported and the loop goes on with the next path.
        const bool removed = isFolder ? QDir(ToQString(path)).removeRecursively() : QFile::remove(ToQString(path));
        if (!removed)
            Warn(L"Cannot delete ", path);
    }
}

bool CLocalFileSystem::CreatePath(const std::wstring& path, bool isFolder)
{
    if (isFolder)
        return MakePath(path);
    QFile file(ToQString(path));
    // Opening creates the file; one that already exists is emptied.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    return true;
}

bool CLocalFileSystem::MovePath(const std::wstring& source, const std::wstring& target, int)
{
    if (QFile::exists(ToQString(target))) {
        ShowWarning(L"File " + target + L" already exists!");
        return false;
    }
    // The source goes only after a complete copy. If its removal fails, both files remain and the
    // result is false.
    return QFile::copy(ToQString(source), ToQString(target)) && QFile::remove(ToQString(source));
}

int CLocalFileSystem::RemoveNestedPaths(std::vector<std::wstring>& paths)
{
    for (size_t outer = 0; outer < paths.size(); ++outer) {
        for (size_t inner = outer + 1; inner < paths.size();) {
            // After an erase the next path has moved to the same index, so inner advances only
            // when nothing was dropped. "/a", "/a/b", "/c" leaves two paths.
            if (Platform().IsBelow(paths[inner], paths[outer]))
                paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(inner));
            else
                ++inner;
        }
    }
    return static_cast<int>(paths.size());
}

bool CLocalFileSystem::IsInOneFolder(const CLocalFileItemList& items)
{
    // An empty list and a single item count as one folder, since the loop does not run.
    for (int index = 1; index < items.GetCount(); ++index) {
        if (items.GetAt(index).GetParentPath() != items.GetAt(0).GetParentPath())
            return false;
    }
    return true;
}

bool CLocalFileSystem::IsDriveRoot(const std::wstring& path)
{
    return Platform().IsDriveRoot(path);
}

bool CLocalFileSystem::GetDiskSpace(const std::wstring& path, qint64& available, qint64& free, qint64& used,
                                    qint64& total)
{
    const QStorageInfo storage(ToQString(path));
    if (!storage.isValid() || !storage.isReady())
        return false;
    total = storage.bytesTotal();
    free = storage.bytesFree();
    available = storage.bytesAvailable();
    // Space reserved by the system counts as free but not as available: with 100 in total, 30 free
    // and 25 available, 70 are used.
    used = total - free;
    return true;
}

void CLocalFileSystem::GetDriveStates(std::vector<int>& states)
{
    constexpr int kDriveEntries = 28;
    constexpr int kDriveReady = 2;
    // Inserted at the front, so anything the caller left in the vector moves behind these entries.
    states.insert(states.begin(), kDriveEntries, 0);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The search starts at 1 so that a character stands before the colon. A root such as "/"
        // has none and is skipped.
        const int colon = root.indexOf(':', 1);
        if (colon < 0)
            continue;
        // "C:/" has its colon at 1 and gives 'C' - 'A' = 2, so states[2] is set.
        const int letter = root.at(colon - 1).unicode() - 'A';
        if (letter >= 0 && letter < static_cast<int>(states.size()))
            states[static_cast<size_t>(letter)] = kDriveReady;
    }
}
