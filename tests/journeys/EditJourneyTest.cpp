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

// A person makes a connection, edits a page on the server, and finds it changed by someone else at the next start.
TEST_F(CJourneyTest, EditARemotePageThenTakeItsNewVersionAfterARestart)
{
    CFtpTestServer server(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    const QByteArray page = "<html>\r\n<p>caf\xc3\xa9</p>\r\n";
    ASSERT_TRUE(server.Write("site/index.html", page));
    ASSERT_TRUE(server.Write("site/other.html", "untouched"));
    const QString mirror = m_scratch.filePath("mirror");

    RunHost([&] {
        SConnectionForm form;
        form.label = "Shop";
        form.port = server.Port();
        form.user = ToQString(server.User());
        form.password = ToQString(server.Password());
        form.remoteFolder = ToQString(server.RemoteRoot());
        form.localFolder = mirror;
        ASSERT_NE(CreateConnection(form), nullptr);

        QTreeWidget* tree = Tree();
        const QStringList file = {"FTP/SFTP Servers", "Shop", "site", "index.html"};
        ASSERT_NE(ExpandTo(tree, file), nullptr);
        DoubleClick(tree, file);
        ASSERT_TRUE(ServeUntil([] { return RemoteDocument("index.html") != nullptr; }));
        CTextDocument* document = RemoteDocument("index.html");
        EXPECT_EQ(document->ShownText(), QString::fromUtf8("<html>\n<p>caf\xc3\xa9</p>\n"));

        QPlainTextEdit* editor = document->Editor();
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, "<p>new</p>");
        CDialogAnswerer yes([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Upload confirmation");
            ClickButton(dialog, "Yes");
        });
        Shortcut(editor, Qt::Key_S, Qt::ControlModifier);
        const QByteArray edited = page + "<p>new</p>";
        EXPECT_TRUE(ServeUntil([&] { return server.Read("site/index.html") == edited; }))
            << server.Read("site/index.html").toStdString();
        EXPECT_EQ(yes.Seen().join(", "), "Upload confirmation");
        EXPECT_EQ(server.Read("site/other.html"), "untouched");
        Quit();
    });
    ASSERT_FALSE(HasFatalFailure());

    // Someone else changes the page while the host is not running.
    const QByteArray changed = "<html>\r\n<p>changed elsewhere</p>\r\n";
    ASSERT_TRUE(server.Write("site/index.html", changed));

    RunHost([&] {
        CDialogAnswerer download([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Download") << DialogText(dialog).toStdString();
            EXPECT_TRUE(DialogText(dialog).contains("index.html")) << DialogText(dialog).toStdString();
            ClickButton(dialog, "Yes");
        });
        ASSERT_TRUE(ServeUntil([] {
            CTextDocument* document = RemoteDocument("index.html");
            return document && document->ShownText() == "<html>\n<p>changed elsewhere</p>\n";
        }));
        EXPECT_EQ(download.Seen().join(", "), "Download");
        CTextDocument* document = RemoteDocument("index.html");
        EXPECT_EQ(document->GetRemoteLink().substr(0, 5), L"Shop/");
        QFile local(document->Path());
        ASSERT_TRUE(local.open(QIODevice::ReadOnly));
        EXPECT_EQ(local.readAll(), changed);
        Quit();
    });
}
