/*
 * Runs the explorer component inside a component host and works the local tree as a user would,
 * through right-clicks, context menus, the clipboard and the find window. One host and one
 * component serve the whole suite, while the Documents folder is emptied and made again for each
 * test, so node lookups list Documents afresh before they go down. A test writes its files, finds
 * their nodes, sets up a dialog script with the captions to choose and then sends the context menu
 * event; what the script recorded, the clipboard or the disk is checked afterwards.
 */
#include "tests/local/common/DialogScript.h"
#include "tests/local/tree/TreeFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/LoadedComponent.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/ComponentHost.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "SDK/Application.h"
#include "SDK/MainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTreeWidget>

#include <memory>

namespace {

// The captions in menu order, joined with "|", where "-" stands for a separator line. The whole
// string is compared, so moving an entry or a separator in the menu breaks the test too.
const QString kItemMenu = "Open|-|New Folder|New File|-|Copy|Paste|Delete|Rename|-|Copy file name to clipboard|"
                          "Copy file path to clipboard|Copy file name and path to clipboard|-|"
                          "Show in system explorer|Find in folder";
// The shorter menu, without Open, Copy, Delete and Rename. It is expected both for a click that
// hits no item and for a click on Documents itself.
const QString kBackgroundMenu = "New Folder|New File|-|Paste|-|Copy file name to clipboard|"
                                "Copy file path to clipboard|Copy file name and path to clipboard|-|"
                                "Show in system explorer|Find in folder";

/// The component started in the stand-in host as the program starts it, its menus built by the host's signal.
class LocalMenus : public testing::Test {
protected:
    // Gives each test an empty Documents folder and looks up the "Local" root among the roots of
    // the shared component. The folder must be emptied before the tree is refreshed, or the
    // refresh would list the old entries again.
    void SetUp() override
    {
        m_documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
        QDir(m_documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_documents));
        std::vector<QB::Explorer::ITreeItem*> roots;
        m_component->GetRootItems(roots);
        for (QB::Explorer::ITreeItem* root : roots)
            if (root->GetName() == L"Local")
                m_root = dynamic_cast<CFSTreeItem*>(root);
        ASSERT_TRUE(m_root);
        // What an earlier test of the suite listed is gone from the disk; the tree is told so.
        m_root->RefreshTree();
    }

    // The host starts its components once in its life; so does this suite.
    static void SetUpTestSuite()
    {
        // The local shared pointer ends with this method, so the raw pointer stays usable only
        // while the component held by the host lives.
        auto component = std::make_shared<CPathView>();
        m_component = component.get();
        m_components = new CComponentHost(*CHostApplication::Instance());
        m_components->Add(std::make_unique<CLoadedComponent>(component));
        m_components->Start();
    }

    static void TearDownTestSuite()
    {
        delete m_components;
        m_component = nullptr;
    }

    void TearDown() override { QDir(m_documents).removeRecursively(); }

    // Relies on Documents being the first child of the root; at() throws if the root has no
    // children.
    CFSTreeItem* Documents()
    {
        m_root->Expand();
        return dynamic_cast<CFSTreeItem*>(m_root->GetChildren().at(0));
    }

    // Walks down from Documents one segment at a time, so "m/a.txt" looks for "m" and then for
    // "a.txt" in it. FindChild passes a null folder on, so a missing segment ends in null, and an
    // empty path gives Documents itself.
    CFSTreeItem* Node(const QString& relative)
    {
        CFSTreeItem* node = Documents();
        // An earlier test of the suite may have listed Documents before this one wrote its files.
        node->RefreshItem();
        for (const QString& segment : relative.split('/', Qt::SkipEmptyParts))
            node = FindChild(node, segment.toStdWString());
        return node;
    }

    void Write(const QString& relative, const QByteArray& content)
    {
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(m_documents + "/" + relative).absolutePath());
        QFile file(m_documents + "/" + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    /// Selects the rows of the nodes in the tree and right-clicks the last one, as a person would.
    void RightClick(const std::vector<CFSTreeItem*>& nodes)
    {
        CExplTreeCtrl* tree = m_component->GetFBView()->GetTreeView();
        // The rows are opened before positions are taken, because opening a row moves the rows
        // below it.
        for (CFSTreeItem* node : nodes)
            ExpandRowsAbove(tree, node);
        m_component->GetFBView()->SelectItem(nodes.back(), 0);
        // Selecting the last node goes through the view; the selection is then cleared, so that
        // exactly the given nodes end up selected.
        tree->clearSelection();
        QPoint point;
        for (CFSTreeItem* node : nodes) {
            QTreeWidgetItem* row = tree->FindRow(node);
            ASSERT_TRUE(row);
            row->setSelected(true);
            point = tree->visualItemRect(row).center();
        }
        // The rectangle of a row is in viewport coordinates, so the event goes to the viewport and
        // only its global position is mapped. sendEvent delivers directly and not through the
        // event queue, so callers can check the outcome as soon as this method returns.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, tree->viewport()->mapToGlobal(point));
        QApplication::sendEvent(tree->viewport(), &event);
    }

    /// Opens the rows down to the node, as clicks on their arrows would.
    static void ExpandRowsAbove(CExplTreeCtrl* tree, CFSTreeItem* node)
    {
        std::vector<CFSTreeItem*> above;
        // Each parent is put in front of the ones found before it, so the outermost folder is
        // opened first. For "site/css/a.css" that means "site" comes before "css". A parent
        // without a row is passed over below.
        for (CFSTreeItem* parent = node->GetParentNode(); parent; parent = parent->GetParentNode())
            above.insert(above.begin(), parent);
        for (CFSTreeItem* parent : above)
            if (QTreeWidgetItem* row = tree->FindRow(parent))
                row->setExpanded(true);
    }

    QString m_documents;
    // Owned by the suite and deleted in TearDownTestSuite. The component pointer after it is only
    // borrowed, whereas m_root is looked up anew for each test.
    static inline CComponentHost* m_components = nullptr;
    static inline CPathView* m_component = nullptr;
    CFSTreeItem* m_root = nullptr;
};

// The menu depends on the whole selection: two files of one folder get the item menu, while files
// of different folders and the pseudo root do not.
TEST_F(LocalMenus, TheRightMenuForEachSelection)
{
    Write("m/a.txt", "x");
    Write("m/b.txt", "x");
    Write("n/c.txt", "x");
    struct SCase {
        const char* what;
        std::vector<CFSTreeItem*> nodes;
        QString menu;
    } const cases[] = {
        {"two files of one folder", {Node("m/a.txt"), Node("m/b.txt")}, kItemMenu},
        {"files of two folders", {Node("m/a.txt"), Node("n/c.txt")}, ""},
        {"Documents", {Documents()}, kBackgroundMenu},
        {"the pseudo root", {m_root}, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A script for each case keeps the texts of one menu out of the comparison for the next.
        CDialogScript script;
        RightClick(c.nodes);
        EXPECT_EQ(script.AllTexts().toStdString(), c.menu.toStdString());
    }
    CDialogScript script;
    // With no item under the mouse, the component shows the background menu for the folder itself
    // and returns null.
    EXPECT_EQ(m_component->ProcessNoItemContextMenu(Node("m"), nullptr, QPoint(5, 5)), nullptr);
    EXPECT_EQ(script.AllTexts(), kBackgroundMenu);
}

// For work/a.txt, "file path" means the folder that holds the file, and only "file name and path"
// includes a.txt. The expected paths are canonical, that is, with links resolved.
TEST_F(LocalMenus, TheCopyCommandsPutNamesAndPathsOnTheClipboard)
{
    Write("work/a.txt", "x");
    const std::pair<QString, QString> cases[] = {
        {"Copy file name to clipboard", "a.txt"},
        {"Copy file path to clipboard", QFileInfo(m_documents + "/work").canonicalFilePath()},
        {"Copy file name and path to clipboard", QFileInfo(m_documents + "/work/a.txt").canonicalFilePath()},
    };
    for (const auto& [caption, text] : cases) {
        SCOPED_TRACE(caption.toStdString());
        // Without this, text left by the case before could hide a command that copies nothing.
        QApplication::clipboard()->clear();
        CDialogScript script({caption});
        RightClick({Node("work/a.txt")});
        EXPECT_EQ(script.Remaining(), 0u);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
    }
}

// A file and its folder must lead to the same search folder, site/css.
TEST_F(LocalMenus, FindInFolderSearchesTheFolderOfAFile)
{
    Write("site/css/a.css", "x");
    auto* find = dynamic_cast<CFindInFiles*>(HostApplication().GetFindInFiles());
    ASSERT_TRUE(find);
    for (const QString& path : {QString("site/css/a.css"), QString("site/css")}) {
        SCOPED_TRACE(path.toStdString());
        CDialogScript script({"Find in folder"});
        RightClick({Node(path)});
        EXPECT_EQ(script.Remaining(), 0u);
        QStringList labels;
        // The folder is looked for in the joined text of all labels, so the test does not depend
        // on which label shows it.
        for (const QLabel* label : find->findChildren<QLabel*>())
            labels.append(label->text());
        EXPECT_TRUE(labels.join('\n').contains(m_documents + "/site/css")) << labels.join('\n').toStdString();
        // Hidden again so that the second pass starts without the window of the first.
        find->hide();
    }
}

TEST_F(LocalMenus, ATemplateChosenOnAFileIsMadeBesideIt)
{
    Write("t/page.html", "x");
    Write("t/sub/x", "x");
    // Two answers for each right-click: "New File" in the context menu, then "Style Sheet" in the
    // list of templates. On a file the new one lands in the same folder, on a folder inside it.
    CDialogScript script({"New File", "Style Sheet", "New File", "Style Sheet"});
    RightClick({Node("t/page.html")});
    EXPECT_TRUE(QFileInfo::exists(m_documents + "/t/NewFile.css"));
    RightClick({Node("t/sub")});
    EXPECT_TRUE(QFileInfo::exists(m_documents + "/t/sub/NewFile.css"));
    EXPECT_EQ(script.Remaining(), 0u);
    // Guards the index below. Entry 0 is the first context menu and entry 1 the template list
    // opened from it.
    ASSERT_GE(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].text, "HTML Page|PHP Script|Style Sheet|JavaScript|Text File");
}

TEST_F(LocalMenus, ARenamedFileIsSelectedUnderItsNewName)
{
    Write("r/old.txt", "content");
    CFSTreeItem* file = Node("r/old.txt");
    ExpandRowsAbove(m_component->GetFBView()->GetTreeView(), file);
    // The file is made the current item before the rename, so the view has a selection that must
    // move on to the new name. The result is then asked of the view and not read through the old
    // pointer.
    m_component->GetFBView()->SelectItem(file, 0);
    file->Rename(L"new.txt");
    QB::Explorer::ITreeItem* current = m_component->GetFBView()->GetCurrentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->GetName(), L"new.txt");
    EXPECT_EQ(current->GetFullPath(), (m_documents + "/r/new.txt").toStdWString());
}

} // namespace
