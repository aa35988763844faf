/*
 * Right-clicks connections, folders and files in the explorer's tree and table and compares each
 * whole menu, flattened to one string, with an expected one. The fixture puts files on a test
 * server before the component starts, so the first listing already holds them. RightClick selects
 * rows and hands a point to RightClickAt, which sends the event while a CMenuRecorder polls for
 * the popup, notes it and closes it. The recorder must exist before the event is sent, because its
 * entries are read as soon as the event has been handled. The second test also lets the recorder
 * choose an entry and follows a rename into the store.
 */
#include "ConnectionFixture.h"

#include "../../core/questions/DialogDriver.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Store/Configurations.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserTableCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Lib/Strings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Begins with a separator bar because the connect or disconnect entry is put directly in front:
// "Connect:icon" + kRootRest gives "Connect:icon|-|Refresh:icon|...". The comparison is exact, so
// a moved entry or a lost image fails the test as well.
const QString kRootRest = "|-|Refresh:icon|New Folder:icon|New File:icon|-|Upload Folder...|Upload File...|-|Paste|-|"
                          "Delete:icon|Rename|-|Modify...:icon|Properties...:icon";
const QString kConnectedRoot = "Disconnect:icon" + kRootRest;
const QString kDisconnectedRoot = "Connect:icon" + kRootRest;
const QString kFolderMenu = "Refresh:icon|New Folder:icon|New File:icon|-|Upload Folder...|Upload File...|-|"
                            "Download Folder...|-|Copy|Paste|-|Delete:icon|Rename|-|Properties...:icon";
const QString kFileMenu = "Open|-|Download File...|-|Copy|Paste|-|Delete:icon|Rename|-|Properties...:icon";
const QString kBackgroundMenu =
    "Refresh:icon|New Folder:icon|New File:icon|-|Upload Folder...|Upload File...|-|Paste|-|Properties...:icon";

/// Notes the entries of the next context menu that opens, a separator as "-" and an entry with an image marked
/// ":icon", and closes it, having chosen the entry with the caption when one is given.
class CMenuRecorder {
public:
    explicit CMenuRecorder(QString choose = {})
    {
        m_poll.setInterval(2);
        // The timer also fires inside the menu's own event loop, which is what lets the recorder
        // act while the sender of the click is still waiting. The lambda holds this, and the
        // connection ends when m_poll is destroyed with the recorder.
        QObject::connect(&m_poll, &QTimer::timeout, [this, choose = std::move(choose)] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Entries that are already noted stop later ticks, so a second popup cannot overwrite
            // the first one's record.
            if (!menu || !menu->isVisible() || !m_entries.isNull())
                return;
            QStringList entries;
            // Only caption and image are noted. A disabled entry reads the same as an enabled one,
            // so these strings say nothing about whether "Paste" can be used.
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QString("-")
                                                  : action->text() + (action->icon().isNull() ? "" : ":icon"));
            // Stored before anything is triggered, since a chosen entry may open a dialog whose
            // event loop keeps the timer running.
            m_entries = entries.join('|');
            // Compares the bare caption, without the image mark: "Modify..." chooses the entry
            // noted as "Modify...:icon". A caption that matches nothing just closes the menu.
            for (QAction* action : menu->actions())
                if (!choose.isEmpty() && action->text() == choose)
                    action->trigger();
            menu->close();
        });
        m_poll.start();
    }

    /// Null when no menu opened.
    QString Entries() const { return m_entries; }

private:
    QTimer m_poll;
    QString m_entries;
};

bool SameImage(const QIcon& shown, const wchar_t* image)
{
    // Icons have no comparison of their own, so both are drawn at 16 pixels and compared as
    // images. A row without an icon never matches.
    return !shown.isNull() && shown.pixmap(16).toImage() == HostIcon(image).pixmap(16).toImage();
}

} // namespace

class CMenusTest : public CConnectionTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        ASSERT_TRUE(m_server->Write("docs/page.txt", "p"));
        ASSERT_TRUE(m_server->Write("notes.txt", "n"));
        CConnectionRecord record = m_server->Record();
        // As the connection dialog stores it.
        record.SetProperty(Key::kFullHostName, record.GetProperty(Key::kHostName));
        record.SetProperty(Key::kLocalFolder, ToWString(m_local.path()));
        StartComponent(record);
    }

    CExplTreeCtrl* Tree() { return Component().GetFBView()->GetTreeView(); }

    /// Selects the rows of the nodes in the view and right-clicks the last one, as a person does.
    QString RightClick(CExplTreeCtrl* view, const std::vector<CFSTreeItem*>& nodes, const QString& choose = {})
    {
        // Ancestors are opened in the tree even when the click goes to the table, since a row
        // under a closed parent has no place on screen to click.
        for (CFSTreeItem* node : nodes)
            for (CFSTreeItem* parent = node->GetParentNode(); parent; parent = parent->GetParentNode())
                if (QTreeWidgetItem* row = Tree()->FindRow(parent))
                    row->setExpanded(true);
        // A row left selected by an earlier call would join this selection and could decide which
        // menu opens.
        view->clearSelection();
        QPoint point;
        for (CFSTreeItem* node : nodes) {
            QTreeWidgetItem* row = view->FindRow(node);
            // This text equals none of the expected menus, so a missing row shows up in the
            // caller's comparison.
            if (!row)
                return "no row";
            row->setSelected(true);
            // Overwritten for each node, so the click lands on the last: for {notes, docs} it
            // lands on docs while both rows are selected.
            point = view->visualItemRect(row).center();
        }
        return RightClickAt(view, point, choose);
    }

    static QString RightClickAt(CExplTreeCtrl* view, const QPoint& point, const QString& choose = {})
    {
        CMenuRecorder recorder(choose);
        // The point is in viewport coordinates, as visualItemRect gives them, and the event needs
        // the same spot in screen coordinates too.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
        return recorder.Entries();
    }
};

TEST_F(CMenusTest, EachKindOfEntryHasItsMenuAndTheRootShowsItsState)
{
    CFSTreeItem* root = ConnectionRoot();
    ASSERT_NE(root, nullptr);
    // Not connected before anything was asked of the server.
    EXPECT_EQ(RightClick(Tree(), {root}), kDisconnectedRoot);
    EXPECT_TRUE(SameImage(Tree()->FindRow(root)->icon(0), L"connectiontype_02"));

    ASSERT_TRUE(Expand(root));
    root = ConnectionRoot();
    EXPECT_EQ(RightClick(Tree(), {root}), kConnectedRoot);
    // Waits, because the icon may change later than the menu does, and looks the row up anew on
    // each try.
    EXPECT_TRUE(WaitFor([&] { return SameImage(Tree()->FindRow(ConnectionRoot())->icon(0), L"connectiontype_01"); }));

    CFSTreeItem* docs = Child(root, L"docs");
    CFSTreeItem* notes = Child(root, L"notes.txt");
    ASSERT_NE(docs, nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(RightClick(Tree(), {docs}), kFolderMenu);
    // The first of the selection decides.
    EXPECT_EQ(RightClick(Tree(), {notes, docs}), kFileMenu);

    // The table shows the root's entries; a right click there on an entry, and below them all.
    Tree()->clearSelection();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(Tree()->FindRow(root)).center());
    CHostApplication::Instance()->MainFrame().show();
    Component().GetFBView()->SetFBView(true);
    CFileBrowserTableCtrl* table = Component().GetFBView()->GetTableView();
    ASSERT_TRUE(WaitFor([&] { return table->FindRow(notes) != nullptr; }));
    EXPECT_EQ(RightClick(table, {notes}), kFileMenu);
    table->clearSelection();
    // Five pixels above the lower edge: with a viewport 300 high the point is (5, 295), below the
    // rows of the two entries that SetUp made.
    EXPECT_EQ(RightClickAt(table, QPoint(5, table->viewport()->height() - 5)), kBackgroundMenu);
}

TEST_F(CMenusTest, ModifyRenamesTheNodeTheRecordAndTheStoredEntryAlike)
{
    CFSTreeItem* root = ConnectionRoot();
    ASSERT_NE(root, nullptr);
    // A copy, because the old name is still needed for the lookups after the node has been
    // renamed.
    const std::wstring oldName = root->GetName();
    // A click on the row shows its properties, which is what the command modifies.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(Tree()->FindRow(root)).center());

    // Has to stand ready before the right click, since the dialog opens while the chosen entry is
    // being triggered.
    CDialogDriver rename([](QDialog& dialog) {
        auto* label = dialog.findChild<QLineEdit*>("label");
        ASSERT_NE(label, nullptr);
        label->selectAll();
        QTest::keyClicks(label, "renamed site");
        QTest::mouseClick(FindButton(dialog, "&Save"), Qt::LeftButton);
    });
    EXPECT_EQ(RightClick(Tree(), {root}, "Modify..."), kDisconnectedRoot);
    ASSERT_TRUE(rename.HasShown());

    ASSERT_NE(ConnectionRoot(L"renamed site"), nullptr);
    EXPECT_EQ(ConnectionRoot(oldName), nullptr);
    // A second store, loaded afresh, shows what was really saved and not what the running
    // component holds in memory.
    CConfigurations stored(nullptr);
    stored.LoadConfigurations({});
    EXPECT_EQ(stored.FindConfig(oldName), nullptr);
    ASSERT_NE(stored.FindConfig(L"renamed site"), nullptr);
    EXPECT_EQ(stored.FindConfig(L"renamed site")->GetProperty(Key::kConnectionName), L"renamed site");
    // The renamed connection still works.
    ASSERT_TRUE(Expand(ConnectionRoot(L"renamed site")));
    EXPECT_NE(Child(ConnectionRoot(L"renamed site"), L"notes.txt"), nullptr);
}
