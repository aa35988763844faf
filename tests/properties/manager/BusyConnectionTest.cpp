#include "tests/core/questions/DialogDriver.h"
#include "tests/properties/manager/GridRows.h"
#include "tests/remote/connection/ConnectionFixture.h"
#include "tests/support/main/TestFiles.h"

#include "Clients/FolderTree.h"
#include "Components/FTPFS/FTPFS.h"
#include "Components/FTPFS/FTPFSData.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Lib/Strings.h"
#include "SDK/DocumentManager.h"
#include "SDK/Progress.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>

// A permission edit while the connection's worker downloads a file that the server sends slowly: the edit waits for
// the worker without keeping the window from answering, and what it changes is the entry that it was made on.

namespace {

constexpr int kBytesASecond = 50000;
// Long enough for the steps of a test to run while it comes in, short enough to wait for its end.
constexpr int kSlowFileSize = 8 * kBytesASecond;

int DiskMode(const QString& path)
{
    const QFile::Permissions permissions = QFile::permissions(path);
    int mode = 0;
    const std::pair<QFile::Permission, int> bits[] = {
        {QFile::ReadOwner, 400}, {QFile::WriteOwner, 200}, {QFile::ExeOwner, 100},
        {QFile::ReadGroup, 40},  {QFile::WriteGroup, 20},  {QFile::ExeGroup, 10},
        {QFile::ReadOther, 4},   {QFile::WriteOther, 2},   {QFile::ExeOther, 1},
    };
    for (const auto& [bit, weight] : bits)
        if (permissions & bit)
            mode += weight;
    return mode;
}

/// Fails the test when a step of the GUI thread does not come back while the worker is busy. Its timer fires in any
/// event loop, also in one that shuts out input.
class CStuckWatch {
public:
    CStuckWatch()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_inStep && m_clock.hasExpired(5000) && !m_reported) {
                m_reported = true;
                ADD_FAILURE() << "the window waited for the worker with its input shut out";
            }
            if (m_whileInStep && m_inStep)
                std::exchange(m_whileInStep, {})();
        });
        m_timer.start();
    }

    /// Runs the step, and what else must happen while it runs, should it wait.
    void Step(const std::function<void()>& step, std::function<void()> meanwhile = {})
    {
        m_whileInStep = std::move(meanwhile);
        m_inStep = true;
        m_clock.start();
        step();
        m_inStep = false;
        if (m_whileInStep)
            std::exchange(m_whileInStep, {})();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_inStep = false;
    bool m_reported = false;
    std::function<void()> m_whileInStep;
};

/// A listing of the connection's folder, merged as one that the worker brings: the entries named, with the letters that
/// the connection's listing gives.
void MergeListing(CFSTreeItem* root, const std::vector<std::wstring>& names)
{
    CAbstractItems fresh;
    for (const std::wstring& name : names)
        fresh.push_back(new CFTPFSData(CFileData(name, L"/" + name, L"-rw-r--r--", 0, 8, {})));
    for (QB::Explorer::CAbstractData* item : fresh)
        for (QB::Explorer::ITreeItem* child : root->GetChildren())
            if (child->GetName() == item->GetName())
                static_cast<CFTPFSData*>(item)->SetPermissions(
                    static_cast<CFTPFSData*>(static_cast<CFSTreeItem*>(child)->GetData())->GetFileData().permissions);
    root->GetFSManager()->GetFS()->OnItemsRefresh(root->GetData(), fresh, 0);
    for (QB::Explorer::CAbstractData* item : fresh)
        if (!item->GetTreeItem())
            item->Release();
}

void Type(const std::wstring& key, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(Grid().EditorOf(key));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class BusyConnection : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.throttle = kBytesASecond;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }

    void SetUp() override
    {
        CConnectionTest::SetUp();
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        for (const char* name : {"page.html", "other.html"}) {
            ASSERT_TRUE(m_server->Write(name, "<p>x</p>"));
            ASSERT_TRUE(QFile::setPermissions(m_server->DiskPath(name), readable));
        }
        ASSERT_TRUE(m_server->Write("slow.bin", QByteArray(kSlowFileSize, 's')));
        StartComponent(m_server->Record());
        Grid().show();
        ASSERT_TRUE(Expand(ConnectionRoot()));
        ShowEntry(L"page.html");
    }

    void ShowEntry(const std::wstring& name)
    {
        CFSTreeItem* entry = Child(ConnectionRoot(), name);
        ASSERT_NE(entry, nullptr);
        Component().GetFBView()->SelectItem(entry, 0);
        entry->ShowProperties();
        ASSERT_EQ(Shown(L"ftpfile:name"), name);
    }

    /// Starts the slow download and waits until the worker is in it: its bytes come in and the display shows it.
    void StartSlowDownload()
    {
        CFSTreeItem* slow = Child(ConnectionRoot(), L"slow.bin");
        ASSERT_NE(slow, nullptr);
        ConnectionManager()->GetFS()->DownloadTo(slow->GetData(), m_local.path().toStdWString(), 0);
        ASSERT_TRUE(WaitFor([&] { return PartialDownloadSize(m_local.path()) > 0 && HostProgress().IsRunning(); }));
        ASSERT_FALSE(QFileInfo::exists(m_local.filePath("slow.bin")));
    }

    /// The download's bytes so far, under its temporary name until it is whole.
    qint64 LocalSize() const
    {
        return std::max(PartialDownloadSize(m_local.path()), QFileInfo(m_local.filePath("slow.bin")).size());
    }
    bool DownloadDone() const
    {
        return QFileInfo(m_local.filePath("slow.bin")).size() == kSlowFileSize &&
               PartialDownloadSize(m_local.path()) < 0 && !HostProgress().IsRunning();
    }

    CStuckWatch m_watch;
};

} // namespace

TEST_F(BusyConnection, AnEditWaitsForTheTransferWhileTheWindowAnswers)
{
    StartSlowDownload();
    m_watch.Step([] { Type(L"ftpfile:num_code", "600"); });

    // A key press reaches the window while the download goes on, and the edit has not overtaken it.
    QLineEdit probe;
    probe.show();
    QTest::keyClicks(&probe, "typed");
    EXPECT_EQ(probe.text(), "typed");
    const qint64 arrived = LocalSize();
    EXPECT_LT(arrived, kSlowFileSize);
    EXPECT_EQ(DiskMode(m_server->DiskPath("page.html")), 644);

    // The change comes after the download, which it left alone.
    ASSERT_TRUE(WaitFor([&] { return DiskMode(m_server->DiskPath("page.html")) == 600; }));
    EXPECT_TRUE(DownloadDone());
    QFile fetched(m_local.filePath("slow.bin"));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), QByteArray(kSlowFileSize, 's'));
    EXPECT_TRUE(WaitFor([&] { return Shown(L"ftpfile:string_code") == L"-rw-------"; }));
}

// A folder tree asked in the GUI thread while the worker transfers is refused at once with its line, and the transfer
// goes on; once the worker is free, the same request lists the folder.
TEST_F(BusyConnection, AFolderTreeAskedWhileTheWorkerTransfersIsRefusedAtOnceWithItsLine)
{
    StartSlowDownload();
    const std::wstring root = m_server->RemoteRoot();
    COutputPane& pane = CHostApplication::Instance()->MainFrame().OutputPane();
    const size_t linesBefore = pane.Lines().size();
    CFolderTree busyTree;
    ConnectionManager()->GetAbstractFS()->FillFolderTree(root, &busyTree, 0);
    EXPECT_LT(LocalSize(), kSlowFileSize);
    EXPECT_EQ(busyTree.head->nextSibling, busyTree.feet);
    const std::vector<SOutputLine> lines = pane.Lines();
    EXPECT_TRUE(
        std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), [](const SOutputLine& line) {
            return line.level == QB::SDK::LevelError && line.text.find(L"The connection is busy") != std::wstring::npos;
        }));

    ASSERT_TRUE(WaitFor([&] { return DownloadDone(); }));
    CFolderTree tree;
    ConnectionManager()->GetAbstractFS()->FillFolderTree(root, &tree, 0);
    ASSERT_NE(tree.head->nextSibling, tree.feet);
    const CFolderTree::SNode* const listed = tree.feet->previousSibling;
    std::vector<std::wstring> names;
    for (const CFolderTree::SNode* child = listed->firstChild; child; child = child->nextSibling)
        names.push_back(child->data.name);
    EXPECT_NE(std::find(names.begin(), names.end(), L"slow.bin"), names.end());
}

TEST_F(BusyConnection, AnEntryThatAListingTookMeanwhileIsNotWrittenInto)
{
    // The grid's edit, and the same edit handed to the entry's property list.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"grid", [] { Type(L"ftpfile:num_code", "600"); }},
        {"property list", [&] { Child(ConnectionRoot(), L"page.html")->SetProperty(L"Numerical Code", L"600"); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::setPermissions(m_server->DiskPath("page.html"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"page.html", true));
        ShowEntry(L"page.html");
        const std::wstring otherLetters =
            static_cast<CFTPFSData*>(Child(ConnectionRoot(), L"other.html")->GetData())->GetFileData().permissions;
        ASSERT_TRUE(QFile::remove(m_local.filePath("slow.bin")) || !QFile::exists(m_local.filePath("slow.bin")));
        StartSlowDownload();
        // While the edit waits, a listing takes the entry away and the grid comes to show another one.
        m_watch.Step(edit, [&] {
            MergeListing(ConnectionRoot(), {L"other.html", L"slow.bin"});
            ShowEntry(L"other.html");
        });
        ASSERT_EQ(Child(ConnectionRoot(), L"page.html"), nullptr);
        ASSERT_EQ(Shown(L"ftpfile:name"), L"other.html");

        // The change reaches the path that it was asked for, and nothing else.
        ASSERT_TRUE(WaitFor([&] { return DiskMode(m_server->DiskPath("page.html")) == 600; }));
        ASSERT_TRUE(WaitFor([&] { return DownloadDone(); }));
        EXPECT_EQ(DiskMode(m_server->DiskPath("other.html")), 644);
        EXPECT_EQ(Shown(L"ftpfile:name"), L"other.html");
        EXPECT_EQ(Shown(L"ftpfile:string_code"), otherLetters);
        CFSTreeItem* other = Child(ConnectionRoot(), L"other.html");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(static_cast<CFTPFSData*>(other->GetData())->GetFileData().permissions, otherLetters);
    }
}

namespace {

/// A connection whose server takes the connection and never greets, so that the worker's connect holds the client.
class ConnectingConnection : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override { return nullptr; }

    void SetUp() override
    {
        CConnectionTest::SetUp();
        ASSERT_TRUE(m_silent.listen(QHostAddress::LocalHost));
        CConnectionRecord record;
        const std::pair<std::wstring, std::wstring> values[] = {
            {Key::kConnectionName, L"Silent"},
            {Key::kConnectionType, Value::kFtp},
            {Key::kFtpType, Value::kStandard},
            {Key::kHostName, L"127.0.0.1"},
            {Key::kFullHostName, L"127.0.0.1"},
            {Key::kPortNumber, std::to_wstring(m_silent.serverPort())},
            {Key::kUserName, L"user"},
            {Key::kPassword, L"secret"},
            {Key::kRemoteFolder, L""},
            {Key::kLocalFolder, m_local.path().toStdWString()},
            {Key::kTransferType, Value::kBinary},
            {Key::kPassiveMode, Value::kTrue},
        };
        for (const auto& [key, value] : values)
            record.SetProperty(key, value);
        StartComponent(record);
    }

    /// Ends the worker's connect: the server goes away.
    void Silence()
    {
        while (QTcpSocket* socket = m_silent.nextPendingConnection())
            socket->abort();
        m_silent.close();
    }

    QTcpServer m_silent;
    CStuckWatch m_watch;
};

} // namespace

TEST_F(ConnectingConnection, AnOpeningWhileTheWorkerConnectsWaitsForNeitherNorOpensAGoneEntry)
{
    MergeListing(ConnectionRoot(), {L"page.html", L"other.html"});
    CFSTreeItem* page = Child(ConnectionRoot(), L"page.html");
    ASSERT_NE(page, nullptr);
    ConnectionManager()->GetFS()->Connect();
    ASSERT_TRUE(WaitFor([&] { return m_silent.hasPendingConnections(); }));

    // While the opening would wait for the connect, a listing takes the entry away. The server stays silent until the
    // opening has returned, so that one which waited for the connect would wait until the watch has seen it.
    QTimer::singleShot(6000, &m_silent, [this] { Silence(); });
    m_watch.Step([&] { page->Open(); }, [&] { MergeListing(ConnectionRoot(), {L"other.html"}); });
    Silence();
    EXPECT_EQ(Child(ConnectionRoot(), L"page.html"), nullptr);
    // The opening went into the queue, behind the connect; it finds no server and opens nothing.
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot()->GetPendingCount() == 0; }));
    EXPECT_TRUE(HostApplication().GetDocumentManager()->FindDocument(m_local.filePath("page.html").toStdWString()) ==
                nullptr);
}

TEST_F(ConnectingConnection, ADeletionAskedAboutItsConnectionSparesAnEntryThatAListingTookMeanwhile)
{
    MergeListing(ConnectionRoot(), {L"page.html", L"other.html"});
    CAbstractItems chosen{Child(ConnectionRoot(), L"page.html")->GetData(), ConnectionRoot()->GetData()};
    CDialogDriver driver([&](QDialog& dialog) {
        MergeListing(ConnectionRoot(), {L"other.html"});
        QTest::mouseClick(dynamic_cast<QMessageBox&>(dialog).button(QMessageBox::Yes), Qt::LeftButton);
    });
    ConnectionManager()->GetFS()->DeleteItems(chosen);
    ASSERT_TRUE(driver.HasShown());
    EXPECT_EQ(ConnectionRoot(L"Silent"), nullptr);
}
