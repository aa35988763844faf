/*
 * Runs the real component inside the host on stored connections and lets tests walk its tree.
 * Listings arrive while events are served, so a call that starts one returns before the tree has
 * changed; Expand and WaitForChild therefore poll through WaitFor. They hold a node by its handle
 * and not by its pointer, because the node may be gone at the next look.
 */
#include "ConnectionFixture.h"

#include "Explorer/LoadedComponent.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Store/ConfigureLoadSave.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// The condition is tested before the clock, so one that already holds returns at once and serves
// no events. The short sleep keeps the loop from spinning. The limit is looked at only between
// rounds, so it cannot cut off a condition that itself blocks.
bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

std::unique_ptr<CFtpTestServer> CConnectionTest::MakeServer()
{
    return std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kStandard);
}

void CConnectionTest::SetUp()
{
    ASSERT_TRUE(m_local.isValid());
    m_server = MakeServer();
    if (m_server) {
        ASSERT_TRUE(m_server->Start()) << m_server->Error().toStdString();
    }
}

void CConnectionTest::TearDown()
{
    // First, while the server still answers, so that a request under way does not lose its server.
    StopComponent();
    m_server.reset();
}

// Saves the records before the component is created, so that they are in place when it starts.
// Each is stored as a copy under its connection name, so the names have to differ.
void CConnectionTest::StartComponent(const std::vector<CConnectionRecord>& records)
{
    CConfigurations::CEntries entries;
    for (const CConnectionRecord& record : records)
        entries.emplace(record.GetProperty(Key::kConnectionName), std::make_unique<CConnectionRecord>(record));
    CConfigureLoadSave().SaveToHostSettings(entries);

    m_component = std::make_shared<CPathView>();
    m_components = std::make_unique<CComponentHost>(*CHostApplication::Instance());
    // The loaded component shares m_component with the fixture, which lets tests reach the object
    // that the host runs.
    m_components->Add(std::make_unique<CLoadedComponent>(m_component));
    m_components->Start();
}

// Can be called again: a test may stop the component itself, and TearDown then finds m_components
// empty and does nothing.
void CConnectionTest::StopComponent()
{
    if (!m_components)
        return;
    m_components->Stop();
    m_components.reset();
    m_component.reset();
}

CFSTreeItem* CConnectionTest::ServersRoot()
{
    std::vector<QB::Explorer::ITreeItem*> roots;
    m_component->GetRootItems(roots);
    return roots.empty() ? nullptr : dynamic_cast<CFSTreeItem*>(roots.front());
}

// Passes over children without a connection name, such as the entry for creating a connection, so
// an empty name gives the first stored connection.
CFSTreeItem* CConnectionTest::ConnectionRoot(const std::wstring& name)
{
    CFSTreeItem* servers = ServersRoot();
    if (!servers)
        return nullptr;
    for (QB::Explorer::ITreeItem* child : servers->GetChildren())
        if (!child->GetConnectionName().empty() && (name.empty() || child->GetConnectionName() == name))
            return dynamic_cast<CFSTreeItem*>(child);
    return nullptr;
}

CFSManager* CConnectionTest::ConnectionManager(const std::wstring& name)
{
    CFSTreeItem* root = ConnectionRoot(name);
    return root ? root->GetFSManager() : nullptr;
}

CFSTreeItem* CConnectionTest::Child(CFSTreeItem* node, const std::wstring& name)
{
    if (!node)
        return nullptr;
    for (QB::Explorer::ITreeItem* child : node->GetChildren())
        if (child->GetName() == name)
            return dynamic_cast<CFSTreeItem*>(child);
    return nullptr;
}

bool CConnectionTest::Expand(CFSTreeItem* node)
{
    const auto handle = node->GetHandle();
    node->Expand();
    // Resolved anew in each round. A node that has gone never counts as listed, so the wait then
    // runs out and gives false.
    return WaitFor([&] {
        auto* current = dynamic_cast<CFSTreeItem*>(handle.Get());
        return current && current->IsListed() && current->GetPendingCount() == 0;
    });
}

bool CConnectionTest::WaitForChild(CFSTreeItem* node, const std::wstring& name, bool present)
{
    const auto handle = node->GetHandle();
    return WaitFor([&] {
        auto* current = dynamic_cast<CFSTreeItem*>(handle.Get());
        if (!current)
            return false;
        if ((Child(current, name) != nullptr) == present)
            return true;
        // Asks for another listing only when none is out; otherwise each round would queue one
        // more behind a slow server.
        if (current->GetPendingCount() == 0)
            current->RefreshItem();
        return false;
    });
}
