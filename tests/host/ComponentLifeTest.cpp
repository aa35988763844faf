/*
 * Drives a component host through starting, stopping and the question whether it may quit, always
 * against the one CHostApplication instance. A recording component writes each of its stages to a
 * log vector, and the tests compare that log with the expected order. Modal dialogs keep a test's
 * own call from returning, so polling timers play the person from inside the dialog's event loop.
 * Further tests follow the list of open files from the settings into the editors and back, and
 * load plug-ins from a library path. Since the host outlives a test, the fixture takes its hold
 * out again and the workspace test closes its documents.
 */
#include "Host/ComponentHost.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Host/SettingsStore.h"
#include "tests/host/RecordingComponent.h"

#include "SDK/Application.h"
#include "SDK/DocumentManager.h"
#include "SDK/EmptyCmd.h"
#include "SDK/MainFrame.h"
#include "SDK/Menu.h"
#include "SDK/StopHold.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include <string>
#include <vector>

using namespace QB::SDK;

TEST(ComponentHost, RunsTheStagesOfAComponentInOrderAndFindsItByName)
{
    // The log has to outlive the components: its last entry, "destructor", is written while the
    // component is being destroyed.
    std::vector<std::string> log;
    CHostApplication& host = *CHostApplication::Instance();
    {
        CComponentHost components(host);
        components.Add(std::make_unique<CRecordingLoaded>(log));
        components.Start();
        // GetComponent answers with a weak reference, so a name that nobody has shows as expired,
        // and so does "IRecorder" once Stop has let the component go.
        EXPECT_FALSE(host.GetComponent(L"IRecorder").expired());
        EXPECT_TRUE(host.GetComponent(L"IOther").expired());
        // Code that knows nothing but Qt can reach the host this way: the cast from the
        // application object to IApplication must land on the same host.
        EXPECT_EQ(dynamic_cast<IApplication*>(QCoreApplication::instance()), &host);
        components.Stop();
        EXPECT_TRUE(host.GetComponent(L"IRecorder").expired());
    }
    // The first seven entries are there once Start has returned. The other five come from
    // stopping, which is why the quit tests, having cleared the log after Start, expect exactly
    // those five.
    const std::vector<std::string> expected = {"InitComponent",       "LoadSettings", "MainFrameCreated",
                                               "FillMainMenu",        "FillDSMenu",   "FillMDITabContextMenu",
                                               "CreateContextMenus",  "SaveSettings", "StopThreads",
                                               "StopThreadComponent", "Destroy",      "destructor"};
    EXPECT_EQ(log, expected);
}

namespace {

/// Clicks the button with that text in the next modal dialog, once the dialog is there.
void ClickWhenShown(const QString& buttonText)
{
    // Call this before the dialog opens: it returns at once, and the timer then ticks inside the
    // event loop that the modal dialog runs. A tick without a modal dialog, or without a visible
    // button of that text, does nothing and leaves the search to the next one.
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, buttonText] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            // Qt keeps the mnemonic's ampersand in text(), so a button labelled "&Wait" would not
            // match "Wait" without the removal.
            if (button->text().remove('&') == buttonText && button->isVisible()) {
                // Stop the timer before clicking: the click can open another dialog with its own
                // event loop, and a further tick would click there too. deleteLater is needed
                // because this code runs in the timer's own signal.
                poll->stop();
                poll->deleteLater();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    });
    poll->start(10);
}

// Keeps the host from quitting for as long as CanStop returns 0; the tests let go by setting the
// value to 1.
class CHold final : public IStopHoldReason {
public:
    int CanStop() override { return m_canStop; }
    std::wstring GetReasonText() override { return L"FTP File Upload"; }

    // Atomic because two tests set it from a second thread while the host may be asking through
    // CanStop.
    std::atomic<int> m_canStop{0};
};

// Each test gets a new hold that is in force from the start. The manager is given a pointer to the
// member m_hold, so TearDown has to take it out before the fixture is destroyed.
class ComponentHostQuit : public testing::Test {
protected:
    void SetUp() override
    {
        m_host.MainFrame().show();
        // A failure here ends SetUp before the hold is added, and gtest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host.MainFrame()));
        m_host.GetStopHoldManager()->AddStopHoldReason(&m_hold);
    }
    void TearDown() override { m_host.GetStopHoldManager()->RemoveStopHoldReason(&m_hold); }

    CHostApplication& m_host = *CHostApplication::Instance();
    CHold m_hold;
};

} // namespace

TEST_F(ComponentHostQuit, AHoldThatSaysNoIsShownAndThePersonMayGiveUpQuitting)
{
    CComponentHost components(m_host);
    // No clicker is waiting yet, so MayQuit(false) has to answer from the hold without opening a
    // dialog. With true the question appears, and "Do not quit" turns it into a refusal.
    EXPECT_FALSE(components.MayQuit(false));
    ClickWhenShown("Do not quit");
    EXPECT_FALSE(components.MayQuit(true));
    m_hold.m_canStop = 1;
    EXPECT_TRUE(components.MayQuit(false));
}

TEST_F(ComponentHostQuit, ThePersonMayWaitUntilTheHoldLetsGoAndThenTheComponentsStop)
{
    std::vector<std::string> log;
    CComponentHost components(m_host);
    components.Add(std::make_unique<CRecordingLoaded>(log));
    components.Start();
    // Drops the entries of the start, so the comparison at the end sees what quitting adds and
    // nothing else.
    log.clear();

    // Two pollers run side by side from here on: this one answers the question, the next one acts
    // on the waiting dialog that follows it.
    ClickWhenShown("Wait");
    // The upload ends in its own thread once the person has chosen to wait.
    std::thread upload;
    auto* poll = new QTimer(&m_host);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        // The object name tells the two dialogs apart, because in the first ticks the question can
        // still be the active one.
        if (auto* waiting = QApplication::activeModalWidget(); waiting && waiting->objectName() == "StopHoldWait") {
            poll->stop();
            poll->deleteLater();
            // A second Return, meant for the question's "Wait", gives up nothing.
            QTest::keyClick(waiting, Qt::Key_Return);
            upload = std::thread([&] { m_hold.m_canStop = 1; });
        }
    });
    poll->start(10);
    m_host.MainFrame().close();
    // join() needs a thread that has been started, so this line relies on the waiting dialog
    // having been up before close() returned.
    upload.join();
    // The components may stop after close() has returned, so the test keeps the event loop turning
    // until they have. Comparing the log earlier could find it half filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return components.IsStopped(); }));
    const std::vector<std::string> expected = {"SaveSettings", "StopThreads", "StopThreadComponent", "Destroy",
                                               "destructor"};
    EXPECT_EQ(log, expected);
}

// The upload ends while the person is still reading the question: nothing is left to wait for, so the question goes
// and the quit that was asked for goes on.
TEST_F(ComponentHostQuit, AHoldThatEndsWhileItsQuestionIsShownLetsTheQuitGoOnWithoutAnAnswer)
{
    std::vector<std::string> log;
    CComponentHost components(m_host);
    components.Add(std::make_unique<CRecordingLoaded>(log));
    components.Start();

    std::thread upload;
    auto* poll = new QTimer(&m_host);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        if (auto* question = QApplication::activeModalWidget();
            question && question->objectName() == "StopHoldQuestion") {
            poll->stop();
            poll->deleteLater();
            // No button is pressed in this test. The question has to notice by itself that CanStop
            // now returns 1, and then go away.
            upload = std::thread([&] { m_hold.m_canStop = 1; });
        }
    });
    poll->start(10);
    // A question that outlives its hold by far is refused, which keeps the components running and fails the test.
    QTimer giveUp;
    // Ten seconds is far beyond the 10 ms ticks of the poll. The timer is a local object, so it
    // cannot fire in a later test.
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        QWidget* question = QApplication::activeModalWidget();
        if (!question || question->objectName() != "StopHoldQuestion")
            return;
        for (QAbstractButton* button : question->findChildren<QAbstractButton*>()) {
            if (button->text() == "Do not quit")
                button->click();
        }
    });
    giveUp.start(10000);
    m_host.MainFrame().close();
    // If the question never came up, the thread was never started, and join() on such a thread
    // throws.
    if (upload.joinable())
        upload.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return components.IsStopped(); }));
}

TEST(ComponentHostWorkspace, HeldFilesWaitForTheirReleaseAndComeBackWithTheirLinkOnce)
{
    CHostApplication& host = *CHostApplication::Instance();
    QTemporaryDir folder;
    // Puts a real file on the disk, with its own name as content, and returns the full path for
    // the record.
    const auto make = [&](const QString& name) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        return folder.filePath(name).toStdWString();
    };
    // The last member marks the file that is to be the active one after the restore; linked alone
    // has it set.
    const OpenFileRecord plain{make("plain.txt"), L"", 3, false};
    const OpenFileRecord linked{make("index.html"), L"web/site/index.html", 0, true};
    const OpenFileRecord held{make("held.php"), L"web/site/held.php", 0, false};
    const OpenFileRecord stillHeld{make("still.css"), L"web/site/still.css", 0, false};
    // This path is never written to the folder. The restore must pass over it, and Stop must not
    // write it back to the settings.
    const OpenFileRecord gone{folder.filePath("gone.txt").toStdWString(), L"", 0, false};
    host.Settings().SetOpenFiles({plain, linked, held, stillHeld, gone});

    std::vector<std::string> log;
    CRecordingComponent::SHooks hooks;
    // The holds must be in place before the saved files are opened, hence the hook that runs
    // during Start. Of the five records two are held and one has no file, which leaves the two
    // documents counted below.
    hooks.mainFrameCreated = [&](IMainFrame*) {
        host.GetDocumentManager()->HoldOpenFile(held);
        host.GetDocumentManager()->HoldOpenFile(stillHeld);
    };
    CComponentHost components(host);
    components.Add(std::make_unique<CRecordingLoaded>(log, hooks));
    components.Start();

    CDocumentManager& documents = host.Documents();
    ASSERT_NE(documents.Find(QString::fromStdWString(plain.localPath)), nullptr);
    ASSERT_NE(documents.Find(QString::fromStdWString(linked.localPath)), nullptr);
    EXPECT_EQ(documents.Find(QString::fromStdWString(linked.localPath))->GetRemoteLink(), linked.link);
    EXPECT_EQ(documents.Active(), documents.Find(QString::fromStdWString(linked.localPath)));
    EXPECT_EQ(documents.Find(QString::fromStdWString(held.localPath)), nullptr);
    EXPECT_EQ(documents.Documents().size(), 2u);

    // The release comes from a second thread, and the join makes sure it is complete before the
    // reopening begins.
    std::thread check([&] { host.GetDocumentManager()->ReleaseOpenFile(held, 1); });
    check.join();
    // Asking twice must give one document: the count below goes from 2 to 3, not to 4. The call
    // carries just the path, so the link has to come from the held record.
    host.GetDocumentManager()->ReopenDocument(held.localPath, 0);
    host.GetDocumentManager()->ReopenDocument(held.localPath, 0);
    CTextDocument* reopened = documents.Find(QString::fromStdWString(held.localPath));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetRemoteLink(), held.link);
    EXPECT_EQ(documents.Documents().size(), 3u);

    components.Stop();
    // Path and link are joined with a space, so a file without a link ends in a space, as plain
    // does in the expected list.
    std::vector<std::wstring> next;
    for (const OpenFileRecord& record : host.Settings().GetOpenFiles())
        next.push_back(record.localPath + L" " + record.link);
    // The file that is still held was not opened in this run, yet it stays in the list with its
    // link and so is not lost for the next start.
    const std::vector<std::wstring> expected = {plain.localPath + L" ", linked.localPath + L" " + linked.link,
                                                held.localPath + L" " + held.link,
                                                stillHeld.localPath + L" " + stillHeld.link};
    EXPECT_EQ(next, expected);
    documents.CloseAll(false);
}

TEST(ComponentHostPlugin, APluginWithHiddenSymbolsFindsTheHostAndCatchesWhatItThrows)
{
    CHostApplication& host = *CHostApplication::Instance();
    QString error;
    // A failure gives null and puts the reason into error, which the assertion prints.
    std::unique_ptr<ILoadedComponent> probe = CComponentHost::LoadPlugin(QB_TEST_PLUGIN, error);
    ASSERT_NE(probe, nullptr) << error.toStdString();
    CComponentHost components(host);
    components.Add(std::move(probe));
    // The component can be found by its name as soon as it is added, before Start.
    EXPECT_FALSE(host.GetComponent(L"IProbe").expired());
    components.Start();
    std::vector<std::wstring> lines;
    for (const SOutputLine& line : host.MainFrame().OutputPane().Lines()) {
        // The pane belongs to the host's frame and can hold lines from elsewhere, so a prefix
        // picks out the plug-in's own. rfind with position 0 looks at the very beginning and thus
        // works as a "starts with".
        if (line.text.rfind(L"probe:", 0) == 0)
            lines.push_back(line.text);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"probe: host found");
    // The exception crosses from the host into the plug-in's library, where it can be caught by
    // type only if both sides agree on that type. The text after the path is left open.
    EXPECT_EQ(lines[1].rfind(L"probe: caught Cannot open /nonexistent/probe.txt", 0), 0u) << lines[1];
    components.Stop();
    EXPECT_TRUE(host.GetComponent(L"IProbe").expired());
}

TEST(ComponentHostPlugin, AMissingLibraryOrOneThatIsNoPluginGivesAClearMessage)
{
    // Three ways to fail: no file at all, a library without the entry point, and the running test
    // program, which exists but is not a library to load. Each message must also name the path.
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {QDir::temp().filePath("qb-no-such-plugin.so"), "is not there"},
        {QB_TEST_NOT_PLUGIN, "is no plug-in of this host: it has no entry point QBCreateComponent"},
        {QCoreApplication::applicationFilePath(), "cannot be loaded"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path.toStdString());
        QString error;
        EXPECT_EQ(CComponentHost::LoadPlugin(item.path, error), nullptr);
        EXPECT_TRUE(error.contains(item.path));
        EXPECT_TRUE(error.contains(item.message)) << error.toStdString();
    }
}

namespace {

// Runs a function given by the test. A lambda that captures by reference must not be triggered
// after the test's locals are gone.
class CLambdaCmd final : public CEmptyCmd {
public:
    CLambdaCmd(const std::wstring& caption, std::function<void()> run)
        : CEmptyCmd(caption, L"", 0), m_run(std::move(run))
    {
    }
    void OnCommand() override { m_run(); }

private:
    std::function<void()> m_run;
};

} // namespace

TEST_F(ComponentHostQuit, QuittingWhileAComponentDialogIsOpenWaitsUntilTheDialogHasReturned)
{
    // The hold lets go from the start, so the open dialog is the one thing that can delay the
    // quit.
    m_hold.m_canStop = 1;
    std::vector<std::string> log;
    CRecordingComponent::SHooks hooks;
    hooks.fillMainMenu = [&](IMenu* bar) {
        IMenu* tools = bar->GetSubMenu({L"&Tools"});
        tools->AddCommand(new CLambdaCmd(L"Ask something",
                                         [&] {
                                             QDialog question(&m_host.MainFrame());
                                             log.push_back("dialog open");
                                             question.exec();
                                             log.push_back("dialog returned");
                                         }),
                          -1, 0, 0);
    };
    CComponentHost components(m_host);
    components.Add(std::make_unique<CRecordingLoaded>(log, hooks));
    components.Start();
    log.clear();

    QAction* ask = nullptr;
    // Goes through all entries and keeps the last one with that text; ask stays null if there is
    // none.
    for (QAction* action : m_host.MainFrame().ToolsMenu()->actions())
        ask = action->text() == "Ask something" ? action : ask;
    ASSERT_NE(ask, nullptr);
    // As in the program, the command runs from a main loop, and the person quits while its dialog is open.
    QEventLoop mainLoop;
    // The zero timer fires once mainLoop runs, so the dialog's exec() is nested inside that loop.
    QTimer::singleShot(0, ask, &QAction::trigger);
    auto* poll = new QTimer(&m_host);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        if (!qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            return;
        poll->stop();
        poll->deleteLater();
        // Closes the window while question.exec() is still on the stack. Stopping at once would
        // destroy the component under its own running command, so "dialog returned" has to come
        // before "SaveSettings" in the log.
        m_host.MainFrame().close();
    });
    poll->start(10);
    // Nothing in this test ends the loop, so exec() returns only if the host's quitting reaches
    // it.
    mainLoop.exec();
    const std::vector<std::string> expected = {"dialog open",         "dialog returned", "SaveSettings", "StopThreads",
                                               "StopThreadComponent", "Destroy",         "destructor"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(components.IsStopped());
}
