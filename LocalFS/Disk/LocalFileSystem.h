#pragma once

#include "Explorer/Common/ItemHandle.h"
#include "LocalFS/Disk/LocalFileItem.h"

#include <QIcon>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CClientsGUI;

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

/// The one implementation, handed out by CLocalFSFactory. Made and used in the GUI thread.
class CLocalFileSystem final : public QB::Explorer::ILocalFileSystem {
public:
    CLocalFileSystem();
    ~CLocalFileSystem();

    int RemoveNestedPaths(std::vector<std::wstring>& paths) override;
    bool CanPaste() override;
    bool CopyToClipboard(const std::vector<std::wstring>& paths,
                         const std::map<std::wstring, CItemHandle>& items) override;
    void GetClipboardFiles(std::vector<std::wstring>& otherPaths,
                           std::vector<QB::Explorer::ITreeItem*>& knownItems) override;
    bool IsInOneFolder(const CLocalFileItemList& items) override;
    CLocalFileItem GetDesktopItem() override;
    CLocalFileItem GetLocalRootItem() override;
    bool FindFileItem(const std::wstring& path, CLocalFileItem* out) override;
    void GetChildItems(const CLocalFileItem& parent, CLocalFileItemList* out, bool refresh) override;
    QIcon GetFileIcon(const std::wstring& name, bool isFolder) override;
    QIcon GetItemIcon(CLocalFileItem item, const std::wstring& key, bool isFolder) override;
    std::wstring GetExtension(const std::wstring& name, bool isFolder) override;
    bool GetDiskSpace(const std::wstring& path, qint64& available, qint64& free, qint64& used, qint64& total) override;
    bool IsDriveRoot(const std::wstring& path) override;
    void GetDriveStates(std::vector<int>& states) override;
    void DeletePaths(const std::vector<std::wstring>& paths, bool confirm) override;
    bool ReservedOperation(quint32, quint32, quint32) override { return false; }
    bool CopyPath(const std::wstring& source, const std::wstring& target, bool askFolder, int* batchAnswer) override;
    void CopyPaths(const std::vector<std::wstring>& sources, const std::wstring& targetFolder, bool askFolder,
                   int* batchAnswer) override;
    bool MovePath(const std::wstring& source, const std::wstring& target, int unused) override;
    bool CreatePath(const std::wstring& path, bool isFolder) override;

    CLocalFileItem CreateEmptyItem() { return {}; }

    /// The folder in which the icons of extensions are asked for, by an empty file of each.
    static QString IconProbeFolder();

private:
    bool CopyFolder(const std::wstring& source, const std::wstring& target, bool askFolder, int* batchAnswer);
    bool CopyFile(const std::wstring& source, const std::wstring& target, int* batchAnswer);
    /// The system's icon for files with the extension; nothing when no probe file could be made.
    std::optional<QIcon> ProbeIcon(const std::wstring& extension);

    std::map<std::wstring, QIcon> m_extensionIcons;
    std::map<std::wstring, QIcon> m_folderItemIcons;
    std::map<std::wstring, QIcon> m_fileItemIcons;
    std::map<std::wstring, CItemHandle> m_clipboardItems;
    std::unique_ptr<CClientsGUI> m_questions;
};

/// Why the folder may not be copied to the target: the warning text, or empty when it may. Links are followed, so a
/// folder reached through a link or a second node is recognised as well.
std::wstring CopyIntoItselfWarning(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                                   const std::wstring& sourceName);

/// The names of the folders in the path.
void GetSubfolderNames(const std::wstring& path, std::vector<std::wstring>& names);
