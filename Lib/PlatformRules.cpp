#include "Lib/PlatformRules.h"

#include "Lib/Paths.h"
#include "Lib/Strings.h"

#include <algorithm>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

const SPlatformRules kWindowsRules{L"\\/", Qt::CaseInsensitive, true, true, true, true, false};
const SPlatformRules kPosixRules{L"/", Qt::CaseSensitive, false, false, false, false, true};

namespace {

#ifdef Q_OS_WIN
const SPlatformRules& kRules = kWindowsRules;

bool IsOwnedByUser(const QFileInfo& /*entry*/)
{
    return true;
}

void MakeOwnerOnlyFolder(const QString& path)
{
    QDir().mkdir(path);
}

bool StatModifiedMSecs(const QString& /*path*/, qint64& /*msecs*/)
{
    return false;
}
#else
const SPlatformRules& kRules = kPosixRules;

bool IsOwnedByUser(const QFileInfo& entry)
{
    return entry.ownerId() == geteuid();
}

void MakeOwnerOnlyFolder(const QString& path)
{
    mkdir(QFile::encodeName(path).constData(), S_IRWXU);
}

bool StatModifiedMSecs(const QString& path, qint64& msecs)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // Qt counts the same way: whole milliseconds, the rest of the nanoseconds cut off.
    msecs = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return true;
}
#endif

std::wstring Cleaned(const std::wstring& path)
{
    return ToWString(QDir::cleanPath(ToQString(path)));
}

std::wstring TempFolder()
{
    return ToWString(QDir::tempPath());
}

} // namespace

const SPlatformRules& Platform()
{
    return kRules;
}

bool SPlatformRules::IsSeparator(wchar_t character) const
{
    return std::wstring_view(separators).find(character) != std::wstring_view::npos;
}

size_t SPlatformRules::FindLastSeparator(const std::wstring& path) const
{
    return path.find_last_of(separators);
}

std::wstring SPlatformRules::FileName(const std::wstring& path) const
{
    return path.substr(FindLastSeparator(path) + 1);
}

std::wstring SPlatformRules::WithoutTrailingSeparators(std::wstring path) const
{
    TrimRight(path, separators);
    return path;
}

std::wstring SPlatformRules::WithSlashes(std::wstring path) const
{
    std::replace(path.begin(), path.end(), separators[0], L'/');
    return path;
}

std::wstring SPlatformRules::WithNativeSeparators(std::wstring path) const
{
    std::replace(path.begin(), path.end(), L'/', separators[0]);
    return path;
}

std::wstring SPlatformRules::Join(const std::wstring& folder, const std::wstring& name) const
{
    return folder.substr(0, folder.find_last_not_of(separators) + 1) + L'/' + name;
}

bool SPlatformRules::SamePath(const std::wstring& a, const std::wstring& b) const
{
    return QString::compare(ToQString(a), ToQString(b), pathCase) == 0;
}

bool SPlatformRules::IsBelow(const std::wstring& path, const std::wstring& folder) const
{
    const size_t length = folder.find_last_not_of(separators) + 1;
    return !folder.empty() && path.size() > folder.size() && IsSeparator(path[length]) &&
           SamePath(path.substr(0, length), folder.substr(0, length));
}

bool SPlatformRules::IsDriveRoot(const std::wstring& path) const
{
    if (!hasDriveLetters)
        return !path.empty() && path.find_first_not_of(separators) == std::wstring::npos;
    const std::wstring drive = WithoutTrailingSeparators(path);
    return FindLastSeparator(drive) == std::wstring::npos && drive.find(L':') != std::wstring::npos;
}

bool SPlatformRules::CanRenameInFolder(const std::wstring& path) const
{
    const size_t separator = FindLastSeparator(path);
    return separator != std::wstring::npos && (!hasDriveLetters || separator > 1);
}

QDir::Filters SPlatformRules::HiddenEntriesFilter() const
{
    return skipsHiddenEntries ? QDir::Filters() : QDir::Hidden;
}

std::wstring SPlatformRules::NumberedName(const std::wstring& base, int number, const std::wstring& suffix) const
{
    const std::wstring numbered = base + L'(' + IntToWString(number) + L')';
    return suffix.empty() && !dropsTrailingDot ? numbered : numbered + L'.' + suffix;
}

SCommandLine SPlatformRules::ShowInFileManager(const std::wstring& path) const
{
    if (hasWindowsExplorer)
        return {"explorer.exe", {"/select,", ToQString(WithNativeSeparators(path))}};
    return {"xdg-open", {QFileInfo(ToQString(path)).absolutePath()}};
}

bool SPlatformRules::MakePrivatePath(const std::wstring& path) const
{
    const std::wstring folder = Cleaned(path);
    if (!sharesTempFolder || !IsBelow(folder, TempFolder()))
        return MakePath(path);
    if (!MakePrivatePath(folder.substr(0, std::max<size_t>(FindLastSeparator(folder), 1))))
        return false;
    MakeOwnerOnlyFolder(ToQString(folder));
    return DirExists(folder) && !IsPlantedInTempFolder(folder);
}

bool SPlatformRules::IsPlantedInTempFolder(const std::wstring& path) const
{
    if (!sharesTempFolder || !IsBelow(Cleaned(path), TempFolder()))
        return false;
    const QFileInfo entry(ToQString(path));
    return entry.isSymLink() || (entry.exists() && !IsOwnedByUser(entry));
}

bool ReadModifiedMSecs(const std::wstring& path, qint64& msecs)
{
    return StatModifiedMSecs(ToQString(path), msecs);
}
