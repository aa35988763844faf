#include "Desktop.h"
#include "JourneyFixture.h"

#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/SettingsStore.h"
#include "Lib/Strings.h"
#include "tests/support/ftp/FtpServers.h"
#include "tests/support/ssh/SshServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTreeWidget>

namespace {

/// Four mebibytes of a page, in lines.
QByteArray BigPage()
{
    QByteArray page;
    const QByteArray line = QByteArray(63, '-') + '\n';
    while (page.size() < (4 << 20))
        page += line;
    return page;
}

} // namespace

/// A person edits a large page of a site, quits with Ctrl+Q and answers "Save" to the program's question, then waits
/// while the upload holds the program. Once the program has ended, the server has the page whole.
class CQuitJourneyTest : public CJourneyTest {
protected:
    void SaveAtTheQuit(const SConnectionForm& form, const std::function<QByteArray()>& onServer)
    {
        const QByteArray page = BigPage();
        // The first run makes the connection and opens the page, as the person did the day before.
        RunHost([&] {
            ASSERT_NE(CreateConnection(form), nullptr);
            const QStringList file = {"FTP/SFTP Servers", form.label, "site", "page.html"};
            ASSERT_NE(ExpandTo(Tree(), file), nullptr);
            DoubleClick(Tree(), file);
            ASSERT_TRUE(ServeUntil([] { return RemoteDocument("page.html") != nullptr; }));
            Quit();
        });
        ASSERT_FALSE(HasFatalFailure());
        CHostApplication& host = *CHostApplication::Instance();
        // The person ticked "Don't show this dialog again" at an upload question long ago, and the start-up check
        // is off, so the program reopens the page itself.
        host.Settings().WriteString(L"Preferences", L"FTPSET:AutoUpload", L"1");
        host.Settings().WriteString(L"Preferences", L"FTPSET:AskForRedownload", L"0");

        CDesktop desktop(m_scratch.path());
        ASSERT_TRUE(desktop.Start());
        CChild program(CDesktop::ProgramPath(), {"--settings", QString::fromStdWString(host.GetSettingsFolder())},
                       desktop.Environment());
        ASSERT_TRUE(program->waitForStarted(30000)) << program->errorString().toStdString();
        const QString window = desktop.WaitForWindow("^page.html - Quillbrook$");
        ASSERT_FALSE(window.isEmpty()) << program->readAllStandardError().toStdString();

        // Into the editor, in the middle of the window, to the end of the page, and a line more.
        desktop.Click(window, 600, 300);
        desktop.PressKeys(window, "ctrl+End");
        desktop.Type(window, "saved at the quit");
        desktop.PressKeys(window, "ctrl+q");
        const QString question = desktop.WaitForWindow("^Quillbrook$");
        ASSERT_FALSE(question.isEmpty());
        // "Save" is the question's default button; it has no mnemonic.
        desktop.PressKeys(question, "Return");

        // The upload holds the program: "Wait", the question's default, is taken, unless the upload was quicker; the
        // question also goes by itself once the upload has ended.
        QElapsedTimer clock;
        clock.start();
        bool waited = false;
        while (program->state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            const QStringList holds = desktop.Windows("^Quillbrook$");
            if (!waited && !holds.isEmpty() && holds.front() != question)
                waited = desktop.PressKeysIfShown(holds.front(), "Return");
            program->waitForFinished(50);
        }
        ASSERT_EQ(program->state(), QProcess::NotRunning) << "The program did not quit";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_EQ(CDesktop::ErrorsOf(*program).toStdString(), "");
        const QByteArray onServerNow = onServer();
        EXPECT_EQ(onServerNow.size(), page.size() + 17);
        EXPECT_TRUE(onServerNow == page + "saved at the quit") << "The server has " << onServerNow.size() << " bytes";
    }
};

TEST_F(CQuitJourneyTest, QuitWithSaveLeavesAFourMebibytePageWholeOnAnFtpServer)
{
    CFtpTestServer server(EFtpServer::Vsftpd, Value::kStandard);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.Write("site/page.html", BigPage()));
    SConnectionForm form;
    form.label = "Shop";
    form.port = server.Port();
    // The server takes anonymous logins: without a keyring, no password would reach the second process.
    form.user = ToQString(server.User());
    form.remoteFolder = ToQString(server.RemoteRoot());
    form.localFolder = m_scratch.filePath("mirror");
    SaveAtTheQuit(form, [&] { return server.Read("site/page.html"); });
}

TEST_F(CQuitJourneyTest, QuitWithSaveLeavesAFourMebibytePageWholeOnAnSftpServer)
{
    CSshServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    server.Write("site/page.html", BigPage());
    server.HandOver("site");
    SConnectionForm form;
    form.sftp = true;
    form.label = "Shop";
    form.port = server.Port();
    form.user = CSshServer::User();
    // A key logs in without the password, which the second process would not have.
    form.privateKey = server.KeyFile(false);
    form.localFolder = m_scratch.filePath("mirror");
    SaveAtTheQuit(form, [&] { return server.Read("site/page.html"); });
}
