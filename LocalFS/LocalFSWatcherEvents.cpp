// What the local tree does when a watcher reports a change on the disk that the explorer did not make.

#include "LocalFS/LocalFS.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/FSManager.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

#include <QFileInfo>

using QB::Explorer::CAbstractData;

void CLocalFS::OnPathModified(const std::wstring&) {}

void CLocalFS::OnPathAttributesChanged(const std::wstring&) {}

void CLocalFS::OnPathTimesChanged(const std::wstring&) {}

void CLocalFS::OnPathAccessed(const std::wstring&) {}

void CLocalFS::OnPathAdded(const std::wstring& path)
{
    RelistFolderOf(path);
}

void CLocalFS::OnPathRemoved(const std::wstring& path)
{
    RelistFolderOf(path);
}

void CLocalFS::RelistFolderOf(const std::wstring& path)
{
    if (!HasManager())
        return;
    const size_t separator = Platform().FindLastSeparator(path);
    if (separator == std::wstring::npos)
        throw CNotFoundSlashInStringException();
    std::vector<CAbstractData*> folders;
    Manager().FindItemsByPath(path.substr(0, separator), folders);
    for (CAbstractData* folder : folders)
        RefreshItems(folder, 0);
}

void CLocalFS::OnPathRenamed(const std::wstring& oldPath, const std::wstring& newPath)
{
    if (!HasManager())
        return;
    std::vector<CAbstractData*> items;
    Manager().FindItemsByPath(oldPath, items);
    if (!QFileInfo::exists(ToQString(newPath)))
        return;
    for (CAbstractData* item : items) {
        if (item->IsFolder())
            MoveSubtree(item, oldPath, newPath);
        OnItemRenamed(item, ToWString(QFileInfo(ToQString(newPath)).fileName()), 1);
    }
}
