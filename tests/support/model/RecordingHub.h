/*
 * Stands in for the hub that the tree model talks to, so that model code can run without views or
 * documents. One class gives the tree's events empty bodies; the hub derives from it, hands itself
 * out as the receiver of the events, and collects paths and names in the order of the calls for a
 * test to read afterwards. The services that it does not offer answer null or zero.
 */
#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/ModelHub.h"
#include "Explorer/Model/TreeItem.h"

#include <string>
#include <vector>

/// The tree's events, each ignored, on the interface that a stand-in implements: it overrides those that it watches.
template <class Events = QB::Explorer::IExplorerEvents>
class CIgnoredTreeEvents : public Events {
public:
    // The override on each of these makes the compiler reject an Events type that lacks one of
    // them with the same signature.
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

/// The component's side of the tree model, as far as the local tree reaches it: it records what the managers report.
class CRecordingHub final : public QB::Explorer::IModelHub, public CIgnoredTreeEvents<> {
public:
    // The hub is its own receiver, so events sent through this reference end in the lists below.
    QB::Explorer::IExplorerEvents& GetTreeEvents() override { return *this; }
    CPathView* GetPathView() override { return nullptr; }
    QB::SDK::IDocument* AppOpenFile(const std::wstring& path) override
    {
        // Nothing is opened: the caller gets null and has no document to go on with.
        openedFiles.push_back(path);
        return nullptr;
    }
    QB::Explorer::IPVPropertyManager* GetPropertyManager() override { return nullptr; }
    CFtpToDocLinker* GetLinker() override { return nullptr; }
    void LinkDocument(CFSTreeItem*, QB::SDK::IDocument*, const std::wstring&) override {}
    void UnlockPutThreads() override {}
    void LockPutThreads() override {}
    int IsPutThreadsLocked() override { return 0; }
    QB::Explorer::CAbstractFS* CreateConnectionFS(CFSManager*, CConnectionRecord*) override { return nullptr; }

    // The name is stored as a string of its own at the time of the event, so the entry outlives
    // the item.
    void OnRenameItem(QB::Explorer::ITreeItem* item) override { renamed.push_back(item->GetName()); }
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int) override
    {
        // A call with edit 0 only expands and leaves no entry.
        if (edit)
            editorsOpened.push_back(item->GetName());
    }

    std::vector<std::wstring> openedFiles;
    std::vector<std::wstring> renamed;
    std::vector<std::wstring> editorsOpened;
};
