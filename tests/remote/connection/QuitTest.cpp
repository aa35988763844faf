/*
 * Measures how long the component takes to stop while work is unfinished: an upload in progress,
 * uploads held back by the put lock, and a copy waiting for another connection. Each test first
 * brings the workers into that state and then calls TimeToQuit, which stops the component and
 * returns the milliseconds it took.
 */
#include "ConnectionFixture.h"

#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Strings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

/// The end of the program, whatever the workers are doing, may take no longer than this.
constexpr qint64 kQuitLimitMs = 5000;

// Writes whole blocks of 1 MiB, so the size is rounded up: a size of 1 gives a file of 1048576
// bytes, and 1024 << 20 gives 1024 blocks.
bool WriteFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, 'q');
    for (qint64 written = 0; written < size; written += block.size())
        if (file.write(block) != block.size())
            return false;
    return true;
}

} // namespace

class CQuitTest : public CConnectionTest {
protected:
    qint64 TimeToQuit()
    {
        QElapsedTimer clock;
        clock.start();
        StopComponent();
        return clock.elapsed();
    }
};

TEST_F(CQuitTest, QuitDuringAnUploadEndsPromptly)
{
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    const QString big = m_local.filePath("big.bin");
    ASSERT_TRUE(WriteFile(big, qint64(1024) << 20));
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(big)});
    // Bytes on the server's disk prove that the transfer has begun; stopping earlier might only
    // test a queued command.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(m_server->DiskPath("big.bin")).size() > 0; }));
    EXPECT_LT(TimeToQuit(), kQuitLimitMs);
}

TEST_F(CQuitTest, QuitWhileAnUploadWaitsForTheFetchOfAnotherConnectionEndsPromptly)
{
    const QString local = m_local.filePath("page.html");
    ASSERT_TRUE(WriteFile(local, 1));
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    // As while another connection fetches a file for editing.
    Component().LockPutThreads();
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(local)});
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(local)});
    EXPECT_LT(TimeToQuit(), kQuitLimitMs);
    // Shows that the stop dropped the waiting uploads and did not let them through.
    EXPECT_FALSE(m_server->Exists("page.html"));
}

TEST_F(CQuitTest, QuitWhileACopyWaitsForTheOtherConnectionEndsPromptly)
{
    auto second = std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(second->Start()) << second->Error().toStdString();
    ASSERT_TRUE(m_server->Write("page.html", "p"));
    CConnectionRecord from = m_server->Record();
    from.SetProperty(Key::kConnectionName, L"from");
    CConnectionRecord to = second->Record();
    to.SetProperty(Key::kConnectionName, L"to");
    StartComponent({from, to});
    ASSERT_TRUE(Expand(ConnectionRoot(L"from")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"to")));

    // The target's upload waits for the lock, so the copy waits for the target.
    Component().LockPutThreads();
    CFSTreeItem* target = ConnectionRoot(L"to");
    ConnectionManager(L"to")->Paste({Child(ConnectionRoot(L"from"), L"page.html")}, target);
    // Without this wait the stop could come before the copy has started to wait for its target.
    ASSERT_TRUE(WaitFor([&] { return target->GetCopyWait() != 0; }));
    EXPECT_LT(TimeToQuit(), kQuitLimitMs);
}
