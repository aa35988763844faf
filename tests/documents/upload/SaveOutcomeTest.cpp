#include "../common/DocumentServers.h"

#include "Components/FTPFS/FTPFS.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Lib/Strings.h"
#include "SDK/StopHold.h"

#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

CHostApplication& Host()
{
    return *CHostApplication::Instance();
}

/// Lines of text of about a hundred bytes each, so many that an upload takes more than a moment.
QByteArray Page(int lines)
{
    QByteArray page;
    for (int line = 0; line < lines; ++line)
        page += QByteArray::number(line).rightJustified(99, '.') + '\n';
    return page;
}

QByteArray ReadLocal(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The error lines of the output pane that name the file.
int ErrorLinesNaming(const QString& path)
{
    int count = 0;
    for (const SOutputLine& line : Host().MainFrame().OutputPane().Lines())
        if (line.level == QB::SDK::LevelError && QString::fromStdWString(line.text).contains(path))
            ++count;
    return count;
}

/// Acts on each modal dialog once, from inside its own event loop, for as long as it lives.
class CEveryDialog {
public:
    explicit CEveryDialog(std::function<void(QDialog&)> action) : m_action(std::move(action))
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            QApplication::setActiveWindow(dialog);
            m_action(*dialog);
        });
        m_poll.start();
    }

private:
    std::function<void(QDialog&)> m_action;
    QTimer m_poll;
    QPointer<QDialog> m_last;
};

/// Takes the connections meant for a server and holds them, unanswered, until Open hands each on to the server, byte
/// for byte both ways, or Refuse drops them. A worker that connects through it holds its client meanwhile. Runs in the
/// GUI thread's event loop.
class CGatedRelay {
public:
    explicit CGatedRelay(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost);
        QObject::connect(&m_listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = m_listener.nextPendingConnection())
                m_held.push_back(client);
            if (m_open)
                Open();
        });
    }

    quint16 Port() const { return m_listener.serverPort(); }
    bool HoldsAConnection() const { return !m_held.empty(); }

    /// Hands on what it holds and what comes later.
    void Open()
    {
        m_open = true;
        for (QTcpSocket* client : std::exchange(m_held, {})) {
            auto* server = new QTcpSocket(client);
            const auto pass = [](QTcpSocket* from, QTcpSocket* to) { to->write(from->readAll()); };
            QObject::connect(client, &QTcpSocket::readyRead, server, [=] { pass(client, server); });
            QObject::connect(server, &QTcpSocket::readyRead, client, [=] { pass(server, client); });
            QObject::connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
            QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            server->connectToHost(QHostAddress::LocalHost, m_serverPort);
            pass(client, server);
        }
    }

    /// Drops what it holds and takes no more: a server that has gone.
    void Refuse()
    {
        for (QTcpSocket* client : std::exchange(m_held, {}))
            client->abort();
        m_listener.close();
    }

private:
    quint16 m_serverPort;
    QTcpServer m_listener;
    std::vector<QTcpSocket*> m_held;
    bool m_open = false;
};

} // namespace

/// What becomes of a save: the server holds exactly the saved bytes at the document's path, or an error line says
/// that it does not.
using CSaveOutcomeTest = CDocumentServerTest;

INSTANTIATE_TEST_SUITE_P(Servers, CSaveOutcomeTest,
                         testing::Values(EDocumentServer::Ftp, EDocumentServer::Ftps, EDocumentServer::Sftp),
                         DocumentServerName);

TEST_P(CSaveOutcomeTest, AStopRightAfterASaveEndsOnlyOnceThePageIsWholeOnTheServer)
{
    ASSERT_TRUE(m_remote->Write("page.txt", Page(40000)));
    StartWithTheConnection();
    SetBoolPreference(Preference::kAutoUpload, true);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);
    const QString local = document->Path();

    TypeAndSave(document, "saved just before the end");
    const QByteArray saved = ReadLocal(local);
    ASSERT_TRUE(saved.endsWith("saved just before the end"));
    // A host that does not ask its stop-hold reasons again stops at once.
    StopComponent();
    EXPECT_EQ(m_remote->Read("page.txt"), saved) << m_remote->Read("page.txt").size() << " of " << saved.size();
    EXPECT_EQ(ErrorLinesNaming(local), 0);
}

TEST_P(CSaveOutcomeTest, QuitWithSaveWaitsForTheUploadAndEndsWithThePageWholeOnTheServer)
{
    ASSERT_TRUE(m_remote->Write("page.txt", Page(40000)));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);
    const QString local = document->Path();
    document->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(document->Editor(), "saved at the quit");

    // "Save" at the host's question, "Yes" at the upload question, and "Wait" when the upload holds the host.
    QStringList seen;
    CEveryDialog answers([&](QDialog& dialog) {
        const auto* box = qobject_cast<QMessageBox*>(&dialog);
        seen << (box ? box->text().section('\n', 0, 0) : dialog.windowTitle());
        if (box && box->objectName() == "StopHoldQuestion")
            QTest::mouseClick(FindButton(dialog, "Wait"), Qt::LeftButton);
        else if (box)
            QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
        else if (dialog.windowTitle() == "Upload confirmation")
            QTest::mouseClick(FindButton(dialog, "Yes"), Qt::LeftButton);
    });
    ASSERT_TRUE(m_components->RequestQuit());
    ASSERT_TRUE(WaitFor([&] { return m_components->IsStopped(); }));
    const QByteArray saved = ReadLocal(local);
    ASSERT_TRUE(saved.endsWith("saved at the quit"));
    EXPECT_EQ(m_remote->Read("page.txt"), saved) << m_remote->Read("page.txt").size() << " of " << saved.size();
    EXPECT_EQ(ErrorLinesNaming(local), 0);
    EXPECT_TRUE(seen.contains("Quillbrook cannot quit yet:")) << seen.join(" | ").toStdString();
}

TEST_P(CSaveOutcomeTest, ARenamedConnectionTakesItsDocumentsAlong)
{
    ASSERT_TRUE(m_remote->Write("www/page.txt", "page\n"));
    StartWithTheConnection();
    SetBoolPreference(Preference::kAutoUpload, true);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"www")));
    CTextDocument* document = OpenRemote(Child(ConnectionRoot(), L"www"), L"page.txt");
    ASSERT_NE(document, nullptr);

    ConnectionRoot()->Rename(L"renamed");
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"renamed") != nullptr; }));
    EXPECT_EQ(QString::fromStdWString(document->GetRemoteLink()).section('/', 0, 0), "renamed");
    TypeAndSave(document, "after the rename");
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("www/page.txt") == "page\nafter the rename"; }))
        << m_remote->Read("www/page.txt").toStdString();
    EXPECT_EQ(ErrorLinesNaming(document->Path()), 0);
}

TEST_P(CSaveOutcomeTest, ASaveThatCannotGoUpSaysSoAndNamesTheFile)
{
    ASSERT_TRUE(m_remote->Write("page.txt", "page\n"));
    StartWithTheConnection();
    SetBoolPreference(Preference::kAutoUpload, true);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);
    const QString local = document->Path();
    const std::wstring link = document->GetRemoteLink();

    struct SCase {
        const char* what;
        std::wstring link;
    };
    const SCase cases[] = {
        {"a connection that is not there", L"gone/page.txt"},
        {"a link without a path", L"nothing"},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        const int before = ErrorLinesNaming(local);
        document->SetRemoteLink(row.link);
        TypeAndSave(document, "x");
        EXPECT_EQ(ErrorLinesNaming(local), before + 1);
    }
    EXPECT_EQ(m_remote->Read("page.txt"), "page\n");

    // The connection is down, and cannot be made again.
    document->SetRemoteLink(link);
    auto* connection = dynamic_cast<CFTPFS*>(ConnectionManager()->GetFS());
    ASSERT_NE(connection, nullptr);
    connection->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !connection->IsConnected(); }));
    ConnectionManager()->GetConnection()->SetProperty(Key::kPortNumber, IntToWString(CFtpTestServer::FreePort()));
    const int before = ErrorLinesNaming(local);
    TypeAndSave(document, "lost");
    EXPECT_EQ(ErrorLinesNaming(local), before + 1);
    EXPECT_EQ(m_remote->Read("page.txt"), "page\n");
}

TEST_P(CSaveOutcomeTest, ASaveWhileTheWorkerHoldsTheClientGoesUpOnceItHasConnected)
{
    ASSERT_TRUE(m_remote->Write("page.txt", "page\n"));
    StartWithTheConnection();
    SetBoolPreference(Preference::kAutoUpload, true);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);
    const QString local = document->Path();
    auto* connection = dynamic_cast<CFTPFS*>(ConnectionManager()->GetFS());
    ASSERT_NE(connection, nullptr);
    const auto uploadHeld = [] { return Host().StopHolds().BlockingReasons().contains("FTP File Upload"); };
    const auto serverPort = static_cast<quint16>(
        QString::fromStdWString(ConnectionManager()->GetConnection()->GetProperty(Key::kPortNumber)).toUInt());
    ASSERT_NE(serverPort, 0);

    // The worker connects again, and its server answers only when the test lets it.
    const auto saveWhileTheWorkerConnects = [&](CGatedRelay& relay, const QString& text) {
        connection->Disconnect();
        ASSERT_TRUE(WaitFor([&] { return !connection->IsConnected(); }));
        ConnectionManager()->GetConnection()->SetProperty(Key::kPortNumber, IntToWString(relay.Port()));
        connection->Connect();
        ASSERT_TRUE(WaitFor([&] { return relay.HoldsAConnection(); }));
        const int before = ErrorLinesNaming(local);
        TypeAndSave(document, text);
        // The save did not give up on a client that was only busy: its upload waits behind the connect.
        EXPECT_EQ(ErrorLinesNaming(local), before);
        EXPECT_TRUE(uploadHeld());
    };

    {
        CGatedRelay relay(serverPort);
        saveWhileTheWorkerConnects(relay, "saved while connecting");
        const QByteArray saved = ReadLocal(local);
        relay.Open();
        ASSERT_TRUE(WaitFor([&] { return !uploadHeld(); }));
        EXPECT_EQ(m_remote->Read("page.txt"), saved);
        EXPECT_EQ(ErrorLinesNaming(local), 0);
    }

    // A connect that then fails ends the upload with the error line, and the server's copy stays as it was.
    const QByteArray onTheServer = m_remote->Read("page.txt");
    CGatedRelay relay(serverPort);
    saveWhileTheWorkerConnects(relay, " lost");
    relay.Refuse();
    ASSERT_TRUE(WaitFor([&] { return !uploadHeld(); }));
    const auto told = [&] {
        for (const SOutputLine& line : Host().MainFrame().OutputPane().Lines())
            if (line.level == QB::SDK::LevelError && QString::fromStdWString(line.text).contains(local) &&
                QString::fromStdWString(line.text).contains("the server's copy is not the saved one"))
                return true;
        return false;
    };
    EXPECT_TRUE(told());
    EXPECT_EQ(m_remote->Read("page.txt"), onTheServer);
}

TEST_P(CSaveOutcomeTest, AnUnsentSaveIsReplacedByTheServersCopyOnlyWhenThePersonSaysSo)
{
    ASSERT_TRUE(m_remote->Write("page.txt", "server\n"));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);
    const QString local = document->Path();
    {
        CDialogDriver no = Answer("No");
        TypeAndSave(document, "mine");
        EXPECT_TRUE(no.HasShown());
    }
    ASSERT_EQ(ReadLocal(local), "server\nmine");

    // Opening the file again asks before the server's copy replaces the edit; "Skip" keeps it, on the disk and in the
    // editor.
    {
        CDialogDriver skip = Answer("&Skip");
        Child(ConnectionRoot(), L"page.txt")->Open();
        ASSERT_TRUE(WaitFor([&] { return skip.HasShown(); }));
    }
    ASSERT_TRUE(WaitFor([&] { return Child(ConnectionRoot(), L"page.txt")->GetPendingCount() == 0; }));
    EXPECT_EQ(ReadLocal(local), "server\nmine");
    EXPECT_EQ(document->ShownText(), "server\nmine");

    // "Overwrite" takes the server's copy.
    {
        CDialogDriver replace = Answer("&Overwrite");
        Child(ConnectionRoot(), L"page.txt")->Open();
        ASSERT_TRUE(WaitFor([&] { return replace.HasShown(); }));
    }
    ASSERT_TRUE(WaitFor([&] { return ReadLocal(local) == "server\n" && document->ShownText() == "server\n"; }))
        << ReadLocal(local).toStdString();

    // Once a save has reached the server, opening fetches without a question.
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, "sent");
    }
    // The upload has ended only once the server has told its size; a change on the server before that would make it
    // fail, rightly.
    ASSERT_TRUE(WaitFor([&] { return !Host().StopHolds().BlockingReasons().contains("FTP File Upload"); }));
    ASSERT_EQ(m_remote->Read("page.txt"), "server\nsent");
    ASSERT_TRUE(m_remote->Write("page.txt", "changed on the server\n"));
    {
        CDialogDriver unasked = Answer("&Skip");
        Child(ConnectionRoot(), L"page.txt")->Open();
        ASSERT_TRUE(WaitFor([&] { return ReadLocal(local) == "changed on the server\n"; }));
        EXPECT_FALSE(unasked.HasShown());
    }
}
