#pragma once

#include "Explorer/Explorer.h"
#include "SDK/Component.h"
#include "tests/support/model/RecordingHub.h"

#include <set>

// An explorer that knows only the names of its connections, registered with the host under the name the dialog asks
// for. It answers as the servers root does: a connection may keep its own name, and may take any name that no other
// connection has, compared exactly.
class CFakeExplorer final : public QB::SDK::IComponent1<QB::SDK::IApplication>,
                            public CIgnoredTreeEvents<QB::Explorer::IExplorer> {
public:
    explicit CFakeExplorer(std::set<std::wstring> names) : names(std::move(names)) {}

    int CanRenameRoot(const std::wstring& oldName, const std::wstring& newName) override
    {
        asked.emplace_back(oldName, newName);
        return oldName == newName || names.count(newName) == 0 ? 1 : 0;
    }

    std::set<std::wstring> names;
    std::vector<std::pair<std::wstring, std::wstring>> asked;

    void InitComponent(QB::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IExplorer"; }

    void AddEventsHandler(QB::Explorer::IExplorerEvents*) override {}
    bool RemoveEventsHandler(QB::Explorer::IExplorerEvents*) override { return false; }
    void AddExplorerManager(QB::Explorer::IFSManager*) override {}
    void GetRootItems(std::vector<QB::Explorer::ITreeItem*>&) override {}
    QMenu* ProcessContextMenu(std::vector<QB::Explorer::ITreeItem*>&, QWidget*, const QPoint&) override
    {
        return nullptr;
    }
    QB::SDK::IDocument* AppOpenFile(const std::wstring&) override { return nullptr; }
    void DoPreview(const std::wstring&) override {}
    int CompareItems(QB::Explorer::ITreeItem*, QB::Explorer::ITreeItem*) override { return 0; }
    QB::Explorer::IPVPropertyManager* GetPropertyManager() override { return nullptr; }
    void SetPathView(QB::Explorer::IExplorer*) override {}
    void GetServersStringList(std::vector<std::wstring>&) override {}
    QB::Explorer::ITreeItem* FindServerByName(const std::wstring&) override { return nullptr; }
    void UnlockPutThreads() override {}
    void LockPutThreads() override {}
    int IsPutThreadsLocked() override { return 0; }
    void Refresh() override {}
    QB::Explorer::IPVThreadManager* GetThreadManager() override { return nullptr; }
    QB::SDK::IApplication* GetApplication() override { return nullptr; }
    std::vector<QB::Explorer::IFSManager*> GetFtpFsManagers() override { return {}; }
    void ShowFileInTree(const std::wstring&, const std::wstring&) override {}
};
