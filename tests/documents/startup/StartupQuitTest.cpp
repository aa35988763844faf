/*
 * Seeds the settings with the open files of an earlier run, starts the component on them, and
 * quits while the check of those files is under way. The fixture writes the local copies and their
 * records first, because the start has to find them in place. Dialog drivers are set up before the
 * start, since the question appears while the test waits in its event loop. After the quit, the
 * tests compare the open files in the settings with the records that went in, so a file whose
 * check was cut short is still known, with its link, at the next start.
 */
#include "../../core/questions/DialogDriver.h"
#include "../../remote/connection/ConnectionFixture.h"
#include "tests/support/main/TestFiles.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/SettingsStore.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// Measured from the moment of the quit, not from the start of the host. It is far below the time
// the throttled download would need, so a quit that waited for that download would fail here.
constexpr qint64 kQuitLimitMs = 5000;

// Paths are compared as QFileInfo, so two spellings of one file's path still match. The link has
// to match exactly: a record that kept its path but lost or changed its link does not count.
bool HasLinkedRecord(const std::vector<QB::SDK::OpenFileRecord>& records, const QB::SDK::OpenFileRecord& wanted)
{
    for (const QB::SDK::OpenFileRecord& record : records)
        if (QFileInfo(ToQString(record.localPath)) == QFileInfo(ToQString(wanted.localPath)) &&
            record.link == wanted.link)
            return true;
    return false;
}

} // namespace

/// The host starts again with remote files of the last run in its workspace, and the person quits during the check.
class CStartupQuitTest : public CConnectionTest {
protected:
    /// A local copy of the server's file, as the workspace of the last run names it.
    QB::SDK::OpenFileRecord LastRun(const QString& relative, const QByteArray& localContent)
    {
        const QString local = m_local.filePath("mirror/" + relative);
        EXPECT_TRUE(WriteFile(local, localContent));
        std::wstring link = m_server->RemotePath(relative);
        // The link is the connection's name, one slash and the path, so leading slashes go first:
        // "/dir/a.txt" gives "name/dir/a.txt", not "name//dir/a.txt".
        link.erase(0, link.find_first_not_of(L'/'));
        QB::SDK::OpenFileRecord record;
        record.localPath = ToWString(local);
        record.link = ToWString(m_server->Name()) + L"/" + link;
        return record;
    }

    /// Starts the host as after a run that ended with these files open and the check switched on.
    void Restart(const std::vector<QB::SDK::OpenFileRecord>& lastRun)
    {
        CHostApplication& host = *CHostApplication::Instance();
        host.Settings().WriteString(L"Preferences", Preference::kAskForRedownload, L"1");
        host.Settings().SetOpenFiles(lastRun);
        StartComponent(m_server->Record());
    }

    /// Quits through the main window as the person does, and waits until the host has stopped.
    bool QuitAndWait()
    {
        CHostApplication::Instance()->MainFrame().close();
        // Closing the window only begins the quit, so the stop is awaited in the event loop; false
        // means that it did not come in time.
        return WaitFor([&] { return m_components->IsStopped(); });
    }
};

TEST_F(CStartupQuitTest, AChangedFileIsOfferedAtTheNextStart)
{
    ASSERT_TRUE(m_server->Write("page.txt", "server copy"));
    const QB::SDK::OpenFileRecord record = LastRun("page.txt", "local copy");
    CDialogDriver yes([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&Yes"), Qt::LeftButton); });
    Restart({record});
    CDocumentManager& documents = CHostApplication::Instance()->Documents();
    // The file is not open while its check runs, so the document's appearance shows that the
    // question has been answered.
    ASSERT_TRUE(WaitFor([&] { return documents.FindDocument(record.localPath) != nullptr; }));
    EXPECT_TRUE(yes.HasShown());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), "server copy");
    EXPECT_EQ(documents.FindDocument(record.localPath)->GetRemoteLink(), record.link);
}

TEST_F(CStartupQuitTest, QuitWithTheQuestionOpenEndsAndKeepsTheFilesForTheNextStart)
{
    ASSERT_TRUE(m_server->Write("a.txt", "server a"));
    ASSERT_TRUE(m_server->Write("b.txt", "server b"));
    const std::vector<QB::SDK::OpenFileRecord> lastRun = {LastRun("a.txt", "local a"), LastRun("b.txt", "local b")};
    QElapsedTimer clock;
    // No button is clicked: the window closes from inside the dialog's own event loop, and the
    // quit itself has to end the question.
    CDialogDriver quit([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Download");
        clock.start();
        CHostApplication::Instance()->MainFrame().close();
    });
    Restart(lastRun);
    ASSERT_TRUE(WaitFor([&] { return m_components->IsStopped(); }));
    EXPECT_TRUE(quit.HasShown());
    EXPECT_LT(clock.elapsed(), kQuitLimitMs);

    EXPECT_EQ(ReadFile(ToQString(lastRun[0].localPath)), "local a");
    EXPECT_EQ(ReadFile(ToQString(lastRun[1].localPath)), "local b");
    const std::vector<QB::SDK::OpenFileRecord> nextRun = CHostApplication::Instance()->Settings().GetOpenFiles();
    EXPECT_TRUE(HasLinkedRecord(nextRun, lastRun[0]));
    EXPECT_TRUE(HasLinkedRecord(nextRun, lastRun[1]));
}

/// A server that sends the file one byte a second, so that the check's download does not end by itself.
class CStartupQuitStalledTest : public CStartupQuitTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.throttle = 1;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
};

TEST_F(CStartupQuitStalledTest, QuitWhileTheServerStallsEndsAndKeepsTheFileForTheNextStart)
{
    // At one byte a second, 4096 bytes take about 68 minutes, so the fetch is still running when
    // the quit comes.
    ASSERT_TRUE(m_server->Write("slow.txt", QByteArray(4096, 's')));
    const QB::SDK::OpenFileRecord record = LastRun("slow.txt", "local");
    // No question is expected. Should one appear, the click closes it, and the test fails at
    // HasShown instead of hanging in a modal loop.
    CDialogDriver unasked([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&No"), Qt::LeftButton); });
    Restart({record});
    // The fetch has opened a data connection, which now carries next to nothing.
    ASSERT_TRUE(WaitFor([&] {
        return m_server->ReceivedCommands().join('\n').contains(QRegularExpression("PASV|EPSV"));
    })) << m_server->ServerLog().toStdString();
    EXPECT_EQ(CHostApplication::Instance()->Documents().FindDocument(record.localPath), nullptr);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QuitAndWait());
    EXPECT_LT(clock.elapsed(), kQuitLimitMs);
    EXPECT_FALSE(unasked.HasShown());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), "local");
    EXPECT_TRUE(HasLinkedRecord(CHostApplication::Instance()->Settings().GetOpenFiles(), record));
}

TEST_F(CStartupQuitStalledTest, AConnectionRenamedWhileItsFileIsHeldKeepsTheFileWithTheNewName)
{
    ASSERT_TRUE(m_server->Write("slow.txt", QByteArray(4096, 's')));
    ASSERT_TRUE(m_server->Write("page.txt", "page"));
    // The check stalls on the first connection's file and holds the second's until it comes to it.
    QB::SDK::OpenFileRecord stalled = LastRun("slow.txt", "local");
    // Swaps the connection's name in front of the first slash and keeps the path: "name/slow.txt"
    // becomes "first/slow.txt". Both connections lead to the same server and differ by name.
    stalled.link = L"first" + stalled.link.substr(stalled.link.find(L'/'));
    QB::SDK::OpenFileRecord held = LastRun("page.txt", "local page");
    held.link = L"second" + held.link.substr(held.link.find(L'/'));
    CHostApplication& host = *CHostApplication::Instance();
    host.Settings().WriteString(L"Preferences", Preference::kAskForRedownload, L"1");
    host.Settings().SetOpenFiles({stalled, held});
    CConnectionRecord first = m_server->Record();
    first.SetProperty(Key::kConnectionName, L"first");
    CConnectionRecord second = m_server->Record();
    second.SetProperty(Key::kConnectionName, L"second");
    StartComponent({first, second});
    ASSERT_TRUE(WaitFor([&] {
        return m_server->ReceivedCommands().join('\n').contains(QRegularExpression("PASV|EPSV"));
    })) << m_server->ServerLog().toStdString();

    ConnectionRoot(L"second")->Rename(L"renamed");
    // The quit waits until the tree shows the new name, so that it does not overtake the rename.
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"renamed") != nullptr; }));
    ASSERT_TRUE(QuitAndWait());
    QB::SDK::OpenFileRecord renamed = held;
    renamed.link = L"renamed" + held.link.substr(held.link.find(L'/'));
    const std::vector<QB::SDK::OpenFileRecord> nextRun = host.Settings().GetOpenFiles();
    EXPECT_TRUE(HasLinkedRecord(nextRun, renamed));
    // The other connection's record keeps its link: the rename changes the links of its own
    // connection alone.
    EXPECT_TRUE(HasLinkedRecord(nextRun, stalled));
}
