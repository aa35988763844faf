#include "Clients/RemotePaths.h"

#include "Lib/Strings.h"

#include <algorithm>

std::wstring CleanRemotePath(const std::wstring& path)
{
    std::vector<std::wstring> segments;
    SplitString(path, L"/", segments);

    std::wstring cleaned;
    int depth = 0;
    for (const std::wstring& segment : segments) {
        if (segment == L".." && depth > 0) {
            cleaned.erase(cleaned.rfind(L'/'));
            --depth;
        } else if (!segment.empty() && segment != L".") {
            cleaned += L'/';
            cleaned += segment;
            depth += segment == L".." ? 0 : 1;
        }
    }
    return cleaned.empty() ? L"/" : cleaned;
}

std::wstring RemoteFolderOf(const std::wstring& path)
{
    const std::wstring cleaned = CleanRemotePath(path);
    return cleaned.substr(0, std::max<size_t>(cleaned.rfind(L'/'), 1));
}

std::wstring RemoteNameOf(const std::wstring& path)
{
    const std::wstring cleaned = CleanRemotePath(path);
    return cleaned.substr(cleaned.rfind(L'/') + 1);
}

std::wstring JoinRemotePath(const std::wstring& folder, const std::wstring& name)
{
    return CleanRemotePath(folder + L'/' + name);
}
