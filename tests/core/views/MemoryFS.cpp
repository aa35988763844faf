/*
 * Keeps a tree of named entries in memory behind the explorer's file system interface, so that
 * views can be driven without a disk. A path is walked from the root entry one name at a time, and
 * the node data handed to the explorer carries that path, not a pointer to its entry. Renames and
 * deletions are noted in a public list, applied to the tree, and then reported to the base class.
 * Pasting, opening, transfers and menu requests only leave a note.
 */
#include "MemoryFS.h"

#include "Explorer/Common/Exceptions.h"

#include <QIcon>

#include <algorithm>

using QB::Explorer::CAbstractData;

// The returned reference stays valid while more siblings are added, because each child sits in its
// own allocation and the vector moves only pointers. A name already in use is accepted: Find then
// gives the first such child, and Remove takes them all.
SMemoryEntry& SMemoryEntry::Add(const std::wstring& childName, bool isFolder, qint64 childSize, QDateTime time)
{
    auto entry = std::make_unique<SMemoryEntry>();
    entry->name = childName;
    entry->folder = isFolder;
    entry->size = childSize;
    entry->modified = std::move(time);
    children.push_back(std::move(entry));
    return *children.back();
}

SMemoryEntry* SMemoryEntry::Find(const std::wstring& childName)
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

void SMemoryEntry::Remove(const std::wstring& childName)
{
    children.erase(
        std::remove_if(children.begin(), children.end(), [&](const auto& child) { return child->name == childName; }),
        children.end());
}

// Copies the values, so that data already handed out does not change when the entry does.
CMemoryData::CMemoryData(const SMemoryEntry& entry, std::wstring entryPath)
    : CAbstractData(entry.name, entry.folder ? 1 : 0),
      path(std::move(entryPath)),
      size(entry.size),
      modified(entry.modified)
{
}

void CMemoryData::UpdateFrom(CAbstractData* fresh)
{
    // The cast relies on the explorer passing data that this file system made. Name and path stay
    // as they were.
    const auto& other = static_cast<CMemoryData&>(*fresh);
    size = other.size;
    modified = other.modified;
}

CMemoryFS::CMemoryFS(const std::wstring& rootName) : CAbstractFS(nullptr)
{
    m_root.name = rootName;
    m_root.folder = true;
}

std::wstring CMemoryFS::ChildPath(const std::wstring& folder, const std::wstring& name)
{
    // The root has the empty path, so its child C becomes "/C" and a folder site below that
    // "/C/site". The root's own name never enters a path.
    return folder + L"/" + name;
}

CMemoryData& CMemoryFS::Data(CAbstractData* item)
{
    ValidateItem(item);
    return static_cast<CMemoryData&>(*item);
}

std::vector<std::wstring> CMemoryFS::Paths(const CAbstractItems& items)
{
    std::vector<std::wstring> paths;
    for (CAbstractData* item : items)
        paths.push_back(Data(item).path);
    return paths;
}

SMemoryEntry* CMemoryFS::Entry(const std::wstring& path)
{
    // For "/C/site" the first round finds the slash at 2 and takes "C"; the second finds none,
    // takes "site" and moves start to the end. An empty path gives the root at once, and an
    // unknown name makes the entry null, which ends the walk.
    SMemoryEntry* entry = &m_root;
    size_t start = 0;
    while (entry && start < path.size()) {
        const size_t slash = path.find(L'/', start + 1);
        const std::wstring name =
            path.substr(start + 1, slash == std::wstring::npos ? std::wstring::npos : slash - start - 1);
        entry = entry->Find(name);
        start = slash == std::wstring::npos ? path.size() : slash;
    }
    return entry;
}

void CMemoryFS::GetIcon(QIcon& out, CAbstractData*)
{
    out = QIcon();
}

CAbstractData* CMemoryFS::CreateData(const std::wstring& path)
{
    SMemoryEntry* entry = Entry(path);
    if (!entry)
        throw CNotFolderException(path);
    return new CMemoryData(*entry, path);
}

std::wstring CMemoryFS::GetFullPath(CAbstractData* item)
{
    return Data(item).path;
}

qint64 CMemoryFS::GetSize(CAbstractData* item)
{
    return Data(item).size;
}

void CMemoryFS::GetModified(QDateTime& out, CAbstractData* item)
{
    out = Data(item).modified;
}

void CMemoryFS::RefreshItems(CAbstractData* folder, int recursive)
{
    const std::wstring path = Data(folder).path;
    // Noted even when the path has no entry any more; the refresh then gets an empty list.
    listed.push_back(path);
    CAbstractItems fresh;
    if (SMemoryEntry* entry = Entry(path))
        for (const auto& child : entry->children)
            fresh.push_back(new CMemoryData(*child, ChildPath(path, child->name)));
    OnItemsRefresh(folder, fresh, recursive);
}

void CMemoryFS::RenameItem(CAbstractData* item, const std::wstring& newName)
{
    // Runs before anything is noted or changed, so that a throw leaves the list, the entry and the
    // node data as they were.
    if (beforeChange)
        beforeChange();
    CMemoryData& data = Data(item);
    const std::wstring oldPath = data.path;
    renamed.emplace_back(oldPath, newName);
    if (SMemoryEntry* entry = Entry(oldPath))
        entry->name = newName;
    // Keeps everything up to the last slash: "/C/site/b.txt" renamed to "z.txt" keeps its first 8
    // characters and becomes "/C/site/z.txt".
    data.path = oldPath.substr(0, oldPath.rfind(L'/') + 1) + newName;
    OnItemRenamed(item, newName, 0);
}

void CMemoryFS::DeleteItems(CAbstractItems& items)
{
    if (beforeChange)
        beforeChange();
    for (const std::wstring& path : Paths(items)) {
        deleted.push_back(path);
        const size_t slash = path.rfind(L'/');
        // For "/C" the parent path is empty and leads to the root. When the parent went earlier in
        // the same call, the path is still noted and nothing is left to remove.
        if (SMemoryEntry* parent = Entry(path.substr(0, slash)))
            parent->Remove(path.substr(slash + 1));
    }
    OnItemsDeleted(items);
}

void CMemoryFS::CreateNewItem(CAbstractData* folder, int isFolder)
{
    const std::wstring path = Data(folder).path;
    SMemoryEntry* entry = Entry(path);
    if (!entry)
        return;
    const std::wstring name = isFolder ? L"New Folder" : L"New File.txt";
    entry->Add(name, isFolder != 0);
    // The new entry has to be listed before the base class is told to start on it by name.
    RefreshItems(folder, 0);
    OnItemCreateNew(folder, name, isFolder);
}

void CMemoryFS::PasteItems(CAbstractItems& sources, CAbstractData* targetFolder)
{
    if (beforeChange)
        beforeChange();
    pasted.emplace_back(Data(targetFolder).path, Paths(sources));
}

void CMemoryFS::OpenItems(CAbstractItems& items)
{
    for (const std::wstring& path : Paths(items))
        opened.push_back(path);
}

std::wstring CMemoryFS::GetDocumentURL(CAbstractData* item)
{
    return Data(item).path;
}

QMenu* CMemoryFS::ShowContextMenu(CAbstractItems& items, QWidget*, const QPoint&)
{
    menus.push_back(Paths(items));
    return nullptr;
}

QMenu* CMemoryFS::ShowNoItemContextMenu(CAbstractData* folder, QWidget*, const QPoint&)
{
    backgroundMenus.push_back(Data(folder).path);
    return nullptr;
}

void CMemoryFS::ShowProperties(CAbstractData* item, QB::Explorer::IPVPropertyManager*)
{
    propertiesShown.push_back(Data(item).path);
}

CConnectionRecord* CMemoryFS::GetConnection()
{
    return m_connection.get();
}

void CMemoryFS::SetConnectionName(const std::wstring& name)
{
    // A new record replaces the former one, so a pointer from an earlier GetConnection is no
    // longer valid.
    m_connection = std::make_unique<CConnectionRecord>();
    m_connection->SetProperty(Key::kConnectionName, name);
}

void CMemoryFS::CopyToLocal(CAbstractData* localFolder, CAbstractData* item)
{
    // The local folder belongs to the other file system, which names its entries the same way.
    copiedToLocal.emplace_back(Data(item).path, Data(localFolder).path);
}

void CMemoryFS::DownloadTo(CAbstractData* item, const std::wstring& localFolder, int)
{
    downloadedTo.emplace_back(Data(item).path, localFolder);
}

void CMemoryFS::UploadFiles(CAbstractData* folder, const std::vector<std::wstring>& localPaths, int)
{
    uploaded.emplace_back(Data(folder).path, localPaths);
}
