#pragma once

#include "Explorer/Common/ItemHandle.h"

#include <QIcon>

#include <map>
#include <string>
#include <vector>

class CLocalFileItem;
class CLocalFileItemList;

namespace QB::Explorer {

/// The work on the local disk. GUI thread only; questions and warnings run the event loop.
class ILocalFileSystem {
public:
    /// Drops each path that lies inside an earlier one. Returns the number left.
    virtual int RemoveNestedPaths(std::vector<std::wstring>& paths) = 0;
    virtual bool CanPaste() = 0;
    virtual bool CopyToClipboard(const std::vector<std::wstring>& paths,
                                 const std::map<std::wstring, CItemHandle>& items) = 0;
    /// The nodes of the explorer's own last copy go to knownItems, as null when one has left the tree since.
    virtual void GetClipboardFiles(std::vector<std::wstring>& otherPaths, std::vector<ITreeItem*>& knownItems) = 0;
    virtual bool IsInOneFolder(const CLocalFileItemList& items) = 0;
    virtual CLocalFileItem GetDesktopItem() = 0;
    virtual CLocalFileItem GetLocalRootItem() = 0;
    virtual bool FindFileItem(const std::wstring& path, CLocalFileItem* out) = 0;
    virtual void GetChildItems(const CLocalFileItem& parent, CLocalFileItemList* out, bool refresh) = 0;
    /// The icon for a name's extension; the file need not exist.
    virtual QIcon GetFileIcon(const std::wstring& name, bool isFolder) = 0;
    virtual QIcon GetItemIcon(CLocalFileItem item, const std::wstring& key, bool isFolder) = 0;
    virtual std::wstring GetExtension(const std::wstring& name, bool isFolder) = 0;
    /// Writes nothing when it fails.
    virtual bool GetDiskSpace(const std::wstring& path, qint64& available, qint64& free, qint64& used,
                              qint64& total) = 0;
    virtual bool IsDriveRoot(const std::wstring& path) = 0;
    virtual void GetDriveStates(std::vector<int>& states) = 0;
    virtual void DeletePaths(const std::vector<std::wstring>& paths, bool confirm) = 0;
    virtual bool ReservedOperation(quint32, quint32, quint32) = 0;
    virtual bool CopyPath(const std::wstring& source, const std::wstring& target, bool askFolder, int* batchAnswer) = 0;
    virtual void CopyPaths(const std::vector<std::wstring>& sources, const std::wstring& targetFolder, bool askFolder,
                           int* batchAnswer) = 0;
    virtual bool MovePath(const std::wstring& source, const std::wstring& target, int unused) = 0;
    virtual bool CreatePath(const std::wstring& path, bool isFolder) = 0;

protected:
    ~ILocalFileSystem() = default;
};

} // namespace QB::Explorer
