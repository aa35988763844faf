#pragma once

#include "Explorer/Model/AbstractData.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Store/Configurations.h"

/// The root "FTP/SFTP Servers".
class CServersFSData final : public QB::Explorer::CAbstractData {
public:
    CServersFSData() : CAbstractData(QB::Explorer::kServersRootName, 1) {}

    void Release() override { delete this; }
    int HasChildren() const override;
    int CanModify() const override;
    int GetItemType() const override;
    void UpdateFrom(QB::Explorer::CAbstractData* fresh) override;
};

/// The entry "<Create new>" below the servers root.
class CCreateNewServersFSData final : public QB::Explorer::CAbstractData {
public:
    CCreateNewServersFSData() : CAbstractData(QB::Explorer::kCreateNewName, 0) {}

    void Release() override { delete this; }
    int HasChildren() const override;
    int CanModify() const override;
    int GetItemType() const override;
    void UpdateFrom(QB::Explorer::CAbstractData* fresh) override;
};

/// The file system behind the servers root: the stored connections, each of which the manager gives a file system of
/// its own, and the entry that makes a new one. GUI thread only.
class CServersFS final : public QB::Explorer::CAbstractFS {
public:
    /// Loads the stored connections.
    CServersFS();

    int GetFSType() override { return QB::Explorer::kServersFS; }
    void GetIcon(QIcon& out, QB::Explorer::CAbstractData* item) override;
    void Release() override { delete this; }
    QB::Explorer::CAbstractData* CreateData(const std::wstring& path) override;
    std::wstring GetFullPath(QB::Explorer::CAbstractData* item) override;
    /// Lists the root once: "<Create new>" first, then the connections in the store's order.
    void RefreshItems(QB::Explorer::CAbstractData* folder, int recursive) override;
    void RenameItem(QB::Explorer::CAbstractData*, const std::wstring&) override {}
    void DeleteItems(CAbstractItems&) override {}
    /// Makes a new connection with the connection dialog.
    void CreateNewItem(QB::Explorer::CAbstractData* folder, int isFolder) override;
    void PasteItems(CAbstractItems&, QB::Explorer::CAbstractData*) override {}
    void OpenItems(CAbstractItems&) override {}
    void ModifyConnection() override {}
    QMenu* ShowContextMenu(CAbstractItems&, QWidget*, const QPoint&) override { return nullptr; }
    QMenu* ShowNoItemContextMenu(QB::Explorer::CAbstractData*, QWidget*, const QPoint&) override { return nullptr; }
    int GetPropertiesXML(QB::Explorer::CAbstractData* item, std::wstring& out) override;
    int SetProperty(QB::Explorer::CAbstractData*, const std::wstring&, const std::wstring&) override { return 0; }
    void ShowProperties(QB::Explorer::CAbstractData* item, QB::Explorer::IPVPropertyManager* propertyManager) override;
    void SaveConnections() override;
    void RemoveConnection(QB::Explorer::ITreeItem* connectionRoot) override;
    void RenameConnection(QB::Explorer::ITreeItem* connectionRoot) override;
    std::wstring GetLocalFolder() override { return {}; }

    virtual void ClearPropertyView(QB::Explorer::CAbstractData* item);
    /// 1 when the new name may be used for the connection now called oldName.
    virtual int CanRenameRoot(const std::wstring& oldName, const std::wstring& newName);

    CConfigurations& GetConfigurations() { return m_configurations; }

private:
    std::wstring ConfigurationFile();

    CConfigurations m_configurations;
    int m_listed = 0;
};
