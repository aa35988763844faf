#include "ViewsFixture.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Commands/ComponentCommands.h"
#include "Explorer/Commands/SortByCmd.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/PVThreadManager.h"
#include "Host/DockManager.h"
#include "Host/Menus.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/Exception.h"
#include "SDK/MainFrame.h"
#include "SDK/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <iterator>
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

TEST_F(CViewsTest, EqualKeysAreDecidedByNameInTheDirectionOfTheOrder)
{
    struct SCase {
        int order;
        const wchar_t* first;
        const wchar_t* second;
    };
    // b.txt and img have the same date, a.TXT and b.txt the same type but for letter case.
    const SCase cases[] = {
        {3, L"b.txt", L"img"}, {7, L"img", L"b.txt"}, {1, L"a.TXT", L"b.txt"}, {5, L"b.txt", L"a.TXT"}};
    ExpandInTree(L"/C/site");
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.order);
        m_component->SetCompareType(test.order);
        ITreeItem* first = Node(std::wstring(L"/C/site/") + test.first);
        ITreeItem* second = Node(std::wstring(L"/C/site/") + test.second);
        EXPECT_LT(m_component->CompareItems(first, second), 0);
        EXPECT_GT(m_component->CompareItems(second, first), 0);
    }
}

TEST_F(CViewsTest, ThePanelsToolbarHoldsItsEntriesInOrderAndTheyAct)
{
    struct SEntry {
        QString caption;
        const wchar_t* image;
        QStringList dropDown;
    };
    const SEntry entries[] = {
        {"Sort By...", L"pathview_04", {"Name", "Type", "Size", "Date"}},
        {"Sort By...(Desc)", L"pathview_06", {"Name Desc", "Type Desc", "Size Desc", "Date Desc"}},
        {"Refresh", L"pathview_03", {}},
        {"Properties", L"pathview_02", {}},
        {"New FTP Connection", L"pathview_05", {}},
        {"Modify FTP Connection", L"pathview_07", {}},
        {"Table View", L"pathview_08", {}},
    };
    auto* docks = dynamic_cast<CDockManager*>(HostMainFrame().GetDockManager());
    ASSERT_NE(docks, nullptr);
    const CDockPanel* panel = nullptr;
    for (const auto& candidate : docks->Panels())
        if (candidate->Dock()->windowTitle() == "Explorer")
            panel = candidate.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->ToolBar(), nullptr);
    const QList<QAction*> actions = panel->ToolBar()->Bar()->actions();
    ASSERT_EQ(actions.size(), static_cast<int>(std::size(entries)));
    for (int index = 0; index < actions.size(); ++index) {
        const SEntry& entry = entries[index];
        SCOPED_TRACE(entry.caption.toStdString());
        EXPECT_EQ(actions[index]->text(), entry.caption);
        ASSERT_FALSE(HostIcon(entry.image).isNull());
        EXPECT_EQ(actions[index]->icon().cacheKey(), HostIcon(entry.image).cacheKey());
        QStringList dropDown;
        if (QMenu* menu = actions[index]->menu())
            for (QAction* item : menu->actions()) {
                dropDown << item->text();
                EXPECT_TRUE(item->icon().isNull());
            }
        EXPECT_EQ(dropDown, entry.dropDown);
    }
    actions[1]->menu()->actions()[2]->trigger();
    EXPECT_EQ(m_component->GetCompareType(), 6);
    actions[6]->trigger();
    EXPECT_TRUE(Holder().IsTableView());
}

TEST_F(CViewsTest, TheHostsMenusGetTheirEntriesAndFtpSftpSelectsTheServers)
{
    QWidget* window = HostMainWindow();
    auto* tools = window->findChild<QMenu*>("ToolsMenu");
    auto* file = window->findChild<QMenu*>("FileMenu");
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(file, nullptr);
    // The main window outlives the components of earlier tests, whose entries stay behind and no longer act.
    auto find = [](QMenu* menu, const QString& text) {
        QList<QAction*> found;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                found << action;
        return found;
    };
    const QList<QAction*> servers = find(tools, "FTP/SFTP");
    ASSERT_FALSE(servers.isEmpty());
    EXPECT_FALSE(find(file, "Internal Path View").isEmpty());

    ExpandInTree(L"/C/site");
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    for (QAction* entry : servers)
        entry->trigger();
    EXPECT_EQ(Tree().GetSelectedItem(), ServersRoot());
    EXPECT_TRUE(Tree().FindRow(ServersRoot())->isExpanded());
}

TEST_F(CViewsTest, ADownloadGoesIntoTheLoadedLocalFolderOrElseToThePath)
{
    // The folder dialog only accepts a folder that exists, so the chosen one is real; the local tree in memory gets
    // entries of the same path for the second round.
    const QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    const std::wstring folder = ToWString(QDir::cleanPath(chosen.path()));
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        dialog->setDirectory(ToQString(folder));
        // The person presses Return, as on the dialog's Choose button.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    answer.start();

    Tree().FindRow(ServersRoot())->setExpanded(true);
    Click(Tree(), Tree().FindRow(ServerChild(L"site")));
    m_component->OnCommand(CmdDownload);
    using SCopy = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ(m_servers->downloadedTo, (SCopy{{L"/site", folder}}));
    EXPECT_TRUE(m_servers->copiedToLocal.empty());

    SMemoryEntry* entry = &m_local->Root();
    for (const QString& part : ToQString(folder).split('/', Qt::SkipEmptyParts))
        entry = &entry->Add(ToWString(part), true);
    Node(L"")->RefreshItem();
    ExpandInTree(folder);
    m_local->listed.clear();
    Click(Tree(), Tree().FindRow(ServerChild(L"site")));
    m_component->OnCommand(CmdDownload);
    EXPECT_EQ(m_servers->copiedToLocal, (SCopy{{L"/site", folder}}));
    EXPECT_EQ(m_servers->downloadedTo.size(), 1u);
    // The folder is listed again, to show what arrived.
    EXPECT_EQ(m_local->listed, std::vector<std::wstring>{folder});
}

TEST_F(CViewsTest, AnUploadSendsTheChosenFileOrFolderIntoTheCurrentFolderAndListsItAgain)
{
    const QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    QFile file(chosen.filePath("page.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = QDir::cleanPath(chosen.path());
    struct SCase {
        unsigned command;
        QString pick;
        QString title;
    };
    const SCase cases[] = {{CmdUploadFile, "page.html", "Files"}, {CmdUploadFolder, QString(), QString()}};

    Tree().FindRow(ServersRoot())->setExpanded(true);
    Tree().FindRow(ServerChild(L"site"))->setExpanded(true);
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.command);
        QStringList titles;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            titles << dialog->windowTitle();
            dialog->setDirectory(folder);
            if (!test.pick.isEmpty())
                dialog->selectFile(test.pick);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        answer.start();
        m_servers->uploaded.clear();
        m_servers->listed.clear();
        Click(Tree(), Tree().FindRow(ServerChild(L"site")));
        m_component->OnCommand(test.command);
        const std::wstring path = ToWString(test.pick.isEmpty() ? folder : folder + "/" + test.pick);
        using SUpload = std::pair<std::wstring, std::vector<std::wstring>>;
        EXPECT_EQ(m_servers->uploaded, std::vector<SUpload>{SUpload(L"/site", {path})});
        EXPECT_EQ(m_servers->listed, std::vector<std::wstring>{L"/site"});
        if (!test.title.isEmpty()) {
            EXPECT_EQ(titles, QStringList{test.title});
        }
    }
}
