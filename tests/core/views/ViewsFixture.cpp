/*
 * Runs the path view component in a host with a shown window, over two file systems in memory, and
 * gives the tests their means to click, type, drag and read rows. SetUp passes factories to the
 * component, and these fill in the pointers to the file systems when they are called. The helpers
 * turn a path into a node and the node into a row, then send Qt events to the view as a person's
 * hand would. A node can be found only once its parent has been listed, which is why paths are
 * expanded from the root downwards.
 */
#include "ViewsFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/LoadedComponent.h"
#include "Explorer/Model/TreeItem.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/MainFrame.h"
#include "SDK/SettingsStore.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using QB::Explorer::ITreeItem;

CBoxCloser::CBoxCloser()
{
    // A modal box holds up the code that opened it and runs an event loop of its own. That loop
    // still serves this timer, so the box can be closed from here.
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Noted before the click, while the box is still open; the text reads like "Warning: The
        // disk is full".
        m_seen << box->windowTitle() + ": " + box->text();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
    m_poll.start();
}

bool ServeEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before events are served, so one that already holds returns at once.
    // The limit is 3 seconds.
    while (!condition()) {
        if (clock.elapsed() > 3000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QDateTime CViewsTest::Day(int day)
{
    // Day(0) is noon UTC on 1 March 2024 and Day(3) the 4th, so a larger number is a later date.
    // The argument must lie between 0 and 30.
    return QDateTime(QDate(2024, 3, 1 + day), QTime(12, 0), Qt::UTC);
}

void CViewsTest::SetUp()
{
    CPathView::SFileSystems fileSystems;
    fileSystems.servers = [this](CPathView*) {
        m_servers = new CMemoryFS(L"FTP/SFTP Servers");
        // Add returns the new child, so the second Add puts index.html inside "site".
        m_servers->Root().Add(L"site", true).Add(L"index.html", false, 10, Day(1));
        m_servers->Root().Add(L"<Create new>", false);
        return m_servers;
    };
    fileSystems.local = [this](CPathView*) {
        m_local = new CMemoryFS(L"Local");
        SMemoryEntry& drive = m_local->Root().Add(L"C", true, 0, Day(0));
        m_local->Root().Add(L"Documents", true, 0, Day(0)).Add(L"notes.txt", false, 1, Day(0));
        SMemoryEntry& site = drive.Add(L"site", true, 0, Day(0));
        // Folders and files are added in mixed order, so that rows in the right order show that
        // the view has sorted them.
        site.Add(L"b.txt", false, 300, Day(2));
        site.Add(L"img", true, 0, Day(2)).Add(L"logo.png", false, 7, Day(1));
        site.Add(L"a.TXT", false, 100, Day(3));
        // Too large for 32 bits, so a size cut short on its way to the table would show.
        site.Add(L"c.log", false, 5000000000, Day(1));
        site.Add(L"css", true, 0, Day(1));
        return m_local;
    };
    auto component = std::make_shared<CPathView>(fileSystems);
    m_component = component.get();
    m_host = std::make_unique<CComponentHost>(*CHostApplication::Instance());
    m_host->Add(std::make_unique<CLoadedComponent>(component));
    // The sort order that an earlier test left in the settings does not reach this one.
    HostApplication().GetSettingsStore()->WriteString(L"PathView", L"SortOrder", L"");
    m_host->Start();
    // Fatal, because Tree, Table and Holder dereference this view.
    ASSERT_NE(m_component->GetFBView(), nullptr);
    QWidget* window = Holder().window();
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

void CViewsTest::TearDown()
{
    m_host.reset();
    m_component = nullptr;
}

ITreeItem* CViewsTest::Node(const std::wstring& path)
{
    return m_component->GetItemByPath(path, nullptr);
}

ITreeItem* CViewsTest::ServerChild(const std::wstring& name)
{
    for (ITreeItem* child : ServersRoot()->GetChildren())
        if (child->GetName() == name)
            return child;
    return nullptr;
}

ITreeItem* CViewsTest::ServersRoot()
{
    // The servers root comes first, before the local one.
    std::vector<ITreeItem*> roots;
    m_component->GetRootItems(roots);
    return roots.front();
}

QTreeWidgetItem* CViewsTest::RowOf(CExplTreeCtrl& view, const std::wstring& path)
{
    ITreeItem* node = Node(path);
    return node ? view.FindRow(node) : nullptr;
}

QStringList CViewsTest::Texts(QTreeWidget& view, QTreeWidgetItem* parent)
{
    QTreeWidgetItem* root = parent ? parent : view.invisibleRootItem();
    QStringList texts;
    for (int index = 0; index < root->childCount(); ++index)
        texts << root->child(index)->text(0);
    return texts;
}

void CViewsTest::ExpandInTree(const std::wstring& path)
{
    // For "/C/site" the root is expanded first, then "/C", then "/C/site"; each step lists the
    // level in which the next node is looked up.
    std::wstring walked;
    Node(L"")->Expand();
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find(L'/', start + 1);
        walked = path.substr(0, slash);
        ITreeItem* node = Node(walked);
        ASSERT_NE(node, nullptr) << ToQString(walked).toStdString();
        Tree().FindRow(node)->setExpanded(true);
        start = slash == std::wstring::npos ? path.size() : slash;
    }
}

void CViewsTest::ShowInTable(const std::wstring& path)
{
    // The tree loads the nodes first; without that, Node would have nothing to give the table.
    ExpandInTree(path);
    Holder().SetFBView(true);
    Table().ShowFolder(Node(path));
    ASSERT_EQ(Table().GetShownFolder(), Node(path));
}

void CViewsTest::Click(CExplTreeCtrl& view, QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(row, nullptr);
    // Brings the row into the viewport, since a click outside it would miss.
    view.scrollToItem(row);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualItemRect(row).center());
}

void CViewsTest::DoubleClick(CExplTreeCtrl& view, QTreeWidgetItem* row)
{
    ASSERT_NE(row, nullptr);
    view.scrollToItem(row);
    const QPoint point = view.visualItemRect(row).center();
    // A person's double click starts with a single one, which makes the row current.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void CViewsTest::Key(CExplTreeCtrl& view, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
}

void CViewsTest::RightClick(CExplTreeCtrl& view, QTreeWidgetItem* row)
{
    // Without a row the point lies 5 pixels from the lower left corner, which is empty only while
    // the rows do not fill the view.
    const QPoint point = row ? view.visualItemRect(row).center() : QPoint(5, view.viewport()->height() - 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &event);
}

Qt::DropAction CViewsTest::DropSelectionOn(CExplTreeCtrl& view, QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers)
{
    // The view's own model packs the selection, as in a real drag. The events borrow this data, so
    // it has to outlive all three.
    std::unique_ptr<QMimeData> mime(view.model()->mimeData(view.selectionModel()->selectedIndexes()));
    const QPoint point = view.visualItemRect(row).center();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
