/*
 * Drives the tree and the table with mouse clicks, keys, drops and commands, then compares the
 * rows shown with what the file systems in memory have noted. A test first loads a path with
 * ExpandInTree or ShowInTable and then looks its rows up by path. Rows are looked up again after
 * an action, since a view may have rebuilt them. Rename editors finish from the event loop and
 * have to be waited for, while refusals and errors are provoked through beforeChange.
 */
#include "ViewsFixture.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Commands/FTPCommand.h"
#include "Explorer/Commands/SortByCmd.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/TreeItem.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/ImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <stdexcept>

using QB::Explorer::ITreeItem;

namespace {

// Item views make their editors children of the viewport. An editor that has finished is hidden
// and may still await its deletion, so hidden ones do not count.
QLineEdit* OpenEditor(QTreeWidget& view)
{
    for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>())
        if (!editor->isHidden())
            return editor;
    return nullptr;
}

/// The editor commits its text from the event loop, after the key; it is hidden once the rename has run.
void WaitUntilClosed(QLineEdit* editor)
{
    // The pointer turns null when the editor is deleted, so the condition never touches a dead
    // widget. A timeout is reported, but the test goes on.
    const QPointer<QLineEdit> watched(editor);
    EXPECT_TRUE(ServeEventsUntil([&] { return watched.isNull() || watched->isHidden(); }));
}

} // namespace

// Sends the eight sort commands one after another to the same views and checks after each the
// table, the tree, the check mark of a menu entry, the header's indicator and the icon of the row
// that leads up.
TEST_F(CViewsTest, BothViewsSortInEachOfTheEightOrders)
{
    // The files follow from the fixture: a.TXT, b.txt and c.log have the sizes 100, 300 and
    // 5000000000, and their dates run the other way. Equal types or sizes fall back to the name,
    // and a descending order turns these ties round as well: by type, a.TXT precedes b.txt going
    // up and follows it going down.
    struct SOrder {
        unsigned command;
        QStringList table;
    };
    // Folders come before files in every order; "[..]" sorts by the folder it leads to, here C.
    const SOrder orders[] = {
        {CmdSortByName, {"[..]", "css", "img", "a.TXT", "b.txt", "c.log"}},
        {CmdSortByType, {"[..]", "css", "img", "c.log", "a.TXT", "b.txt"}},
        {CmdSortBySize, {"[..]", "css", "img", "a.TXT", "b.txt", "c.log"}},
        {CmdSortByDate, {"[..]", "css", "img", "c.log", "b.txt", "a.TXT"}},
        {CmdSortByNameDesc, {"img", "css", "[..]", "c.log", "b.txt", "a.TXT"}},
        {CmdSortByTypeDesc, {"img", "css", "[..]", "b.txt", "a.TXT", "c.log"}},
        {CmdSortBySizeDesc, {"img", "css", "[..]", "c.log", "b.txt", "a.TXT"}},
        {CmdSortByDateDesc, {"img", "css", "[..]", "a.TXT", "b.txt", "c.log"}},
    };
    ShowInTable(L"/C/site");
    const QIcon upIcon = HostIcon(L"connectiontype_04");
    // CMemoryFS gives its entries null icons, and null icons share one cache key. Were this icon
    // null too, the comparison below could not tell the rows apart.
    ASSERT_FALSE(upIcon.isNull());
    CSortByCmd sortEntry(m_component, L"Size", CmdSortBySize, {});
    for (const SOrder& order : orders) {
        SCOPED_TRACE(order.command);
        m_component->OnCommand(order.command);
        EXPECT_EQ(Texts(Table()), order.table);
        // The tree has no row that leads up; otherwise both views must agree.
        QStringList tree = order.table;
        tree.removeAll("[..]");
        EXPECT_EQ(Texts(Tree(), RowOf(Tree(), L"/C/site")), tree);
        CRecordingUI ui;
        sortEntry.OnUpdateCommandUI(&ui);
        EXPECT_EQ(ui.checked, order.command == CmdSortBySize ? 1 : 0);
        const int indicator = Table().header()->sortIndicatorSection();
        // Counts on the ids being consecutive, four ascending and then four descending in the same
        // column order. The descending sort by size is number 6, and 6 % 4 gives column 2.
        EXPECT_EQ(indicator, static_cast<int>(order.command - CmdSortByName) % 4);
        // New images reach the row that leads up wherever the sort has put it, and no other row.
        HostApplication().GetImageList()->sigImagesChanged();
        for (int index = 0; index < Table().topLevelItemCount(); ++index) {
            const QTreeWidgetItem* row = Table().topLevelItem(index);
            EXPECT_EQ(row->icon(0).cacheKey() == upIcon.cacheKey(), row->text(0) == "[..]") << index;
        }
    }
}

// The compare type is the column for an ascending order and the column plus 4 for a descending
// one. The view starts by name ascending, so clicks on column 0 give 4 and then 0, while the first
// click on column 2 starts ascending with 2.
TEST_F(CViewsTest, HeaderClicksTurnTheOrderAndTheTableShowsSizesInFull)
{
    ShowInTable(L"/C/site");
    QHeaderView& header = *Table().header();
    auto clickColumn = [&](int column) {
        // The middle of the section keeps the click clear of the edges, where a drag would resize
        // the column.
        const int x = header.sectionViewportPosition(column) + header.sectionSize(column) / 2;
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header.height() / 2));
    };
    // The header lays its sections out when it has been shown.
    QApplication::processEvents();
    clickColumn(0);
    EXPECT_EQ(m_component->GetCompareType(), 4);
    clickColumn(0);
    EXPECT_EQ(m_component->GetCompareType(), 0);
    clickColumn(2);
    EXPECT_EQ(m_component->GetCompareType(), 2);
    EXPECT_EQ(header.sortIndicatorSection(), 2);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);

    // The table shows the whole number of bytes, and leaves the cell of a folder blank although
    // its entry has the size 0.
    EXPECT_EQ(RowOf(Table(), L"/C/site/c.log")->text(2), "5000000000");
    EXPECT_EQ(RowOf(Table(), L"/C/site/c.log")->text(1), "log");
    EXPECT_EQ(RowOf(Table(), L"/C/site/css")->text(2), "");
    EXPECT_EQ(Holder().GetPathLabel()->text(), "  /C/site");
}

// Covers a new name ended with Return, a new name dropped with Escape, and Return on an editor
// left as it opened. Only the first may reach the file system.
TEST_F(CViewsTest, RenameInPlaceRenamesOnlyAChangedName)
{
    struct SCase {
        const char* typed;
        Qt::Key end;
        bool renames;
    };
    const SCase cases[] = {
        {"z.txt", Qt::Key_Return, true}, {"q.txt", Qt::Key_Escape, false}, {"", Qt::Key_Return, false}};
    ExpandInTree(L"/C/site");
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.typed);
        m_local->renamed.clear();
        m_local->opened.clear();
        // The cases share one tree. After the first, b.txt is called z.txt, so the later ones have
        // to start from that name.
        const std::wstring path = Node(L"/C/site/b.txt") ? L"/C/site/b.txt" : L"/C/site/z.txt";
        Click(Tree(), RowOf(Tree(), path));
        Key(Tree(), Qt::Key_F2);
        QLineEdit* editor = OpenEditor(Tree());
        ASSERT_NE(editor, nullptr);
        // With nothing to type, the editor keeps the old name and Return commits it unchanged.
        if (*test.typed) {
            editor->selectAll();
            QTest::keyClicks(editor, test.typed);
        }
        QTest::keyClick(editor, test.end);
        WaitUntilClosed(editor);
        ASSERT_EQ(m_local->renamed.size(), test.renames ? 1u : 0u);
        const std::wstring name = path.substr(path.rfind(L'/') + 1);
        // The name expected in the row after this case: the typed one after a rename, otherwise
        // the one it had.
        const std::wstring now = test.renames ? ToWString(test.typed) : name;
        ASSERT_NE(RowOf(Tree(), L"/C/site/" + now), nullptr);
        EXPECT_EQ(RowOf(Tree(), L"/C/site/" + now)->text(0), ToQString(now));
        // The editing has ended: Return opens the file again.
        Click(Tree(), RowOf(Tree(), L"/C/site/" + now));
        Key(Tree(), Qt::Key_Return);
        EXPECT_EQ(m_local->opened, std::vector<std::wstring>{L"/C/site/" + now});
    }
}

// The hook throws before CMemoryFS notes or renames anything, so the entry is still css and the
// row has to go back to that name, although "styles" was typed and committed.
TEST_F(CViewsTest, ARefusedRenameLeavesTheOldNameInTheRow)
{
    ExpandInTree(L"/C/site");
    m_local->beforeChange = [] { throw CBaseException(L"refused"); };
    // Sent before any row has been clicked, so the command has to cope without a row chosen by the
    // test.
    m_component->OnCommand(CmdRename);
    Click(Tree(), RowOf(Tree(), L"/C/site/css"));
    m_component->OnCommand(CmdRename);
    QLineEdit* editor = OpenEditor(Tree());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "styles");
    QTest::keyClick(editor, Qt::Key_Return);
    WaitUntilClosed(editor);
    EXPECT_EQ(m_local->renamed.size(), 0u);
    EXPECT_EQ(RowOf(Tree(), L"/C/site/css")->text(0), "css");
}

// Takes the "[..]" row through rename, drag, copy and delete. It stands for the parent folder,
// here the drive C, so acting on it would hit far more than the rows in view.
TEST_F(CViewsTest, TheRowThatLeadsUpIsNeverActedOn)
{
    ShowInTable(L"/C/site");
    QTreeWidgetItem* up = Table().topLevelItem(0);
    ASSERT_EQ(up->text(0), "[..]");
    Click(Table(), up);
    Key(Table(), Qt::Key_F2);
    EXPECT_EQ(OpenEditor(Table()), nullptr);
    m_component->OnCommand(CmdRename);
    EXPECT_EQ(OpenEditor(Table()), nullptr);

    // Dragged or copied along with a file, the row leaves the drive it leads to behind.
    auto selectUpAnd = [&](const std::wstring& path) {
        // Looked up by position each time, because the table builds new rows when it shows another
        // folder. The second click holds Ctrl and adds the file to the selection.
        Click(Table(), Table().topLevelItem(0));
        Click(Table(), RowOf(Table(), path), Qt::ControlModifier);
    };
    m_local->pasted.clear();
    selectUpAnd(L"/C/site/c.log");
    DropSelectionOn(Table(), RowOf(Table(), L"/C/site/css"));
    // The drop opened the folder it was made on.
    Table().ShowFolder(Node(L"/C/site"));
    selectUpAnd(L"/C/site/c.log");
    Key(Table(), Qt::Key_C, Qt::ControlModifier);
    // A plain click moves the selection to css, which makes it the target of the paste; the copied
    // file is remembered apart from the selection.
    Click(Table(), RowOf(Table(), L"/C/site/css"));
    Key(Table(), Qt::Key_V, Qt::ControlModifier);
    using SPaste = std::pair<std::wstring, std::vector<std::wstring>>;
    // One entry comes from the drop and one from the keys. Both name only c.log, without "/C".
    EXPECT_EQ(m_local->pasted,
              (std::vector<SPaste>{{L"/C/site/css", {L"/C/site/c.log"}}, {L"/C/site/css", {L"/C/site/c.log"}}}));

    // Selects the row that leads up together with the five entries of the folder.
    Key(Table(), Qt::Key_A, Qt::ControlModifier);
    Key(Table(), Qt::Key_Delete);
    std::vector<std::wstring> deleted = m_local->deleted;
    // Sorted because the order in which the selection is deleted is of no interest here.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::wstring>{L"/C/site/a.TXT", L"/C/site/b.txt", L"/C/site/c.log", L"/C/site/css",
                                                  L"/C/site/img"}));
    // The drive is still there, and so is the way up from the emptied folder.
    ASSERT_NE(Node(L"/C"), nullptr);
    EXPECT_EQ(Table().topLevelItem(0)->text(0), "[..]");
}

// Tries the keys on the drive C first, where nothing may reach the file system, and then on files,
// where the same keys must work. The second half shows that the silence of the first is not just
// keys that go nowhere.
TEST_F(CViewsTest, DeleteCopyAndPasteKeysSpareTheDrivesInBothViews)
{
    ExpandInTree(L"/C/site");
    Click(Tree(), RowOf(Tree(), L"/C"));
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Delete, Qt::NoModifier}, std::pair{Qt::Key_C, Qt::ControlModifier},
          std::pair{Qt::Key_V, Qt::ControlModifier}})
        Key(Tree(), key, modifiers);
    EXPECT_TRUE(m_local->deleted.empty());
    EXPECT_TRUE(m_local->pasted.empty());

    // The empty path is the local root, whose rows in the table are the drive and Documents.
    ShowInTable(L"");
    Holder().SetFBView(true);
    Table().ShowFolder(Node(L""));
    Click(Table(), RowOf(Table(), L"/C"));
    Key(Table(), Qt::Key_Delete);
    EXPECT_TRUE(m_local->deleted.empty());

    Holder().SetFBView(false);
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    Key(Tree(), Qt::Key_C, Qt::ControlModifier);
    Click(Tree(), RowOf(Tree(), L"/C/site/img"));
    Key(Tree(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m_local->pasted.size(), 1u);
    EXPECT_EQ(m_local->pasted[0].first, L"/C/site/img");
    EXPECT_EQ(m_local->pasted[0].second, std::vector<std::wstring>{L"/C/site/b.txt"});
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    Key(Tree(), Qt::Key_Delete);
    EXPECT_EQ(m_local->deleted, std::vector<std::wstring>{L"/C/site/b.txt"});
    // The row has to go along with the entry, without a refresh asked for by the test.
    EXPECT_EQ(RowOf(Tree(), L"/C/site/b.txt"), nullptr);
    Click(Tree(), RowOf(Tree(), L"/C/site/c.log"));
    // The Delete key of the number pad arrives with the keypad modifier, which must not make it a
    // different key.
    Key(Tree(), Qt::Key_Delete, Qt::KeypadModifier);
    EXPECT_EQ(m_local->deleted, (std::vector<std::wstring>{L"/C/site/b.txt", L"/C/site/c.log"}));
}

// A double click on a file opens it in the tree but does nothing in the table, where Return opens
// it. On a folder it expands the row in the tree and shows the folder in the table.
TEST_F(CViewsTest, DoubleClicksOpenFilesInTheTreeAndFoldersInTheTable)
{
    ExpandInTree(L"/C/site");
    DoubleClick(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    EXPECT_EQ(m_local->opened, std::vector<std::wstring>{L"/C/site/b.txt"});
    QTreeWidgetItem* css = RowOf(Tree(), L"/C/site/img");
    DoubleClick(Tree(), css);
    EXPECT_TRUE(RowOf(Tree(), L"/C/site/img")->isExpanded());

    ShowInTable(L"/C/site");
    DoubleClick(Table(), RowOf(Table(), L"/C/site/a.TXT"));
    EXPECT_EQ(Table().GetShownFolder(), Node(L"/C/site"));
    // Still the one entry from the tree: the table has opened nothing.
    EXPECT_EQ(m_local->opened.size(), 1u);
    // Return opens the file that a double click leaves alone.
    Click(Table(), RowOf(Table(), L"/C/site/a.TXT"));
    Key(Table(), Qt::Key_Return);
    EXPECT_EQ(m_local->opened, (std::vector<std::wstring>{L"/C/site/b.txt", L"/C/site/a.TXT"}));
    DoubleClick(Table(), RowOf(Table(), L"/C/site/img"));
    EXPECT_EQ(Table().GetShownFolder(), Node(L"/C/site/img"));
    EXPECT_EQ(Holder().GetPathLabel()->text(), "  /C/site/img");
    EXPECT_EQ(Texts(Table()), (QStringList{"[..]", "logo.png"}));
    // In ascending name order the row that leads up comes first, so it is found at index 0.
    DoubleClick(Table(), Table().topLevelItem(0));
    EXPECT_EQ(Table().GetShownFolder(), Node(L"/C/site"));

    // Up from a root shows the roots, from the keyboard as well.
    Table().ShowFolder(Node(L""));
    Click(Table(), Table().topLevelItem(0));
    // Delete on this row must change nothing, so that the Return after it still leads up.
    Key(Table(), Qt::Key_Delete);
    Key(Table(), Qt::Key_Return);
    // No folder is shown at the top level; the table then lists the two roots, servers first.
    EXPECT_EQ(Table().GetShownFolder(), nullptr);
    EXPECT_EQ(Holder().GetPathLabel()->text(), "   ROOT");
    EXPECT_EQ(Texts(Table()), (QStringList{"FTP/SFTP Servers", "Local"}));
}

// The double click makes the file system create a folder under the servers root, and the view
// opens an editor on the new row at once, so that the person can name the connection.
TEST_F(CViewsTest, DoubleClickOnCreateNewStartsANewConnection)
{
    Tree().FindRow(ServersRoot())->setExpanded(true);
    ITreeItem* createNew = ServerChild(L"<Create new>");
    DoubleClick(Tree(), Tree().FindRow(createNew));
    ASSERT_NE(m_servers->Root().Find(L"New Folder"), nullptr);
    QLineEdit* editor = OpenEditor(Tree());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "New Folder");
}

TEST_F(CViewsTest, ADropPastesTheDraggedRowsIntoAFolderAndKeepsThem)
{
    ExpandInTree(L"/C/site");
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    Click(Tree(), RowOf(Tree(), L"/C/site/a.TXT"), Qt::ControlModifier);
    // A file cannot take a drop, so nothing is pasted.
    DropSelectionOn(Tree(), RowOf(Tree(), L"/C/site/c.log"));
    EXPECT_TRUE(m_local->pasted.empty());
    // Shift asks for a move; the view still reports a copy, so the dragged rows stay.
    EXPECT_EQ(DropSelectionOn(Tree(), RowOf(Tree(), L"/C/site/img"), Qt::ShiftModifier), Qt::CopyAction);
    ASSERT_EQ(m_local->pasted.size(), 1u);
    EXPECT_EQ(m_local->pasted[0].first, L"/C/site/img");
    EXPECT_EQ(m_local->pasted[0].second.size(), 2u);
    EXPECT_NE(RowOf(Tree(), L"/C/site/b.txt"), nullptr);
    // The folder that took the drop is opened, so that the person sees where the files went.
    EXPECT_TRUE(RowOf(Tree(), L"/C/site/img")->isExpanded());

    // A drive cannot be dragged: the count stays at the 1 of the earlier drop.
    Click(Tree(), RowOf(Tree(), L"/C"));
    DropSelectionOn(Tree(), RowOf(Tree(), L"/C/site/img"));
    EXPECT_EQ(m_local->pasted.size(), 1u);
}

// One selected file brings up the menu of its own file system. A selection that spans both file
// systems brings up none, since neither could answer for all of it.
TEST_F(CViewsTest, ContextMenusGoToTheFileSystemOfTheSelection)
{
    ExpandInTree(L"/C/site");
    Tree().FindRow(ServersRoot())->setExpanded(true);
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    RightClick(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    EXPECT_EQ(m_local->menus, (std::vector<std::vector<std::wstring>>{{L"/C/site/b.txt"}}));

    Click(Tree(), Tree().FindRow(ServerChild(L"site")), Qt::ControlModifier);
    RightClick(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    EXPECT_EQ(m_local->menus.size(), 1u);
    EXPECT_TRUE(m_servers->menus.empty());

    ShowInTable(L"/C/site");
    Table().clearSelection();
    // With no row given, the click lands on the empty area below the rows, and the menu is that of
    // the folder shown.
    RightClick(Table(), nullptr);
    EXPECT_EQ(m_local->backgroundMenus, std::vector<std::wstring>{L"/C/site"});
    Click(Table(), Table().topLevelItem(0));
    RightClick(Table(), Table().topLevelItem(0));
    // A right click on the row that leads up also asks for the menu of the folder shown, which
    // makes two; the item menus stay at the one from the tree.
    EXPECT_EQ(m_local->backgroundMenus.size(), 2u);
    EXPECT_EQ(m_local->menus.size(), 1u);
}

// Crosses three ways to reach the file system with three kinds of exception. Each of the nine
// rounds has to end in exactly one box with the right text and leave the view usable.
TEST_F(CViewsTest, AnErrorOfAKeyOrACommandEndsInTheWarningBox)
{
    ExpandInTree(L"/C/site");
    // Has to live through all actions: each box is modal, and an action returns only when its box
    // has been closed.
    CBoxCloser closer;
    CFTPCommand deleteEntry(m_component, L"Delete", CmdDelete, {});
    // The actions look their rows up when they run, not when the list is made.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"key", [&] { Key(Tree(), Qt::Key_Delete); }},
        {"command", [&] { deleteEntry.OnCommand(); }},
        {"drop", [&] { DropSelectionOn(Tree(), RowOf(Tree(), L"/C/site/img")); }},
    };
    // The explorer's own errors, the standard ones and anything else a file system may throw.
    const std::pair<std::function<void()>, QString> errors[] = {
        {[] { throw CBaseException(L"The disk is full"); }, "Warning: The disk is full"},
        {[] { throw std::runtime_error("out of handles"); }, "Warning: out of handles"},
        {[] { throw 42; }, "Warning: Unknown error"},
    };
    for (const auto& [thrower, message] : errors) {
        SCOPED_TRACE(message.toStdString());
        // Delete and paste both call the hook before they change anything, so b.txt survives every
        // round and can be clicked again in the next.
        m_local->beforeChange = thrower;
        for (const auto& [name, action] : actions) {
            SCOPED_TRACE(name);
            Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
            // The closer keeps the messages of all rounds; only those after this count belong to
            // the action.
            const int before = closer.Seen().size();
            action();
            EXPECT_EQ(closer.Seen().mid(before), QStringList{message});
            // An exception on its way out must not leave the tree with its repainting switched
            // off.
            EXPECT_TRUE(Tree().updatesEnabled());
            ASSERT_NE(RowOf(Tree(), L"/C/site/b.txt"), nullptr);
        }
    }
}

// Sends command ids straight to the component, as a menu would. With rows of both file systems
// selected, each file system gets its own items only, the server entry under the path "/site".
TEST_F(CViewsTest, CommandIdsActOnTheSelection)
{
    ExpandInTree(L"/C/site");
    Tree().FindRow(ServersRoot())->setExpanded(true);
    Click(Tree(), RowOf(Tree(), L"/C/site/b.txt"));
    Click(Tree(), Tree().FindRow(ServerChild(L"site")), Qt::ControlModifier);
    m_component->OnCommand(CmdOpen);
    EXPECT_EQ(m_local->opened, std::vector<std::wstring>{L"/C/site/b.txt"});
    EXPECT_EQ(m_servers->opened, std::vector<std::wstring>{L"/site"});
    m_component->OnCommand(CmdDelete);
    EXPECT_EQ(m_local->deleted, std::vector<std::wstring>{L"/C/site/b.txt"});
    EXPECT_EQ(m_servers->deleted, std::vector<std::wstring>{L"/site"});

    Click(Tree(), RowOf(Tree(), L"/C/site/css"));
    m_component->OnCommand(CmdNewFolder);
    ASSERT_NE(Node(L"/C/site/css/New Folder"), nullptr);
    QLineEdit* editor = OpenEditor(Tree());
    ASSERT_NE(editor, nullptr);
    // Typed without selecting the text first. The result is "fonts" alone, so the editor has to
    // open with the proposed name selected.
    QTest::keyClicks(editor, "fonts");
    QTest::keyClick(editor, Qt::Key_Return);
    WaitUntilClosed(editor);
    EXPECT_EQ(m_local->renamed,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"/C/site/css/New Folder", L"fonts"}}));

    CRecordingUI ui;
    m_component->OnUpdateCommandUI(CmdSortByDate, &ui);
    EXPECT_EQ(ui.enabled, 1);
    EXPECT_EQ(ui.checked, 0);
    CRecordingUI modify;
    m_component->OnUpdateCommandUI(CmdModify, &modify);
    // The recorder starts at -1, so this shows that the component left the state of the entry
    // alone.
    EXPECT_EQ(modify.enabled, -1);
    // The ids 0 and one past the last belong to no command; the component must take them without
    // harm.
    m_component->OnCommand(0);
    m_component->OnCommand(kLastCommandId + 1);
}

TEST_F(CViewsTest, TheTablesExpandIndicatorOpensTheFolder)
{
    ShowInTable(L"/C/site");
    QTreeWidgetItem* img = RowOf(Table(), L"/C/site/img");
    const QRect rect = Table().visualItemRect(img);
    // Half an indentation from the left edge lies the arrow of a top-level row, not its text.
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Table().indentation() / 2, rect.center().y()));
    // The folder need not be shown by the time the click returns, hence the wait.
    ASSERT_TRUE(ServeEventsUntil([&] { return Table().GetShownFolder() == Node(L"/C/site/img"); }));
    EXPECT_EQ(Texts(Table()), (QStringList{"[..]", "logo.png"}));
}

// The entries are added behind the view's back, straight to the file system's tree, and appear
// with the refresh. In the collapsed folder they must be sorted in, not appended: "d" goes between
// css and img, and "b0.txt" after "b.txt", because a dot sorts before a zero.
TEST_F(CViewsTest, NewEntriesOfACollapsedFolderTakeTheirSortedPlaces)
{
    ExpandInTree(L"/C/site");
    QTreeWidgetItem* site = RowOf(Tree(), L"/C/site");
    site->setExpanded(false);
    m_local->Entry(L"/C/site")->Add(L"b0.txt", false, 1, Day(1));
    m_local->Entry(L"/C/site")->Add(L"d", true, 0, Day(1));
    Node(L"/C/site")->RefreshItem();
    // A refresh must not open a folder that the person has closed.
    EXPECT_FALSE(RowOf(Tree(), L"/C/site")->isExpanded());
    EXPECT_EQ(Texts(Tree(), RowOf(Tree(), L"/C/site")),
              (QStringList{"css", "d", "img", "a.TXT", "b.txt", "b0.txt", "c.log"}));
}

TEST_F(CViewsTest, EveryWayOfOpeningAFolderInTheTableOpensIt)
{
    // Right, Plus and the arrow expand the row inside the widget's own key and mouse handling; Return and a double
    // click are the view's.
    const std::pair<const char*, std::function<void(QTreeWidgetItem*)>> ways[] = {
        {"Right", [&](QTreeWidgetItem*) { Key(Table(), Qt::Key_Right); }},
        {"Plus", [&](QTreeWidgetItem*) { Key(Table(), Qt::Key_Plus); }},
        {"Return", [&](QTreeWidgetItem*) { Key(Table(), Qt::Key_Return); }},
        {"double click", [&](QTreeWidgetItem* row) { DoubleClick(Table(), row); }},
        {"arrow",
         [&](QTreeWidgetItem* row) {
             QTest::mouseClick(Table().viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(Table().indentation() / 2, Table().visualItemRect(row).center().y()));
         }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        // Each way starts from the same folder, and img is looked up again because the round
        // before has replaced the rows.
        ShowInTable(L"/C/site");
        QTreeWidgetItem* img = RowOf(Table(), L"/C/site/img");
        Click(Table(), img);
        open(img);
        // Waits for every way alike, since some of them may finish only in the event loop.
        ASSERT_TRUE(ServeEventsUntil([&] { return Table().GetShownFolder() == Node(L"/C/site/img"); }));
        EXPECT_EQ(Texts(Table()), (QStringList{"[..]", "logo.png"}));
        // The table answers keys on its new rows.
        Click(Table(), Table().topLevelItem(0));
        // Return on the row that leads up goes back to the folder, which shows that the keyboard
        // works on the rebuilt table.
        Key(Table(), Qt::Key_Return);
        EXPECT_TRUE(ServeEventsUntil([&] { return Table().GetShownFolder() == Node(L"/C/site"); }));
    }
}

TEST_F(CViewsTest, TabRenamesAsReturnDoesAndAnEmptiedNameIsTried)
{
    ShowInTable(L"/C/site");
    std::wstring name = L"b.txt";
    // Renames the entry that "name" stands for at the time of the call, so the caller has to
    // update it after each round. A failed ASSERT in here leaves only the lambda, and the test
    // goes on.
    auto renameInPlace = [&](CExplTreeCtrl& view, const QString& typed, Qt::Key end) {
        m_local->renamed.clear();
        Click(view, RowOf(view, L"/C/site/" + name));
        m_component->OnCommand(CmdRename);
        QLineEdit* editor = OpenEditor(view);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // The editor has to keep this key to itself; it empties the text and must not delete the
        // file.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, end);
        WaitUntilClosed(editor);
        // The editing has ended; no editor stands on another row.
        EXPECT_EQ(OpenEditor(view), nullptr);
        const std::vector<std::pair<std::wstring, std::wstring>> expected{{L"/C/site/" + name, ToWString(typed)}};
        EXPECT_EQ(m_local->renamed, expected);
    };
    for (const bool inTable : {false, true}) {
        Holder().SetFBView(inTable);
        // The cast gives both branches one type, so that the same steps can run on either view.
        CExplTreeCtrl& view = inTable ? static_cast<CExplTreeCtrl&>(Table()) : Tree();
        if (inTable)
            Table().ShowFolder(Node(L"/C/site"));
        for (const Qt::Key end : {Qt::Key_Tab, Qt::Key_Backtab}) {
            // The number of the key makes each name new, so every round is a real change and is
            // noted.
            const QString typed = QString(inTable ? "table-%1.txt" : "tree-%1.txt").arg(end);
            SCOPED_TRACE(typed.toStdString());
            renameInPlace(view, typed, end);
            name = ToWString(typed);
            ASSERT_NE(RowOf(view, L"/C/site/" + name), nullptr);
            EXPECT_EQ(RowOf(view, L"/C/site/" + name)->text(0), typed);
        }
    }
    // An emptied name reaches the file system, whose refusal tells the person.
    SCOPED_TRACE("emptied");
    // Comes last because CMemoryFS itself refuses nothing: it notes the empty name and leaves the
    // entry without one.
    renameInPlace(Table(), QString(), Qt::Key_Return);
}

// A person tries every key of the lists on every row, in both views: neither view crashes, and each still answers a
// click and a key at the end. The table rebuilds its rows when a key opens a folder or goes up, so its rows are found
// afresh before each key.
TEST_F(CViewsTest, EveryNavigationKeyOnEveryRowLeavesBothViewsAnswering)
{
    const int keys[] = {Qt::Key_Up,    Qt::Key_Down,  Qt::Key_Left,      Qt::Key_Right,
                        Qt::Key_Home,  Qt::Key_End,   Qt::Key_PageUp,    Qt::Key_PageDown,
                        Qt::Key_Plus,  Qt::Key_Minus, Qt::Key_Asterisk,  Qt::Key_Return,
                        Qt::Key_Enter, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Escape};
    // Lets work that a key has put off run before rows are looked up again.
    const auto settle = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    // Collects the rows in the order of the tree, leaving out only those hidden themselves. Rows
    // below a collapsed parent are included, and Click brings them into view by scrolling to them.
    const auto rows = [](QTreeWidget& view) {
        std::vector<QTreeWidgetItem*> all;
        for (QTreeWidgetItemIterator it(&view); *it; ++it)
            if (!(*it)->isHidden())
                all.push_back(*it);
        return all;
    };
    for (const bool inTable : {false, true}) {
        CExplTreeCtrl& view = inTable ? static_cast<CExplTreeCtrl&>(Table()) : Tree();
        for (const int key : keys) {
            SCOPED_TRACE(QString("%1, key %2").arg(inTable ? "table" : "tree").arg(key, 0, 16).toStdString());
            if (inTable) {
                ShowInTable(L"/C/site");
            } else {
                Holder().SetFBView(false);
                ExpandInTree(L"/C/site");
            }
            // The rows are counted anew in every pass, because a key may add or remove some; an
            // index kept from an older list could run past the end.
            for (size_t index = 0; index < rows(view).size(); ++index) {
                Click(view, rows(view)[index]);
                Key(view, key);
                settle();
            }
            // Still answering: back to a known place, a click on its first row, and Down moves to the second.
            if (inTable)
                ShowInTable(L"/C/site");
            else
                ExpandInTree(L"/C/site");
            // The list is taken again after the return to the known folder, as the rows from
            // before may be gone.
            QTreeWidgetItem* first = rows(view).front();
            Click(view, first);
            Key(view, Qt::Key_Down);
            settle();
            ASSERT_GE(rows(view).size(), 2u);
            EXPECT_EQ(view.currentItem(), rows(view)[1]);
        }
    }
    // None of these keys may start and commit a rename on its own.
    EXPECT_EQ(m_local->renamed.size(), 0u);
}
