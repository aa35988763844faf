#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"
#include "LocalFS/LocalFS.h"

#include <QString>

#include <string>

// A local tree of the real local file system, without the views: nodes are made for the paths that a test names.

class CQuietEvents final : public QB::Explorer::IExplorerEvents {
public:
    void OnImagesChanged() override {}
    void OnItemImageChanged(QB::Explorer::ITreeItem*) override {}
    void OnAddItem(QB::Explorer::ITreeItem*) override {}
    void OnAddList(const std::vector<QB::Explorer::ITreeItem*>&) override {}
    void OnRemoveItem(QB::Explorer::ITreeItem*) override {}
    void OnRemoveList(const std::vector<QB::Explorer::ITreeItem*>&) override {}
    void OnRenameItem(QB::Explorer::ITreeItem*) override {}
    void OnInitRenameItem(QB::Explorer::ITreeItem*) override {}
    void OnChangeCanExpand(QB::Explorer::ITreeItem*) override {}
    void OnEnableUpdate(int) override {}
    void OnChangeProperty(QB::Explorer::ITreeItem*) override {}
    void OnChangeSortOrder() override {}
    void ExpandITreeItem(QB::Explorer::ITreeItem*, int, int) override {}
};

class CLocalTreeHub final : public QB::Explorer::IModelHub {
public:
    QB::Explorer::IExplorerEvents& GetTreeEvents() override { return m_events; }
    CPathView* GetPathView() override { return nullptr; }
    QB::SDK::IDocument* AppOpenFile(const std::wstring&) override { return nullptr; }
    QB::Explorer::IPVPropertyManager* GetPropertyManager() override { return nullptr; }
    CFtpToDocLinker* GetLinker() override { return nullptr; }
    void LinkDocument(CFSTreeItem*, QB::SDK::IDocument*, const std::wstring&) override {}
    void UnlockPutThreads() override {}
    void LockPutThreads() override {}
    int IsPutThreadsLocked() override { return 0; }
    QB::Explorer::CAbstractFS* CreateConnectionFS(CFSManager*, CConnectionRecord*) override { return nullptr; }

private:
    CQuietEvents m_events;
};

class CLocalTree {
public:
    CLocalTree() : m_manager(new CFSManager(&m_hub, new CLocalFS(std::wstring()), L"")) {}
    ~CLocalTree()
    {
        m_manager->GetRoot()->Release();
        m_manager->Release();
    }
    CLocalTree(const CLocalTree&) = delete;
    CLocalTree& operator=(const CLocalTree&) = delete;

    /// A node below the root for the entry at the path, as a listing would make it.
    CFSTreeItem* Node(const QString& path)
    {
        return CFSTreeItem::Create(m_manager, m_manager->GetRoot(),
                                   m_manager->GetFS()->CreateData(path.toStdWString()));
    }

private:
    CLocalTreeHub m_hub;
    CFSManager* m_manager;
};
