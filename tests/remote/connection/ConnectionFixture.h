#pragma once

#include "Explorer/PathView.h"
#include "Host/ComponentHost.h"
#include "tests/support/ftp/FtpServers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

class CFSManager;
class CFSTreeItem;

/// Serves events until the condition holds; false after a minute, which only a fault takes.
bool WaitFor(const std::function<bool()>& condition);

/// The real component inside the host, with one stored connection to a real FTP server.
class CConnectionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// ProFTPD, unless a test needs another server, or none when it starts its servers itself.
    virtual std::unique_ptr<CFtpTestServer> MakeServer();

    /// Stores the records as the connections and starts the component.
    void StartComponent(const std::vector<CConnectionRecord>& records);
    void StartComponent(const CConnectionRecord& record) { StartComponent(std::vector<CConnectionRecord>{record}); }
    void StopComponent();

    CPathView& Component() { return *m_component; }
    CFSTreeItem* ServersRoot();
    /// The root node of the connection with that name, or of the first one; null when the tree has none.
    CFSTreeItem* ConnectionRoot(const std::wstring& name = {});
    CFSManager* ConnectionManager(const std::wstring& name = {});
    /// The loaded child of the node with that name, or null.
    static CFSTreeItem* Child(CFSTreeItem* node, const std::wstring& name);
    /// Lists the node and waits for the listing to reach the tree.
    bool Expand(CFSTreeItem* node);
    /// Lists the node again and waits until the child with the name is there, or gone.
    bool WaitForChild(CFSTreeItem* node, const std::wstring& name, bool present);

    std::unique_ptr<CFtpTestServer> m_server;
    QTemporaryDir m_local;
    std::shared_ptr<CPathView> m_component;
    std::unique_ptr<CComponentHost> m_components;
};
