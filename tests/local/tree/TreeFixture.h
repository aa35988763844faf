#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"
#include "LocalFS/LocalFS.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <string>
#include <vector>

/// The component's side of the tree model, as far as the local tree reaches it: it records what the managers report.
class CRecordingHub final : public QB::Explorer::IModelHub, public QB::Explorer::IExplorerEvents {
public:
    QB::Explorer::IExplorerEvents& GetTreeEvents() override { return *this; }
    CPathView* GetPathView() override { return nullptr; }
    QB::SDK::IDocument* AppOpenFile(const std::wstring& path) override
    {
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

    void OnImagesChanged() override {}
    void OnItemImageChanged(QB::Explorer::ITreeItem*) override {}
    void OnAddItem(QB::Explorer::ITreeItem*) override {}
    void OnAddList(const std::vector<QB::Explorer::ITreeItem*>&) override {}
    void OnRemoveItem(QB::Explorer::ITreeItem*) override {}
    void OnRemoveList(const std::vector<QB::Explorer::ITreeItem*>&) override {}
    void OnRenameItem(QB::Explorer::ITreeItem* item) override { renamed.push_back(item->GetName()); }
    void OnInitRenameItem(QB::Explorer::ITreeItem*) override {}
    void OnChangeCanExpand(QB::Explorer::ITreeItem*) override {}
    void OnEnableUpdate(int) override {}
    void OnChangeProperty(QB::Explorer::ITreeItem*) override {}
    void OnChangeSortOrder() override {}
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int) override
    {
        if (edit)
            editorsOpened.push_back(item->GetName());
    }

    std::vector<std::wstring> openedFiles;
    std::vector<std::wstring> renamed;
    std::vector<std::wstring> editorsOpened;
};

/// A local tree on a manager of its own, with Documents in the test's home folder as the place to work in.
class CTreeFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The tree's node of a path below Documents, each folder on the way listed; null when there is none.
    CFSTreeItem* Node(const QString& relative);
    /// The same entry reached from the drive instead of Documents.
    CFSTreeItem* NodeFromDrive(const QString& relative);
    CFSTreeItem* Documents();
    CFSTreeItem* Drive();
    /// The names of the loaded children, sorted.
    static QStringList ChildNames(CFSTreeItem* node);

    QString QPath(const QString& relative) const { return m_documents + "/" + relative; }
    std::wstring Path(const QString& relative) const { return QPath(relative).toStdWString(); }
    void Write(const QString& relative, const QByteArray& content) const;
    QByteArray Read(const QString& relative) const;
    QStringList Names(const QString& relative) const;

    CRecordingHub m_hub;
    CLocalFS* m_fs = nullptr;
    CFSManager* m_manager = nullptr;
    QString m_documents;
};

CFSTreeItem* FindChild(CFSTreeItem* folder, const std::wstring& name);
