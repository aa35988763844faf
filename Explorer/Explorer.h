#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Lib/EventsSender.h"
#include "Lib/sweak_ptr.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

class QMenu;
class QPoint;
class QWidget;

namespace QB::SDK {
class IApplication;
class IDocument;
} // namespace QB::SDK

namespace QB::Explorer {

class IFSManager;
class IPVPropertyManager;
class IPVThreadManager;
class ITreeItem;

/// The explorer as the host and the connection dialogs see it. GUI thread, but for the put-threads lock.
class IExplorer : public IExplorerEvents, public IEventsSender<IExplorerEvents> {
public:
    virtual void AddExplorerManager(IFSManager* manager) = 0;
    /// Appends the roots: the servers root, then the local root.
    virtual void GetRootItems(std::vector<ITreeItem*>& out) = 0;
    /// The menu of a selection, or null when there is none for it.
    virtual QMenu* ProcessContextMenu(std::vector<ITreeItem*>& items, QWidget* widget, const QPoint& point) = 0;
    /// Null when the host cannot open the file; the user has been told then.
    virtual SDK::IDocument* AppOpenFile(const std::wstring& path) = 0;
    virtual void DoPreview(const std::wstring& path) = 0;
    /// Below, at or above 0 as a sorts before, with or after b in the current sort order.
    virtual int CompareItems(ITreeItem* a, ITreeItem* b) = 0;
    virtual IPVPropertyManager* GetPropertyManager() = 0;
    virtual void SetPathView(IExplorer* view) = 0;
    virtual void GetServersStringList(std::vector<std::wstring>& out) = 0;
    virtual ITreeItem* FindServerByName(const std::wstring& name) = 0;
    /// Any thread.
    virtual void UnlockPutThreads() = 0;
    virtual void LockPutThreads() = 0;
    virtual int IsPutThreadsLocked() = 0;
    virtual void Refresh() = 0;
    virtual int CanRenameRoot(const std::wstring& oldName, const std::wstring& newName) = 0;
    virtual IPVThreadManager* GetThreadManager() = 0;
    virtual SDK::IApplication* GetApplication() = 0;
    /// The connections, each as the host may drive its transfers.
    virtual std::vector<IFSManager*> GetFtpFsManagers() = 0;
    /// Shows the panel and selects the file's row.
    virtual void ShowFileInTree(const std::wstring& localPath, const std::wstring& remoteLink) = 0;

    /// Fires in the GUI thread when a connection has finished a list download. The explorer only carries it.
    boost::signals2::signal<void()> sigListDownloaded;

protected:
    ~IExplorer() = default;
};

} // namespace QB::Explorer

/// The explorer that the host registered, or an empty pointer when it is gone or is none.
sweak_ptr<QB::Explorer::IExplorer> GetExplorerComponent(QB::SDK::IApplication* application);
