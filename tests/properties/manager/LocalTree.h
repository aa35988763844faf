#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"
#include "LocalFS/LocalFS.h"
#include "tests/support/model/RecordingHub.h"

#include <QString>

#include <string>

// A local tree of the real local file system, without the views: nodes are made for the paths that a test names.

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
    CRecordingHub m_hub;
    CFSManager* m_manager;
};
