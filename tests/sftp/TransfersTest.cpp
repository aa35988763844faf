#include "tests/sftp/SftpFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <future>
#include <thread>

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
    explicit CInBackground(std::function<int()> work) : m_thread([this, work] { m_result.set_value(work()); }) {}
    ~CInBackground() { m_thread.join(); }
    int Result() { return m_result.get_future().get(); }

private:
    std::promise<int> m_result;
    std::thread m_thread;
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

TEST_F(ConnectedSftpTest, AFailedUploadOrDownloadLeavesTheTargetAsItWas)
{
    m_server->Write("page.html", "online");
    EXPECT_EQ(Upload(LocalPath("missing.html"), L"/page.html"), 0);
    EXPECT_TRUE(WasLogged(L"Failed open file Path: " + W(LocalPath("missing.html")), 1));
    EXPECT_EQ(m_server->Read("page.html"), "online");

    WriteLocal("local.html", "mine");
    EXPECT_EQ(Download(LocalPath("local.html"), L"/missing.html"), 0);
    EXPECT_EQ(ReadLocal("local.html"), "mine");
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
        while (!partFile())
            std::this_thread::yield();
        m_server->EndSessions();
        EXPECT_EQ(download.Result(), 0);
    }
    EXPECT_EQ(ReadLocal("big.bin"), "the old copy");
    EXPECT_EQ(EntriesOf(LocalPath("")), QStringList{"big.bin"}) << "no partial file is left";
    EXPECT_TRUE(WasLogged(L"Connection error", 1));
    EXPECT_TRUE(WasLogged(L"Disconnected", 3));
    EXPECT_EQ(m_client->IsConnected(1), 0);
    EXPECT_THAT(m_owner.States(), ElementsAre(1, 0));

    Connect();
    const QString source = WriteLocal("source.bin", big);
    {
        CInBackground upload([&] { return Upload(source, L"/fresh.bin"); });
        while (QFileInfo(m_server->PathOf("fresh.bin")).size() == 0)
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
        CInBackground download(
            [&] { return m_client->Transfer(W(LocalPath("new.bin")), L"/big.bin", 0, 1, 0, 1, &batch, 0); });
        while (QFileInfo(LocalPath("new.bin")).size() == 0)
            std::this_thread::yield();
        SetStopRequested(true);
        EXPECT_EQ(download.Result(), 0);
    }
    SetStopRequested(false);
    EXPECT_EQ(batch, -1);
    EXPECT_TRUE(WasLogged(L"Download file was canceled by user", -1));
    // Where there was no file, what has come stays.
    const qint64 partial = QFileInfo(LocalPath("new.bin")).size();
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, big.size());
    // The connection serves on.
    EXPECT_EQ(Upload(WriteLocal("small.txt", "small"), L"/small.txt"), 1);
}
