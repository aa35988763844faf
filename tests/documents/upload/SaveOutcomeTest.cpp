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
