/*
 * Runs the real component inside a host and checks the servers root: which nodes it lists, which
 * names it accepts, and how a new connection reaches both the tree and the settings. Start writes
 * the connections to the host's settings before it starts the component, because that is where the
 * component finds them. Tests then look at the live tree through Root, Children and Child, and at
 * the saved state through Stored, which reads the settings afresh. Dialogs opened by the component
 * are answered by a driver set up beforehand.
 */
#include "../../core/questions/DialogDriver.h"

#include "Components/ServersFS.h"
#include "Explorer/LoadedComponent.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Store/Configurations.h"
#include "Explorer/Store/ConfigureLoadSave.h"
#include "Host/ComponentHost.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

// Every test runs in a process of its own, on settings of its own.

namespace {

using CNames = std::vector<std::wstring>;

CConnectionRecord Connection(const std::wstring& name)
{
    // Nothing listens on port 1: these connections are shown and stored, never reached.
    CConnectionRecord record;
    record.SetProperty(Key::kConnectionName, name);
    record.SetProperty(Key::kConnectionType, Value::kFtp);
    record.SetProperty(Key::kFullHostName, L"127.0.0.1");
    record.SetProperty(Key::kHostName, L"127.0.0.1");
    record.SetProperty(Key::kPortNumber, L"1");
    record.SetProperty(Key::kUserName, L"me");
    return record;
}

/// What the host's settings store holds, as the next start of the component reads it.
CConfigurations::CEntries Stored()
{
    // A separate holder reads the settings again, so the result does not depend on what the
    // running component has in memory.
    CConfigurations holder(nullptr);
    holder.LoadConfigurations({});
    CConfigurations::CEntries entries;
    CNames names;
    holder.GetConfigNames(names);
    for (const std::wstring& name : names)
        entries.emplace(name, std::make_unique<CConnectionRecord>(*holder.FindConfig(name)));
    return entries;
}

CNames Names(const CConfigurations::CEntries& entries)
{
    CNames names;
    for (const auto& entry : entries)
        names.push_back(entry.first);
    return names;
}

} // namespace

/// The real component in the host, with the servers root listing the stored connections.
class CServersRootTest : public testing::Test {
protected:
    // Stops the components while the host object still exists, then drops the host and finally the
    // component. One test also calls this itself between its passes, so it must cope with being
    // run again when nothing is left to stop.
    void TearDown() override
    {
        if (m_components)
            m_components->Stop();
        m_components.reset();
        m_component.reset();
    }

    void Start(const std::vector<CConnectionRecord>& records)
    {
        CConfigurations::CEntries entries;
        for (const CConnectionRecord& record : records)
            entries.emplace(record.GetProperty(Key::kConnectionName), std::make_unique<CConnectionRecord>(record));
        // Has to come before the component starts, or the root would list whatever the settings
        // held earlier.
        CConfigureLoadSave().SaveToHostSettings(entries);
        m_component = std::make_shared<CPathView>();
        m_components = std::make_unique<CComponentHost>(*CHostApplication::Instance());
        m_components->Add(std::make_unique<CLoadedComponent>(m_component));
        m_components->Start();
    }

    // Gives null when the component has no root item, which the tests check before going on where
    // it matters.
    CFSTreeItem* Root()
    {
        std::vector<QB::Explorer::ITreeItem*> roots;
        m_component->GetRootItems(roots);
        return roots.empty() ? nullptr : dynamic_cast<CFSTreeItem*>(roots.front());
    }

    // Keeps the order of the tree, which can differ from the sorted order of the store.
    CNames Children()
    {
        CNames names;
        for (QB::Explorer::ITreeItem* child : Root()->GetChildren())
            names.push_back(child->GetName());
        return names;
    }

    CFSTreeItem* Child(const std::wstring& name)
    {
        for (QB::Explorer::ITreeItem* child : Root()->GetChildren())
            if (child->GetName() == name)
                return dynamic_cast<CFSTreeItem*>(child);
        return nullptr;
    }

    // The servers file system that the component itself works with, so changes made through the
    // tree can be seen here.
    CServersFS& Servers() { return *m_component->GetServersFS(); }

    std::shared_ptr<CPathView> m_component;
    std::unique_ptr<CComponentHost> m_components;
};

// Runs once with an empty store and once with three connections given out of order, which are
// shown sorted as A, a, b behind the "create new" node.
TEST_F(CServersRootTest, CreateNewComesFirstThenTheStoredConnectionsOnceOnly)
{
    const struct {
        CNames stored;
        CNames shown;
    } cases[] = {
        {{}, {L"<Create new>"}},
        {{L"b", L"A", L"a"}, {L"<Create new>", L"A", L"a", L"b"}},
    };
    for (const auto& each : cases) {
        std::vector<CConnectionRecord> records;
        for (const std::wstring& name : each.stored)
            records.push_back(Connection(name));
        Start(records);
        ASSERT_NE(Root(), nullptr);
        EXPECT_EQ(Root()->GetName(), L"FTP/SFTP Servers");
        EXPECT_EQ(Children(), each.shown);

        // The root is listed once: a refresh adds nothing, whatever it is asked for.
        Root()->RefreshItem();
        Servers().RefreshItems(Root()->GetData(), 1);
        // Lets work that the refresh has queued run first, so that late duplicates would be
        // counted too.
        QCoreApplication::processEvents();
        EXPECT_EQ(Children(), each.shown);
        // Shuts this component down so that the next pass can start a new one on other settings.
        TearDown();
    }
}

TEST_F(CServersRootTest, ANameIsFreeUnlessAnotherConnectionHasExactlyIt)
{
    Start({Connection(L"Site"), Connection(L"Shop")});
    const struct {
        std::wstring oldName, newName;
        // 1 means the name may be used and 0 that it is taken.
        int free;
    } cases[] = {
        {L"Site", L"Site", 1}, // its own name
        {L"Site", L"Shop", 0}, // another's
        {L"Site", L"shop", 1}, // differs in letter case only
        {L"Site", L"Sho", 1},  // a beginning of another's
        {L"", L"Site", 0},     // a new connection
        {L"", L"New", 1},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(Servers().CanRenameRoot(each.oldName, each.newName), each.free)
            << ToQString(each.oldName).toStdString() << " > " << ToQString(each.newName).toStdString();
        // The component must give the same answer as the servers root, as the dialog puts its
        // question to the explorer.
        EXPECT_EQ(m_component->CanRenameRoot(each.oldName, each.newName), each.free);
    }
}

// Goes through the dialog twice, first cancelled and then saved, and compares the tree and the
// settings after each.
TEST_F(CServersRootTest, ANewConnectionIsStoredAndShownOnlyWhenSaved)
{
    Start({Connection(L"Site")});
    CFSManager* servers = Root()->GetFSManager();

    {
        // Must exist before CreateNew is called, because the dialog is shown and closed within
        // that call.
        CDialogDriver cancel([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "FTP/SFTP connection settings");
            QTest::keyClicks(dialog.findChild<QLineEdit*>("label"), "Dropped");
            QTest::mouseClick(FindButton(dialog, "&Cancel"), Qt::LeftButton);
        });
        servers->CreateNew(Root(), 1);
        EXPECT_TRUE(cancel.HasShown());
    }
    EXPECT_EQ(Children(), (CNames{L"<Create new>", L"Site"}));
    // The settings are checked as well as the tree, so a dropped connection cannot linger until
    // the next start.
    EXPECT_EQ(Names(Stored()), CNames{L"Site"});

    {
        CDialogDriver save([](QDialog& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>("label"), "New");
            QTest::keyClicks(dialog.findChild<QLineEdit*>("host"), "127.0.0.1");
            QTest::keyClicks(dialog.findChild<QLineEdit*>("userName"), "me");
            QTest::mouseClick(FindButton(dialog, "&Save"), Qt::LeftButton);
        });
        servers->CreateNew(Root(), 1);
        EXPECT_TRUE(save.HasShown());
    }
    // The new node is added at the end, after Site, while the store below sorts by name and puts
    // New first.
    EXPECT_EQ(Children(), (CNames{L"<Create new>", L"Site", L"New"}));
    const CConfigurations::CEntries stored = Stored();
    EXPECT_EQ(Names(stored), (CNames{L"New", L"Site"}));
    const CConnectionRecord& made = *stored.at(L"New");
    EXPECT_EQ(made.GetProperty(Key::kConnectionName), L"New");
    EXPECT_EQ(made.GetProperty(Key::kHostName), L"127.0.0.1");
    // The port was not typed; it is the dialog's default for FTP.
    EXPECT_EQ(made.GetProperty(Key::kPortNumber), L"21");
    // The node works on the record that the store holds, not on the dialog's, which is gone.
    CFSTreeItem* node = Child(L"New");
    ASSERT_NE(node, nullptr);
    // Compares addresses, not contents: a node with a copy would miss later changes to the stored
    // record.
    EXPECT_EQ(node->GetFSManager()->GetConnection(), Servers().GetConfigurations().FindConfig(L"New"));
}

// Neither node stands for a connection, so both return the same list, which carries the root's
// title but no property entry.
TEST_F(CServersRootTest, TheRootAndCreateNewShareOneEmptyPropertyList)
{
    Start({});
    std::wstring root;
    std::wstring createNew;
    EXPECT_EQ(Root()->GetPropertiesXML(0, root), 1);
    EXPECT_EQ(Child(L"<Create new>")->GetPropertiesXML(0, createNew), 1);
    EXPECT_EQ(root, createNew);
    EXPECT_NE(root.find(L"FTP/SFTP Servers"), std::wstring::npos);
    EXPECT_EQ(root.find(L"<prop "), std::wstring::npos);
}
