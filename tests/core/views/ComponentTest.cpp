#include "ViewsFixture.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Commands/ComponentCommands.h"
#include "Explorer/Commands/SortByCmd.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/PVThreadManager.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/Exception.h"
#include "SDK/SettingsStore.h"

#include <QTest>

#include <atomic>
#include <thread>

using QB::Explorer::ITreeItem;

TEST_F(CViewsTest, TheStoredSortOrderIsTakenAsItIs)
{
    struct SCase {
        const wchar_t* stored;
        int order;
    };
    const SCase cases[] = {{L"6", 6}, {L"12", 12}, {L"x7", 0}, {L"", 0}};
    QB::SDK::ISettingsStore& store = *HostApplication().GetSettingsStore();
    for (const SCase& test : cases) {
        SCOPED_TRACE(ToQString(test.stored).toStdString());
        store.WriteString(L"PathView", L"SortOrder", test.stored);
        m_component->LoadSettings();
        EXPECT_EQ(m_component->GetCompareType(), test.order);
        int checked = 0;
        for (unsigned id = CmdSortByName; id <= CmdSortByDateDesc; ++id) {
            CSortByCmd entry(m_component, L"entry", id, {});
            CRecordingUI ui;
            entry.OnUpdateCommandUI(&ui);
            checked += ui.checked;
        }
        EXPECT_EQ(checked, test.order < 8 ? 1 : 0);
        m_component->SaveSettings();
        EXPECT_EQ(store.ReadString(L"PathView", L"SortOrder"), std::to_wstring(test.order));
    }
    // Outside the eight orders every pair compares equal.
    ExpandInTree(L"/C/site");
    m_component->SetCompareType(12);
    EXPECT_EQ(m_component->CompareItems(Node(L"/C/site/a.TXT"), Node(L"/C/site/b.txt")), 0);
}

TEST_F(CViewsTest, ItemsAreFoundByPathOnlyWhenLoadedAndSpeltTheSame)
{
    EXPECT_EQ(Node(L"/C/site"), nullptr);
    ExpandInTree(L"/C/site");
    ASSERT_NE(Node(L"/C/site/img"), nullptr);
    EXPECT_EQ(Node(L"/C/site/img/logo.png"), nullptr);
    EXPECT_EQ(Node(L"/C/SITE/img"), nullptr);
    // Without a start the servers root is never searched.
    EXPECT_EQ(Node(L"/site"), nullptr);
    EXPECT_EQ(m_component->GetItemByPath(L"/site", ServersRoot()), ServerChild(L"site"));
}

TEST_F(CViewsTest, TheToolbarsModifyAndViewEntriesFollowTheSelection)
{
    ExpandInTree(L"/C/site");
    Tree().FindRow(ServersRoot())->setExpanded(true);
    CFTPModifyCmd modify(m_component, L"Modify FTP Connection", L"pathview_07");
    auto modifyEnabled = [&] {
        CRecordingUI ui;
        modify.OnUpdateCommandUI(&ui);
        return ui.enabled;
    };
    Click(Tree(), Tree().FindRow(ServerChild(L"site")));
    EXPECT_EQ(modifyEnabled(), 1);
    Click(Tree(), Tree().FindRow(ServerChild(L"<Create new>")));
    EXPECT_EQ(modifyEnabled(), 0);
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    EXPECT_EQ(modifyEnabled(), 0);

    CSetFBViewToTreeCmd view(m_component, L"Table View", L"pathview_08");
    CRecordingUI ui;
    view.OnUpdateCommandUI(&ui);
    EXPECT_EQ(ui.checked, 1);
    view.OnCommand();
    EXPECT_TRUE(Holder().IsTableView());
    EXPECT_EQ(Table().GetShownFolder(), Node(L"/C/site"));
    EXPECT_TRUE(Tree().isHidden());
    view.OnCommand();
    EXPECT_FALSE(Holder().IsTableView());
    EXPECT_EQ(Tree().GetSelectedItem(), Node(L"/C/site"));
}

TEST_F(CViewsTest, AHiddenTableListsNothingUntilItIsShown)
{
    ExpandInTree(L"/C");
    Click(Tree(), RowOf(Tree(), L"/C/site"));
    m_local->listed.clear();
    RowOf(Tree(), L"/C/site")->setExpanded(true);
    // Only the tree's own expansion listed the folder; the hidden table merely took note of it.
    EXPECT_EQ(m_local->listed, std::vector<std::wstring>{L"/C/site"});
    EXPECT_EQ(Table().topLevelItemCount(), 0);
    Holder().SetFBView(true);
    EXPECT_EQ(Table().GetShownFolder(), Node(L"/C/site"));
    EXPECT_EQ(Table().topLevelItemCount(), 6);
    EXPECT_EQ(m_local->listed.size(), 2u);
}

TEST_F(CViewsTest, RemovingTheShownFolderOrAnAncestorShowsTheRoots)
{
    ShowInTable(L"/C/site/img");
    m_local->Root().Find(L"C")->Remove(L"site");
    Node(L"/C")->RefreshItem();
    EXPECT_EQ(Table().GetShownFolder(), nullptr);
    EXPECT_EQ(Texts(Table()), (QStringList{"FTP/SFTP Servers", "Local"}));
    EXPECT_EQ(RowOf(Tree(), L"/C/site"), nullptr);
}

TEST_F(CViewsTest, AFileIsShownInTheTreeOrWithItsFolderInTheTable)
{
    m_component->ShowFileInTree(L"/C/site/img/logo.png", L"");
    ASSERT_NE(Node(L"/C/site/img/logo.png"), nullptr);
    EXPECT_EQ(Tree().GetSelectedItem(), Node(L"/C/site/img/logo.png"));
    m_component->ShowFileInTree(L"/C/site/img/missing.png", L"");
    EXPECT_EQ(Tree().GetSelectedItem(), Node(L"/C/site/img/logo.png"));

    Holder().SetFBView(true);
    m_component->ShowFileInTree(L"/C/site/b.txt", L"");
    EXPECT_EQ(Table().GetShownFolder(), Node(L"/C/site"));
    EXPECT_EQ(Table().GetSelectedItem(), Node(L"/C/site/b.txt"));
}

TEST_F(CViewsTest, ARemoteFileIsFoundBelowItsConnectionsRemoteFolder)
{
    // The connection root shows the remote folder /site, so the link's path is walked from below it.
    m_servers->SetConnectionName(L"site");
    m_component->ShowFileInTree(L"/tmp/index.html", L"site/elsewhere/index.html");
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    m_component->ShowFileInTree(L"/tmp/index.html", L"sit/site/index.html");
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    m_component->ShowFileInTree(L"/tmp/index.html", L"site/site/index.html");
    ITreeItem* selected = Tree().GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetFullPath(), L"/site/index.html");
}

TEST_F(CViewsTest, TheStopSignalReachesEachThreadOnceAndNoneAfterDestroy)
{
    struct CCountingThread final : QB::Explorer::IThreadCtrl {
        int QueryState() override { return 0; }
        void StopThread() override { ++stops; }
        std::atomic<int> stops{0};
    } first, second;
    QB::Explorer::IPVThreadManager& threads = *m_component->GetThreadManager();
    threads.Register(&first);
    threads.Register(&second);
    threads.Register(&first);
    // The host may stop its threads from any thread.
    std::thread([] { HostApplication().sigStopThreads(); }).join();
    EXPECT_EQ(first.stops, 1);
    EXPECT_EQ(second.stops, 1);

    m_component->Destroy();
    EXPECT_EQ(m_component->GetFBView(), nullptr);
    HostApplication().sigStopThreads();
    EXPECT_EQ(first.stops, 1);
}

TEST_F(CViewsTest, TheExplorerIsFoundByItsNameUntilItIsGone)
{
    const sweak_ptr<QB::Explorer::IExplorer> explorer = GetExplorerComponent(&HostApplication());
    EXPECT_EQ(explorer.get(), static_cast<QB::Explorer::IExplorer*>(m_component));
    EXPECT_TRUE(GetExplorerComponent(nullptr).expired());

    m_host.reset();
    m_component = nullptr;
    EXPECT_TRUE(GetExplorerComponent(&HostApplication()).expired());
    // The connection dialog and the property manager meet a missing explorer as this error.
    try {
        explorer.get();
        ADD_FAILURE() << "nothing thrown";
    } catch (const QB::Base::CCriticalError& error) {
        EXPECT_EQ(error.GetMessage(), L"Critical error: Bad sweak pointer");
    }
}

TEST_F(CViewsTest, CopyAndPasteCarryAFolderOnceWithWhatIsInside)
{
    ExpandInTree(L"/C/site/img");
    Click(Tree(), RowOf(Tree(), L"/C/site/img"));
    Click(Tree(), RowOf(Tree(), L"/C/site/img/logo.png"), Qt::ControlModifier);
    m_component->OnCommand(CmdCopy);
    CRecordingUI paste;
    m_component->OnUpdateCommandUI(CmdPaste, &paste);
    EXPECT_EQ(paste.enabled, 1);

    Click(Tree(), RowOf(Tree(), L"/C/site/css"));
    m_component->OnCommand(CmdPaste);
    ASSERT_EQ(m_local->pasted.size(), 1u);
    EXPECT_EQ(m_local->pasted[0].first, L"/C/site/css");
    EXPECT_EQ(m_local->pasted[0].second, std::vector<std::wstring>{L"/C/site/img"});
}
