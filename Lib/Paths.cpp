#include "Lib/Paths.h"

#include "Lib/Strings.h"

#include <QDir>

#include <filesystem>

namespace {

constexpr wchar_t kSeparators[] = L"/\\";

} // namespace

std::wstring GetParentPath(const std::wstring& path)
{
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring GetFileNamePart(const std::wstring& path)
{
    return path.substr(path.find_last_of(kSeparators) + 1);
}

std::wstring ExtractExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    size_t separator = path.rfind(L'/');
    if (separator == std::wstring::npos)
        separator = path.rfind(L'\\');
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator))
        return {};
    return path.substr(dot + 1);
}

bool IsSafeEntryName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(kSeparators) == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

bool FileExists(const std::wstring& path)
{
    return QFileInfo::exists(ToQString(path));
}

bool DirExists(const std::wstring& path)
{
    return !path.empty() && QDir(ToQString(path)).exists();
}

bool MakePath(const std::wstring& path)
{
    return !path.empty() && QDir().mkpath(ToQString(path));
}

bool MoveOverFile(const std::wstring& source, const std::wstring& target)
{
    // QFile::rename refuses a target that exists.
    std::error_code error;
    std::filesystem::rename(std::filesystem::u8path(ToEncoded8Bit(source, kUtf8)),
                            std::filesystem::u8path(ToEncoded8Bit(target, kUtf8)), error);
    return !error;
}
