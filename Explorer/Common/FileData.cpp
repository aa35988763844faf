/*
 * Implements the listing entry and the list that holds such entries, with removal, appending,
 * search and grouping by kind.
 */
#include "Explorer/Common/FileData.h"

#include "Explorer/Common/Permissions.h"
#include "Lib/Strings.h"

#include <algorithm>

CFileData::CFileData(std::wstring name, std::wstring path, std::wstring permissions, int isFolder, qint64 size,
                     QDateTime modified)
    : name(std::move(name)),
      path(std::move(path)),
      isFolder(isFolder),
      size(size),
      permissions(std::move(permissions)),
      modified(std::move(modified))
{
}

CFileData& CFileData::operator=(CFileData other) noexcept
{
    name = std::move(other.name);
    path = std::move(other.path);
    isFolder = other.isFolder;
    size = other.size;
    // Assignment is also how GetAt fills its target, so a caller there sees the placeholder even
    // if the stored text is empty.
    permissions = other.permissions.empty() ? kNoPermissions : std::move(other.permissions);
    modified = std::move(other.modified);
    return *this;
}

void CFileDataArray::RemoveAt(int index)
{
    if (index >= 0 && index < Size())
        m_entries.erase(m_entries.begin() + index);
}

int CFileDataArray::AppendTo(CFileDataArray* other) const
{
    // The size is read once before the loop, so appending a list to itself doubles it rather than
    // running on without end.
    const int count = Size();
    for (int index = 0; index < count; ++index)
        other->Add(m_entries[index]);
    return count;
}

int CFileDataArray::FindByName(const std::wstring& name, int isFolder) const
{
    const auto found = std::find_if(begin(), end(), [&](const CFileData& entry) {
        // The kind is compared as a number, so an entry stored with 1 is not found by asking for
        // 2, although DirectoriesFirst takes both for folders.
        return entry.isFolder == isFolder && CompareNoCase(entry.name, name) == 0;
    });
    return found == end() ? -1 : static_cast<int>(found - begin());
}

int CFileDataArray::DirectoriesFirst()
{
    std::stable_partition(m_entries.begin(), m_entries.end(), [](const CFileData& entry) { return entry.isFolder; });
    return Size();
}
