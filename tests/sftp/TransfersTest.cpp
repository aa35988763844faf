#include "tests/sftp/SftpFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>
#include <thread>

#include <sys/resource.h>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
}

/// Runs the work in a thread of its own while the test waits for something to happen.
class CInBackground {
public:
    explicit CInBackground(std::function<int()> work)
        : m_result(std::async(std::launch::async, std::move(work)).share())
    {
    }
    /// Whether the work has ended, so that a test does not wait for what can no longer come.
    bool IsDone() const { return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    int Result() const { return m_result.get(); }

private:
    std::shared_future<int> m_result;
};

/// Limits the size of the files that the process writes, while it lives. Past the limit a write is cut short and then
/// fails, without the signal that would end the process.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_old), 0);
        const rlimit limit = {bytes, m_old.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old = {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

TEST_F(ConnectedSftpTest, FilesOfEverySizeTravelWhole)
{
    for (const int size : {0, 1, 16384, 3 * 16384 + 5, 1 << 20}) {
        SCOPED_TRACE(size);
        const QByteArray data = SomeBytes(size);
        const std::wstring remote = L"/up " + std::to_wstring(size) + L".bin";
        ASSERT_EQ(Upload(WriteLocal("source.bin", data), remote), 1);
        EXPECT_EQ(m_server->Read(QString::fromStdWString(remote.substr(1))), data);
        ASSERT_EQ(Download(LocalPath("back.bin"), remote), 1);
        EXPECT_EQ(ReadLocal("back.bin"), data);
    }
    EXPECT_TRUE(WasLogged(L"Upload successful", 3));
    EXPECT_TRUE(WasLogged(L"Download successful", 3));
    EXPECT_TRUE(WasLogged(L"Starting upload of " + W(LocalPath("source.bin")) + L" to /up 0.bin", 2));
}

TEST_F(ConnectedSftpTest, FoldersTravelWithAllTheyHold)
{
    WriteLocal("site/index.html", "index");
    WriteLocal("site/.htaccess", "deny");
    WriteLocal("site/css/main.css", "css");
    QDir().mkpath(LocalPath("site/empty"));
    ASSERT_EQ(Upload(LocalPath("site"), L"/www", 1), 1);
    EXPECT_EQ(m_server->Read("www/index.html"), "index");
    EXPECT_EQ(m_server->Read("www/.htaccess"), "deny");
    EXPECT_EQ(m_server->Read("www/css/main.css"), "css");
    EXPECT_TRUE(QFileInfo(m_server->PathOf("www/empty")).isDir());
    EXPECT_TRUE(WasLogged(L"Create /www", 3));

    ASSERT_EQ(Download(LocalPath("copy"), L"/www", 1), 1);
    EXPECT_EQ(EntriesOf(LocalPath("copy")), (QStringList{".htaccess", "css", "empty", "index.html"}));
    EXPECT_EQ(ReadLocal("copy/css/main.css"), "css");
}

TEST_F(ConnectedSftpTest, TheBatchAnswerDecidesWithoutAQuestion)
{
    m_server->Write("there.txt", "server");
    const QString local = WriteLocal("there.txt", "local");
    const auto transfer = [&](int download, int batch) {
        return m_client->Transfer(W(local), L"/there.txt", 0, download, 1, 0, &batch, 0);
    };
    // Skip all, for either direction, counts as done.
    EXPECT_EQ(transfer(1, 4), 1);
    EXPECT_EQ(transfer(0, 4), 1);
    EXPECT_EQ(ReadLocal("there.txt"), "local");
    EXPECT_EQ(m_server->Read("there.txt"), "server");
    EXPECT_EQ(transfer(1, 2), 1);
    EXPECT_EQ(ReadLocal("there.txt"), "server");

    const size_t lines = LoggedLines().size();
    EXPECT_EQ(transfer(0, -1), 0);
    EXPECT_EQ(LoggedLines().size(), lines);
}

TEST_F(ConnectedSftpTest, AnUploadFromAMissingFileLeavesTheServersFileAsItWas)
{
    m_server->Write("page.html", "online");
    EXPECT_EQ(Upload(LocalPath("missing.html"), L"/page.html"), 0);
    EXPECT_TRUE(WasLogged(L"Failed open file Path: " + W(LocalPath("missing.html")), 1));
    EXPECT_EQ(m_server->Read("page.html"), "online");
}

TEST_F(ConnectedSftpTest, ADownloadThatTheDiskCannotTakeFailsAndKeepsTheFileItWasToReplace)
{
    // Past the limit write() takes part of a block and then fails with EFBIG, as on a disk that is full. Writes are
    // buffered a block at a time: the first case fails while blocks still come, the second only when the file is
    // closed.
    struct SCase {
        int blocks;
        rlim_t limit;
    };
    for (const SCase& diskCase : {SCase{6, 2 * 16384 + 100}, SCase{2, 16384 + 100}}) {
        SCOPED_TRACE(diskCase.blocks);
        const QString folder = QString("case%1/").arg(diskCase.blocks);
        const QByteArray data = SomeBytes(diskCase.blocks * 16384);
        m_server->Write("big.bin", data);
        WriteLocal(folder + "old.bin", "the old file");
        const size_t linesBefore = LoggedLines().size();
        {
            const CFileSizeLimit limit(diskCase.limit);
            EXPECT_EQ(Download(LocalPath(folder + "old.bin"), L"/big.bin"), 0);
            EXPECT_EQ(Download(LocalPath(folder + "new.bin"), L"/big.bin"), 0);
        }
        EXPECT_EQ(ReadLocal(folder + "old.bin"), "the old file");
        // Where there was no file, none appears; nothing else is left behind.
        EXPECT_EQ(EntriesOf(LocalPath(folder)), QStringList{"old.bin"});
        for (const char* name : {"old.bin", "new.bin"}) {
            const std::wstring local = W(LocalPath(folder + name));
            std::wstring line = L"Can't write file ";
            line.append(local).append(L" Path: ").append(local).append(L" /big.bin");
            EXPECT_TRUE(WasLogged(line, 1)) << DumpLines();
        }
        const std::vector<SLoggedLine> lines = LoggedLines();
        EXPECT_TRUE(std::none_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                                 [](const SLoggedLine& line) { return line.text == L"Download successful"; }));

        // The connection serves on once the disk has room again.
        ASSERT_EQ(Download(LocalPath(folder + "old.bin"), L"/big.bin"), 1) << DumpLines();
        EXPECT_EQ(ReadLocal(folder + "old.bin"), data);
    }
}

TEST_F(ConnectedSftpTest, AServerKilledInMidTransferEndsTheConnection)
{
    const QByteArray big = SomeBytes(64 << 20);
    m_server->Write("big.bin", big);
    WriteLocal("big.bin", "the old copy");
    {
        CInBackground download([&] { return Download(LocalPath("big.bin"), L"/big.bin"); });
        // The new copy grows beside the old one until it is complete.
        const auto partFile = [&] {
            for (const QFileInfo& entry : QDir(LocalPath("")).entryInfoList(QDir::Files | QDir::Hidden)) {
                if (entry.fileName().endsWith(".part") && entry.size() > 0)
                    return true;
            }
            return false;
        };
        while (!partFile() && !download.IsDone())
            std::this_thread::yield();
        m_server->EndSessions();
        EXPECT_EQ(download.Result(), 0);
    }
    EXPECT_EQ(ReadLocal("big.bin"), "the old copy");
    EXPECT_EQ(EntriesOf(LocalPath("")), QStringList{"big.bin"}) << "no partial file is left";
    const std::vector<SLoggedLine> lines = LoggedLines();
    const auto lost = std::find_if(lines.begin(), lines.end(), [](const SLoggedLine& line) {
        return line.text == L"Connection error" && line.level == 1;
    });
    ASSERT_NE(lost, lines.end()) << DumpLines();
    ASSERT_NE(lost + 1, lines.end());
    EXPECT_EQ((lost + 1)->text, L"Disconnected");
    EXPECT_EQ(m_client->IsConnected(1), 0);
    EXPECT_THAT(m_owner.States(), ElementsAre(1, 0));

    Connect();
    const QString source = WriteLocal("source.bin", big);
    {
        CInBackground upload([&] { return Upload(source, L"/fresh.bin"); });
        while (QFileInfo(m_server->PathOf("fresh.bin")).size() == 0 && !upload.IsDone())
            std::this_thread::yield();
        m_server->EndSessions();
        EXPECT_EQ(upload.Result(), 0);
    }
    EXPECT_THAT(m_owner.States(), ElementsAre(1, 0, 1, 0));
}

TEST_F(ConnectedSftpTest, ACancelStopsTheTransferAndTheBatch)
{
    const QByteArray big = SomeBytes(32 << 20);
    m_server->Write("big.bin", big);
    int batch = 0;
    {
        QDir().mkpath(LocalPath("new"));
        CInBackground download(
            [&] { return m_client->Transfer(W(LocalPath("new/new.bin")), L"/big.bin", 0, 1, 0, 1, &batch, 0); });
        while (EntriesOf(LocalPath("new")).isEmpty() && !download.IsDone())
            std::this_thread::yield();
        SetStopRequested(true);
        EXPECT_EQ(download.Result(), 0);
    }
    SetStopRequested(false);
    EXPECT_EQ(batch, -1);
    EXPECT_TRUE(WasLogged(L"Download file was canceled by user", -1));
    // Where there was no file, none appears, and the part that came goes.
    EXPECT_EQ(EntriesOf(LocalPath("new")), QStringList{});

    // A file that was there stays as it was, and the part that came goes.
    batch = 0;
    const QString old = WriteLocal("old/old.bin", "the old file");
    {
        CInBackground download([&] { return m_client->Transfer(W(old), L"/big.bin", 0, 1, 0, 1, &batch, 0); });
        while (EntriesOf(LocalPath("old")).size() < 2 && !download.IsDone())
            std::this_thread::yield();
        SetStopRequested(true);
        EXPECT_EQ(download.Result(), 0);
    }
    SetStopRequested(false);
    EXPECT_EQ(batch, -1);
    EXPECT_EQ(ReadLocal("old/old.bin"), "the old file");
    EXPECT_EQ(EntriesOf(LocalPath("old")), QStringList{"old.bin"});

    // And the other way, where what has arrived stays on the server.
    batch = 0;
    const QString source = WriteLocal("source.bin", big);
    {
        CInBackground upload([&] { return m_client->Transfer(W(source), L"/up.bin", 0, 0, 0, 1, &batch, 0); });
        while (QFileInfo(m_server->PathOf("up.bin")).size() == 0 && !upload.IsDone())
            std::this_thread::yield();
        SetStopRequested(true);
        EXPECT_EQ(upload.Result(), 0);
    }
    SetStopRequested(false);
    EXPECT_EQ(batch, -1);
    EXPECT_TRUE(WasLogged(L"Upload file was canceled by user", -1));
    EXPECT_LT(QFileInfo(m_server->PathOf("up.bin")).size(), big.size());
    // The connection serves on.
    EXPECT_EQ(Upload(WriteLocal("small.txt", "small"), L"/small.txt"), 1);
}

namespace {

/// Clicks the button with the caption in every modal dialog that opens while it lives, as a person would.
class CClicker {
public:
    explicit CClicker(QString caption) : m_caption(std::move(caption))
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    int Clicks() const { return m_clicks; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == m_caption) {
                ++m_clicks;
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << m_caption.toStdString();
        dialog->reject();
    }

    QString m_caption;
    QTimer m_poll;
    int m_clicks = 0;
};

/// Runs the client's operation in a worker, as the connection's file system does, and serves the GUI thread's events
/// meanwhile, which shows the questions.
int FromWorker(const std::function<int()>& work)
{
    std::future<int> result = std::async(std::launch::async, work);
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

} // namespace

TEST_F(ConnectedSftpTest, MakeCopyNumbersTheTargetInBothDirections)
{
    m_server->Write("page.html", "server");
    m_server->MakeFolder("www");
    WriteLocal("page.html", "local");
    WriteLocal("site/a.txt", "a");
    const CClicker clicker("Make &Copy");
    const auto transfer = [&](const QString& local, const std::wstring& remote, int isFolder, int download) {
        return FromWorker([&] {
            int batch = 0;
            return m_client->Transfer(W(local), remote, isFolder, download, 1, 0, &batch, 0);
        });
    };
    EXPECT_EQ(transfer(LocalPath("page.html"), L"/page.html", 0, 1), 1);
    EXPECT_EQ(transfer(LocalPath("page.html"), L"/page.html", 0, 1), 1);
    EXPECT_EQ(ReadLocal("page.html"), "local");
    EXPECT_EQ(ReadLocal("page(1).html"), "server");
    EXPECT_EQ(ReadLocal("page(2).html"), "server");

    EXPECT_EQ(transfer(LocalPath("page.html"), L"/page.html", 0, 0), 1);
    EXPECT_EQ(m_server->Read("page.html"), "server");
    EXPECT_EQ(m_server->Read("page(1).html"), "local");

    EXPECT_EQ(transfer(LocalPath("site"), L"/www", 1, 0), 1);
    EXPECT_EQ(m_server->Read("www(1)/a.txt"), "a");
    EXPECT_EQ(clicker.Clicks(), 4);
}

TEST_F(ConnectedSftpTest, AFolderIsConfirmedOnceAndThenEmptiedWithoutQuestions)
{
    m_server->Write("doomed/a.txt", "a");
    m_server->Write("doomed/sub/b.txt", "b");
    const CClicker clicker("&Remove");
    int batch = 0;
    EXPECT_EQ(FromWorker([&] { return m_client->DeleteEntry(L"/doomed", 1, 1, &batch); }), 1);
    EXPECT_FALSE(m_server->Exists("doomed"));
    EXPECT_EQ(clicker.Clicks(), 1);
}

TEST_F(ConnectedSftpTest, APermissionChangeFromTheGuiThreadWaitsForARunningTransfer)
{
    const QByteArray big = SomeBytes(16 << 20);
    m_server->Write("big.bin", big);
    m_server->Write("other.txt", "o");
    CInBackground download([&] { return Download(LocalPath("big.bin"), L"/big.bin"); });
    while (!QFileInfo::exists(LocalPath("big.bin")) && !download.IsDone())
        std::this_thread::yield();
    EXPECT_EQ(m_client->ChangeMode(L"/other.txt", 600, 0), 1);
    EXPECT_EQ(download.Result(), 1);
    EXPECT_EQ(ReadLocal("big.bin"), big);
    // The owner, group and others, without what Qt adds for the present user.
    EXPECT_EQ(QFileInfo(m_server->PathOf("other.txt")).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ConnectedSftpTest, APermissionChangeWhileTheWorkerWaitsForAnAnswerGivesUpAndLeavesTheQuestionOpen)
{
    m_server->Write("page.html", "server");
    m_server->Write("other.txt", "o");
    WriteLocal("page.html", "local");
    QFile::setPermissions(m_server->PathOf("other.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    // The grid's edit arrives from the GUI thread while the overwrite question is on the screen. Waiting there for the
    // worker, which waits for the answer, would keep the person from ever giving it.
    int changed = -1;
    bool questionStillOpen = false;
    QElapsedTimer waiting;
    QTimer poll;
    poll.setInterval(2);
    // A timer does not fire inside its own handler, so another one ends such a wait instead of letting the test hang.
    QTimer watchdog;
    watchdog.setInterval(100);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (changed == -2 && waiting.hasExpired(10000)) {
            ADD_FAILURE() << "the permission change waits for the worker, which waits for the answer";
            m_client->Abandon();
        }
    });
    watchdog.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (changed == -1) {
            changed = -2;
            waiting.start();
            changed = m_client->ChangeMode(L"/other.txt", 600, 0);
            questionStillOpen = dialog->isVisible();
            return;
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "Make &Copy") {
                button->click();
                return;
            }
        }
    });
    poll.start();
    const int downloaded = FromWorker([&] {
        int batch = 0;
        return m_client->Transfer(W(LocalPath("page.html")), L"/page.html", 0, 1, 1, 0, &batch, 0);
    });

    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(questionStillOpen);
    EXPECT_EQ(downloaded, 1);
    EXPECT_EQ(ReadLocal("page.html"), "local");
    EXPECT_EQ(ReadLocal("page(1).html"), "server");
    EXPECT_EQ(QFileInfo(m_server->PathOf("other.txt")).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}
