/*
 * Takes one page through two runs of the program: the first inside the test process, driven by Qt
 * test events, the second as the built program on a separate X display, driven by xdotool. The FTP
 * server, the local mirror and the settings folder outlive the first run and carry the state into
 * the second. Results are mostly polled for, since transfers finish some time after the key press
 * or click that starts them.
 */
#include "Desktop.h"
#include "JourneyFixture.h"

#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"
#include "tests/support/ftp/FtpServers.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

// A person makes a connection, edits a page on the server, and finds it changed by someone else when the program
// starts next. The server takes anonymous logins: without a keyring, no password would reach the second process.
TEST_F(CJourneyTest, EditARemotePageThenTakeItsNewVersionAfterARestart)
{
    CFtpTestServer server(EFtpServer::Vsftpd, Value::kStandard);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    // Windows line ends and a two-byte UTF-8 letter, so that a change of line ends or encoding on
    // the way through the editor would show in the uploaded bytes.
    const QByteArray page = "<html>\r\n<p>caf\xc3\xa9</p>\r\n";
    ASSERT_TRUE(server.Write("site/index.html", page));
    ASSERT_TRUE(server.Write("site/other.html", "untouched"));
    const QString mirror = m_scratch.filePath("mirror");
    QString localPath;

    RunHost([&] {
        SConnectionForm form;
        form.label = "Shop";
        form.port = server.Port();
        form.user = ToQString(server.User());
        form.remoteFolder = ToQString(server.RemoteRoot());
        form.localFolder = mirror;
        ASSERT_NE(CreateConnection(form), nullptr);

        QTreeWidget* tree = Tree();
        const QStringList file = {"FTP/SFTP Servers", "Shop", "site", "index.html"};
        ASSERT_NE(ExpandTo(tree, file), nullptr);
        DoubleClick(tree, file);
        ASSERT_TRUE(ServeUntil([] { return RemoteDocument("index.html") != nullptr; }));
        CTextDocument* document = RemoteDocument("index.html");
        // Copied out because the second half needs the path after this run of the host is over.
        localPath = document->Path();
        EXPECT_EQ(document->ShownText(), QString::fromUtf8("<html>\n<p>caf\xc3\xa9</p>\n"));

        QPlainTextEdit* editor = document->Editor();
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, "<p>new</p>");
        // Must exist before the shortcut brings up the question. As the newest answerer it also
        // takes precedence over the one in RunHost that fails on any dialog.
        CDialogAnswerer yes([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Upload confirmation");
            ClickButton(dialog, "Yes");
        });
        Shortcut(editor, Qt::Key_S, Qt::ControlModifier);
        // The editor showed plain line feeds, but the upload must have the original \r\n again,
        // with the typed text after the last of them and nothing added at the end.
        const QByteArray edited = page + "<p>new</p>";
        EXPECT_TRUE(ServeUntil([&] { return server.Read("site/index.html") == edited; }))
            << server.Read("site/index.html").toStdString();
        EXPECT_EQ(yes.Seen().join(", "), "Upload confirmation");
        EXPECT_EQ(server.Read("site/other.html"), "untouched");
        Quit();
    });
    // A failed ASSERT inside the lambda returns only from the lambda, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFatalFailure());

    // Someone else changes the page while the program is not running.
    const QByteArray changed = "<html>\r\n<p>changed elsewhere</p>\r\n";
    ASSERT_TRUE(server.Write("site/index.html", changed));

    // The program itself starts again as a new process on the same settings, reopens the page and offers the new
    // version, which the person takes.
    CDesktop desktop(m_scratch.path());
    ASSERT_TRUE(desktop.Start());
    CChild program(CDesktop::ProgramPath(),
                   {"--settings", QString::fromStdWString(CHostApplication::Instance()->GetSettingsFolder())},
                   desktop.Environment());
    ASSERT_TRUE(program->waitForStarted(30000)) << program->errorString().toStdString();
    const QString question = desktop.WaitForWindow("^Download$");
    ASSERT_FALSE(question.isEmpty()) << program->readAllStandardError().toStdString();
    desktop.PressKeys(question, "alt+y");
    // Another process writes this file, so it is read afresh on each try until it holds the new
    // bytes.
    EXPECT_TRUE(ServeUntil([&] {
        QFile local(localPath);
        return local.open(QIODevice::ReadOnly) && local.readAll() == changed;
    })) << "The reopened page was not downloaded again";
    const QString window = desktop.WaitForWindow("^index.html - Quillbrook$");
    ASSERT_FALSE(window.isEmpty()) << "The page was not reopened";
    desktop.PressKeys(window, "ctrl+q");
    ASSERT_TRUE(program->waitForFinished(60000)) << "The program did not quit";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(CDesktop::ErrorsOf(*program).toStdString(), "");
    // The restarted program must not have put its older copy back on the server.
    EXPECT_EQ(server.Read("site/index.html"), changed);
}
