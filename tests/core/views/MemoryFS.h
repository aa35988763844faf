#pragma once

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Model/AbstractData.h"
#include "Explorer/Model/AbstractFS.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// One entry of the file system that the view tests drive.
struct SMemoryEntry {
    std::wstring name;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
    std::vector<std::unique_ptr<SMemoryEntry>> children;

    SMemoryEntry& Add(const std::wstring& childName, bool isFolder, qint64 childSize = 0, QDateTime time = {});
    SMemoryEntry* Find(const std::wstring& childName);
    void Remove(const std::wstring& childName);
};

class CMemoryData final : public QB::Explorer::CAbstractData {
public:
    CMemoryData(const SMemoryEntry& entry, std::wstring path);

    void Release() override { delete this; }
    int HasChildren() const override { return IsFolder(); }
    int CanModify() const override { return 1; }
    void UpdateFrom(QB::Explorer::CAbstractData* fresh) override;

    std::wstring path;
    qint64 size;
    QDateTime modified;
};

/// A file system in memory, listed at once like the local disk. It notes what it is asked to do, so that a test can
/// see what reached the file system from a key, a click or a command.
class CMemoryFS final : public QB::Explorer::CAbstractFS {
public:
    explicit CMemoryFS(const std::wstring& rootName);

    SMemoryEntry& Root() { return m_root; }
    SMemoryEntry* Entry(const std::wstring& path);

    int GetFSType() override { return QB::Explorer::kLocalFS; }
    void GetIcon(QIcon& out, QB::Explorer::CAbstractData* item) override;
    void Release() override { delete this; }
    QB::Explorer::CAbstractData* CreateData(const std::wstring& path) override;
    std::wstring GetFullPath(QB::Explorer::CAbstractData* item) override;
    qint64 GetSize(QB::Explorer::CAbstractData* item) override;
    void GetModified(QDateTime& out, QB::Explorer::CAbstractData* item) override;
    void RefreshItems(QB::Explorer::CAbstractData* folder, int recursive) override;
    void RenameItem(QB::Explorer::CAbstractData* item, const std::wstring& newName) override;
    void DeleteItems(CAbstractItems& items) override;
    void CreateNewItem(QB::Explorer::CAbstractData* folder, int isFolder) override;
    void PasteItems(CAbstractItems& sources, QB::Explorer::CAbstractData* targetFolder) override;
    void OpenItems(CAbstractItems& items) override;
    void CopyToLocal(QB::Explorer::CAbstractData* localFolder, QB::Explorer::CAbstractData* item) override;
    void DownloadTo(QB::Explorer::CAbstractData* item, const std::wstring& localFolder, int flag) override;
    void UploadFiles(QB::Explorer::CAbstractData* folder, const std::vector<std::wstring>& localPaths,
                     int flag) override;
    void ModifyConnection() override {}
    std::wstring GetDocumentURL(QB::Explorer::CAbstractData* item) override;
    QMenu* ShowContextMenu(CAbstractItems& items, QWidget* parent, const QPoint& point) override;
    QMenu* ShowNoItemContextMenu(QB::Explorer::CAbstractData* folder, QWidget* parent, const QPoint& point) override;
    int GetPropertiesXML(QB::Explorer::CAbstractData*, std::wstring&) override { return 0; }
    int SetProperty(QB::Explorer::CAbstractData*, const std::wstring&, const std::wstring&) override { return 0; }
    void ShowProperties(QB::Explorer::CAbstractData* item, QB::Explorer::IPVPropertyManager*) override;
    std::wstring GetLocalFolder() override { return {}; }
    /// A record named as set with SetConnectionName, so that the nodes belong to a connection; null before.
    CConnectionRecord* GetConnection() override;
    void SetConnectionName(const std::wstring& name);

    // What reached the file system, by full paths.
    std::vector<std::wstring> listed;
    std::vector<std::wstring> opened;
    std::vector<std::wstring> deleted;
    std::vector<std::pair<std::wstring, std::wstring>> renamed;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> pasted;
    /// Each entry fetched, and where to: a loaded local folder, or a folder path.
    std::vector<std::pair<std::wstring, std::wstring>> copiedToLocal;
    std::vector<std::pair<std::wstring, std::wstring>> downloadedTo;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> uploaded;
    std::vector<std::vector<std::wstring>> menus;
    std::vector<std::wstring> backgroundMenus;
    std::vector<std::wstring> propertiesShown;
    /// Runs before a delete or a rename does anything, and may throw.
    std::function<void()> beforeChange;

private:
    static std::wstring ChildPath(const std::wstring& folder, const std::wstring& name);
    static CMemoryData& Data(QB::Explorer::CAbstractData* item);
    static std::vector<std::wstring> Paths(const CAbstractItems& items);

    SMemoryEntry m_root;
    std::unique_ptr<CConnectionRecord> m_connection;
};
