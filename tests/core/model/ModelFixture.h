#pragma once

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"
#include "SDK/Document.h"

#include <gtest/gtest.h>

#include <QIcon>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A small file system for the model: folders and files live in a map from folder path to entries, and every data
// object counts itself, so that a test sees what the model adopted, kept and released.

struct SEntry {
    std::wstring name;
    int isFolder = 0;
    int version = 0;
};

class CTestData : public QB::Explorer::CAbstractData {
public:
    CTestData(std::wstring name, int isFolder, int version = 0);
    ~CTestData() override;

    void Release() override { delete this; }
    int HasChildren() const override { return hasChildren; }
    int CanModify() const override { return 1; }
    void UpdateFrom(CAbstractData* fresh) override;

    int version;
    int hasChildren = 1;
    /// UpdateFrom throws CNullException when the fresh object carries this.
    bool failUpdate = false;

    static int live;
    /// The thread in which the last object was destroyed.
    static std::thread::id lastDestroyedIn;
};

class CTestFS : public QB::Explorer::CAbstractFS {
public:
    explicit CTestFS(int type = QB::Explorer::kLocalFS, std::wstring rootName = L"root");
    ~CTestFS() override;

    // The entries of a folder by its full path; the root's path is its name.
    std::map<std::wstring, std::vector<SEntry>> disk;
    /// When set, a listing waits in `queued` until Deliver, as a connection's listing waits for its worker.
    bool deferred = false;
    std::vector<std::pair<QB::Explorer::CAbstractData*, int>> queued;
    /// Everything the model asked, one line each, e.g. "list root/a 0", "delete a,b", "paste x,y > root".
    std::vector<std::wstring> calls;
    /// Set by Release.
    bool* released = nullptr;
    std::function<void()> onStop;

    /// Answers the queued listings in order; their folders must still be readable.
    void Deliver();
    /// The fresh list of the folder as it is on the disk.
    CAbstractItems Listing(const std::wstring& path);

    int GetFSType() override { return m_type; }
    void Stop() override;
    void GetIcon(QIcon&, QB::Explorer::CAbstractData*) override {}
    void Release() override;
    QB::Explorer::CAbstractData* CreateData(const std::wstring& path) override;
    std::wstring GetFullPath(QB::Explorer::CAbstractData* item) override;
    void RefreshItems(QB::Explorer::CAbstractData* folder, int recursive) override;
    void RenameItem(QB::Explorer::CAbstractData* item, const std::wstring& newName) override;
    void DeleteItems(CAbstractItems& items) override;
    void CreateNewItem(QB::Explorer::CAbstractData* folder, int isFolder) override;
    void PasteItems(CAbstractItems& sources, QB::Explorer::CAbstractData* targetFolder) override;
    void OpenItems(CAbstractItems& items) override;
    void ModifyConnection() override {}
    std::wstring GetLocalFolder() override { return {}; }
    QMenu* ShowContextMenu(CAbstractItems&, QWidget*, const QPoint&) override { return nullptr; }
    QMenu* ShowNoItemContextMenu(QB::Explorer::CAbstractData*, QWidget*, const QPoint&) override { return nullptr; }
    int GetPropertiesXML(QB::Explorer::CAbstractData*, std::wstring&) override { return 0; }
    int SetProperty(QB::Explorer::CAbstractData*, const std::wstring&, const std::wstring&) override { return 0; }
    void ShowProperties(QB::Explorer::CAbstractData*, QB::Explorer::IPVPropertyManager*) override {}
    void RemoveConnection(QB::Explorer::ITreeItem* root) override;
    void RenameConnection(QB::Explorer::ITreeItem* root) override;
    CConnectionRecord* GetConnection() override { return m_record; }
    void ResetBatchAnswer() override { calls.push_back(L"reset batch"); }
    void UploadFiles(QB::Explorer::CAbstractData* folder, const std::vector<std::wstring>& paths, int) override;
    void DownloadTo(QB::Explorer::CAbstractData* item, const std::wstring& folder, int) override;
    void UploadFile(QB::Explorer::CAbstractData* folder, const std::wstring& localPath) override;

    void SetRecord(CConnectionRecord* record) { m_record = record; }

private:
    int m_type;
    std::wstring m_rootName;
    CConnectionRecord* m_record = nullptr;
};

/// The tree events as text, one line each: "enable 0", "expand? a", "remove b", "add c,d", ...
class CRecordingEvents : public QB::Explorer::IExplorerEvents {
public:
    std::vector<std::wstring> lines;

    void OnImagesChanged() override { lines.push_back(L"images"); }
    void OnItemImageChanged(QB::Explorer::ITreeItem* item) override { Line(L"image", item); }
    void OnAddItem(QB::Explorer::ITreeItem* item) override { Line(L"add item", item); }
    void OnAddList(const std::vector<QB::Explorer::ITreeItem*>& items) override;
    void OnRemoveItem(QB::Explorer::ITreeItem* item) override;
    void OnRemoveList(const std::vector<QB::Explorer::ITreeItem*>&) override { lines.push_back(L"remove list"); }
    void OnRenameItem(QB::Explorer::ITreeItem* item) override { Line(L"rename", item); }
    void OnInitRenameItem(QB::Explorer::ITreeItem* item) override { Line(L"init rename", item); }
    void OnChangeCanExpand(QB::Explorer::ITreeItem* item) override { Line(L"expand?", item); }
    void OnEnableUpdate(int enable) override { lines.push_back(L"enable " + std::to_wstring(enable)); }
    void OnChangeProperty(QB::Explorer::ITreeItem* item) override { Line(L"property", item); }
    void OnChangeSortOrder() override { lines.push_back(L"sort"); }
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int third) override;

    /// Thrown by OnRemoveItem when set, as a failing view would.
    bool failRemove = false;

private:
    void Line(const std::wstring& what, QB::Explorer::ITreeItem* item)
    {
        lines.push_back(what + L" " + item->GetName());
    }
};

class CTestDocument : public QB::SDK::IStandartDocument {
public:
    explicit CTestDocument(std::wstring path) : m_path(std::move(path)) {}
    std::wstring GetPath() override { return m_path; }
    std::wstring GetRemoteLink() override { return m_link; }
    void SetRemoteLink(const std::wstring& link) override { m_link = link; }

private:
    std::wstring m_path;
    std::wstring m_link;
};

/// The component as the model sees it. Connections get a CTestFS of type 1 whose root is named after the record.
class CTestHub : public QB::Explorer::IModelHub {
public:
    CRecordingEvents events;
    std::vector<std::unique_ptr<CTestDocument>> documents;
    std::vector<std::wstring> links;
    std::vector<CTestFS*> connections;
    /// Connections list in the background: their listings wait for Deliver.
    bool deferConnections = true;

    QB::Explorer::IExplorerEvents& GetTreeEvents() override { return events; }
    CPathView* GetPathView() override { return nullptr; }
    QB::SDK::IDocument* AppOpenFile(const std::wstring& path) override;
    QB::Explorer::IPVPropertyManager* GetPropertyManager() override { return nullptr; }
    CFtpToDocLinker* GetLinker() override { return nullptr; }
    void LinkDocument(CFSTreeItem* node, QB::SDK::IDocument*, const std::wstring& localPath) override;
    void UnlockPutThreads() override {}
    void LockPutThreads() override {}
    int IsPutThreadsLocked() override { return 0; }
    QB::Explorer::CAbstractFS* CreateConnectionFS(CFSManager* manager, CConnectionRecord* record) override;
};

/// One root manager over a CTestFS, released at the end like the component releases it.
class ModelTest : public ::testing::Test {
protected:
    ModelTest();
    ~ModelTest() override;

    CFSTreeItem* Root() { return manager->GetRoot(); }
    /// The child of the node with that name; fails the test when there is none.
    CFSTreeItem* Child(CFSTreeItem* node, const std::wstring& name);
    std::vector<std::wstring> ChildNames(CFSTreeItem* node);
    /// Lists the root once and empties the event and call records.
    void ListRoot();
    void ClearRecords();
    /// Starts again with a new root manager over the file system.
    void Rebuild(CTestFS* newFs);
    std::vector<std::wstring>& Events() { return hub.events.lines; }

    CTestHub hub;
    CTestFS* fs;
    CFSManager* manager;
};

/// Runs the GUI thread's queue until the condition holds.
bool ProcessEventsUntil(const std::function<bool()>& condition);
