#pragma once

#include "Explorer/Explorer.h"
#include "Explorer/ExplorerMenuProcessor.h"
#include "Explorer/Model/ModelHub.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Explorer/Views/SortKey.h"
#include "SDK/Component.h"
#include "SDK/Export.h"

#include <boost/signals2/connection.hpp>

#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

class CFileBrowserViewCtrl;
class CFSManager;
class CFtpToDocLinker;
class CFTPUpdateManager;
class CServersFS;

namespace QB::SDK {
class ICommandUI;
class IContextMenu;
class IDockPanel;
class IMainFrame;
class IMenu;
} // namespace QB::SDK

namespace QB::Explorer {
class CAbstractFS;
class CPVThreadManager;
} // namespace QB::Explorer

/// The explorer component: the composition root that owns the file-system managers, the view holder and the shared
/// services, and the hub through which the managers' tree events reach the views. GUI thread, but for the
/// put-threads lock.
class QB_EXPORT CPathView : public QB::Explorer::IExplorer,
                            public QB::SDK::IComponent1<QB::SDK::IApplication>,
                            public QB::Explorer::IExplorerMenuProcessor,
                            public QB::Explorer::IModelHub {
public:
    /// What makes the file systems of the two roots. Either may be left empty; the component then does without that
    /// root.
    struct SFileSystems {
        std::function<QB::Explorer::CAbstractFS*(CPathView*)> servers;
        std::function<QB::Explorer::CAbstractFS*(CPathView*)> local;
    };

    CPathView();
    /// With other file systems than the servers root and the local disk.
    explicit CPathView(const SFileSystems& fileSystems);
    CPathView(const CPathView&) = delete;
    CPathView& operator=(const CPathView&) = delete;

    // The events, passed on to the views.
    void OnImagesChanged() override;
    void OnItemImageChanged(QB::Explorer::ITreeItem* item) override;
    void OnAddItem(QB::Explorer::ITreeItem* item) override;
    void OnAddList(const std::vector<QB::Explorer::ITreeItem*>& items) override;
    void OnRemoveItem(QB::Explorer::ITreeItem* item) override;
    void OnRemoveList(const std::vector<QB::Explorer::ITreeItem*>& items) override;
    void OnRenameItem(QB::Explorer::ITreeItem* item) override;
    void OnInitRenameItem(QB::Explorer::ITreeItem* item) override;
    void OnChangeCanExpand(QB::Explorer::ITreeItem* item) override;
    void OnEnableUpdate(int enable) override;
    void OnChangeProperty(QB::Explorer::ITreeItem* item) override;
    void OnChangeSortOrder() override;
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int unused) override;

    void AddEventsHandler(QB::Explorer::IExplorerEvents* handler) override;
    bool RemoveEventsHandler(QB::Explorer::IExplorerEvents* handler) override;

    void AddExplorerManager(QB::Explorer::IFSManager* manager) override;
    void GetRootItems(std::vector<QB::Explorer::ITreeItem*>& out) override;
    QMenu* ProcessContextMenu(std::vector<QB::Explorer::ITreeItem*>& items, QWidget* widget,
                              const QPoint& point) override;
    QB::SDK::IDocument* AppOpenFile(const std::wstring& path) override;
    void DoPreview(const std::wstring& path) override;
    int CompareItems(QB::Explorer::ITreeItem* a, QB::Explorer::ITreeItem* b) override;
    QB::Explorer::IPVPropertyManager* GetPropertyManager() override;
    void SetPathView(QB::Explorer::IExplorer* view) override;
    void GetServersStringList(std::vector<std::wstring>& out) override;
    QB::Explorer::ITreeItem* FindServerByName(const std::wstring& name) override;
    void UnlockPutThreads() override;
    void LockPutThreads() override;
    int IsPutThreadsLocked() override;
    void Refresh() override;
    int CanRenameRoot(const std::wstring& oldName, const std::wstring& newName) override;
    QB::Explorer::IPVThreadManager* GetThreadManager() override;
    QB::SDK::IApplication* GetApplication() override;
    std::vector<QB::Explorer::IFSManager*> GetFtpFsManagers() override;
    void ShowFileInTree(const std::wstring& localPath, const std::wstring& remoteLink) override;

    void InitComponent(QB::SDK::IApplication* application) override;
    std::wstring GetComponentName() override;

    void ProcessContextMenu(QMenu* menu, QWidget* widget, const QPoint& point) override;

    // What the tree model asks of the component.
    QB::Explorer::IExplorerEvents& GetTreeEvents() override { return *this; }
    CPathView* GetPathView() override { return this; }
    void LinkDocument(CFSTreeItem* node, QB::SDK::IDocument* document, const std::wstring& localPath) override;
    QB::Explorer::CAbstractFS* CreateConnectionFS(CFSManager* manager, CConnectionRecord* record) override;

    virtual ~CPathView();
    /// Null until a linker exists for the documents of connections.
    CFtpToDocLinker* GetLinker() override;
    virtual void StopThreadComponent();
    /// The documents of the connection and the files of the last run that link to it take its new name. GUI thread.
    void OnConnectionRenamed(const std::wstring& oldName, const std::wstring& newName);
    virtual void Destroy();
    virtual void OnCreate(QB::SDK::IMainFrame* frame);
    virtual void LoadSettings();
    virtual void SaveSettings();

    QMenu* ProcessNoItemContextMenu(QB::Explorer::ITreeItem* item, QWidget* widget, const QPoint& point);
    int GetCompareType() const { return m_sortOrder; }
    void SetCompareType(int order);
    /// The sort key that CompareItems uses, and the comparison of two of them in the current order.
    SSortKey GetSortKey(QB::Explorer::ITreeItem* item) const;
    int CompareSortKeys(const SSortKey& a, const SSortKey& b) const;
    QB::Explorer::ITreeItem* GetItemByPath(const std::wstring& path, QB::Explorer::ITreeItem* start);
    CServersFS* GetServersFS();
    CFileBrowserViewCtrl* GetFBView() const { return m_viewHolder; }
    void NavigateToFtpServers();
    void ShowCurrFileInTree();
    void CreatePreview() {}

    // Command dispatch.
    void OnCommand(unsigned id);
    void OnUpdateCommandUI(unsigned id, QB::SDK::ICommandUI* ui);
    void OnSortCommand(unsigned id);
    void OnSortCommandUpdateUI(unsigned id, QB::SDK::ICommandUI* ui);
    void OnRefreshCommand();
    void OnPropertiesCommand();
    void OnRefreshSelectedCommand();
    void OnModifyCommand();
    void OnNewConnectionCmd();
    void OnSetFBView(int table);
    void OnOnModifyCommandUpdateUI(QB::SDK::ICommandUI* ui);

    // The handlers of the command ids.
    void OnPVOptions();
    void OnPVModify();
    void OnPVRefreshSelected();
    void OnPVRefresh();
    void OnPVMenuCopy();
    void OnPVMenuPaste();
    void OnPVMenuUploadFolderToFolder();
    void OnPVMenuUploadFileToFolder();
    void OnPVMenuDownLoad();
    void OnPVMenuOpen();
    void OnPVMenuRename();
    void OnPVMenuNewFile();
    void OnPVMenuNewFolder();
    void OnPVMenuDelete();
    void OnPVMenuConnect();
    void OnPVMenuDisconnect();
    void OnPVPreview() {}

    // Kept for the host's own menus; nothing in the component calls them.
    void OnPVMenuSortByName(bool ascending);
    void OnPVMenuSortByType(bool ascending);
    void OnPVMenuSortBySize(bool ascending);
    void OnPVMenuSortByDate(bool ascending);
    void OnUpdatePVMenuSortByName(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuSortByType(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuSortBySize(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuSortByDate(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuPaste(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuConnect(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuCopy(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuDelete(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuDisconnect(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuDownLoad(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuNewFile(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuNewFolder(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuOpen(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuRename(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuUploadFileToFolder(QB::SDK::ICommandUI* ui);
    void OnUpdatePVMenuUploadFolderToFolder(QB::SDK::ICommandUI* ui);
    void OnUpdatePVOptions(QB::SDK::ICommandUI* ui);
    void OnUpdatePVPreview(QB::SDK::ICommandUI* ui);
    void OnUpdatePVRefresh(QB::SDK::ICommandUI* ui);

private:
    void BuildManagers(const SFileSystems& fileSystems);
    void AddRootManager(QB::Explorer::CAbstractFS* fileSystem);
    void OnMainFrameCreated(QB::SDK::IMainFrame* frame);
    void OnFillMainFrameMenu(QB::SDK::IMenu* menu);
    void OnFillMDITabCtxMenu(QB::SDK::IContextMenu* menu);
    void FillDSMenu(QB::SDK::IMenu* menu);
    void FillToolBar();
    void StopThreads();
    void Free();
    void SortBy(int order);
    void CheckSortEntry(int order, QB::SDK::ICommandUI* ui) const;
    QB::Explorer::ITreeItem* GetServersRoot() const;
    QB::Explorer::ITreeItem* FindLoadedItem(const std::wstring& path, QB::Explorer::ITreeItem* start) const;
    std::vector<QB::Explorer::ITreeItem*> SelectedItems() const;
    std::vector<QB::Explorer::ITreeItem*> SelectedItemsOrFolder() const;

    CHandlerList<QB::Explorer::IExplorerEvents> m_handlers;
    QB::SDK::IApplication* m_application = nullptr;
    CFileBrowserViewCtrl* m_viewHolder = nullptr;
    QB::SDK::IDockPanel* m_panel = nullptr;
    std::list<CFSManager*> m_managers;
    CFSManager* m_serversManager = nullptr;
    CPVPropertyManager m_propertyManager;
    int m_sortOrder = 0;
    QB::Explorer::CPVThreadManager* m_threadManager = nullptr;
    std::atomic<bool> m_putThreadsLocked{false};
    std::vector<boost::signals2::scoped_connection> m_frameConnections;
    std::unique_ptr<CFtpToDocLinker> m_linker;
    std::unique_ptr<CFTPUpdateManager> m_updateManager;
};
