/*
 * Checks how an upload ends when the server keeps only part of it, resets the connection or falls
 * silent, and when the user cancels or the client is released during a stall. The same tests serve
 * each connection type through the rig. A test sets a fault, uploads, and looks at the server's
 * copy and the client's lines; then it clears the fault and expects an upload to succeed, except
 * after a release, which ends the client's use. The stop request lives in the host's progress
 * display and not in a transfer, so a test that sets it has to take it back.
 */
#include "tests/ftp/client/ScriptedServer.h"

#include "Explorer/Common/HostServices.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

using QB::SDK::LevelError;
using QB::SDK::LevelNote;
using QB::SDK::LevelSuccess;
using testing::Contains;
using testing::IsEmpty;
using testing::Not;

namespace {

/// More than the sockets on the way take in, so that a stalled server holds the sender up.
constexpr int kLargerThanBuffers = 16 << 20;

} // namespace

// A live connection is kept as it is; otherwise the client connects anew with a record taken from
// the server at that moment. Only the answer 1 counts as connected.
bool CScriptedRig::EnsureConnected()
{
    if (Client().IsConnected(1))
        return true;
    CConnectionRecord record = Server().Record();
    return Client().Connect(&record) == 1;
}

void RequestStop(bool stop)
{
    // The cast to a reference throws std::bad_cast if the host shows another kind of progress
    // display, so a wrong setup cannot pass for a stop that had no effect.
    auto& progress = dynamic_cast<CProgress&>(HostProgress());
    if (stop)
        progress.Cancel();
    else
        progress.Reset();
}

std::string ScriptedCaseName(const testing::TestParamInfo<SScriptedCase>& info)
{
    // GoogleTest makes this part of the test's name, so it has to be unique within the suite and
    // free of blanks and punctuation.
    return info.param.name;
}

std::wstring AnyScriptedServer::DoneLine(const QString& relative)
{
    return GetParam().isSftp ? L"Upload successful" : L"Upload complete " + Remote(relative);
}

size_t AnyScriptedServer::DoneLines(const QString& relative)
{
    // Over SFTP the line names no file, so the count covers finished uploads of other files too. A
    // test that uploads several files has to compare with a count taken earlier.
    const std::vector<std::wstring> lines = Texts(GetParam().isSftp ? LevelSuccess : LevelNote);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), DoneLine(relative)));
}

TEST_P(AnyScriptedServer, AnUploadThatTheServerKeptShortFailsWithWhatTheServerHolds)
{
    ASSERT_TRUE(Server().Write("page.css", "the old page"));
    const QByteArray content = SampleBytes(50000, 1);
    const std::wstring local = Local().Write("page.css", content);

    ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::Cut, 20000));
    EXPECT_FALSE(m_rig->Upload(local, Remote("page.css")));
    // The 20000 bytes that arrived stay in place of the old 12-byte page; a failed upload does not
    // bring the old file back.
    EXPECT_EQ(Server().Read("page.css"), content.left(20000));
    EXPECT_THAT(Texts(LevelError),
                Contains(L"Upload failed: the server holds 20000 bytes instead of 50000 Path: " + Remote("page.css")))
        << Dump();
    EXPECT_EQ(DoneLines("page.css"), 0u) << Dump();

    ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::None));
    // No EnsureConnected comes first here: an upload cut short must leave the connection usable.
    EXPECT_TRUE(m_rig->Upload(local, Remote("page.css"))) << Dump();
    EXPECT_EQ(Server().Read("page.css"), content);
    EXPECT_EQ(DoneLines("page.css"), 1u);
}

TEST_P(AnyScriptedServer, AConnectionResetInAnUploadFailsItAndTheNextOneArrives)
{
    // 3 MiB is far more than the 100000 bytes at which the reset comes, so the client still has
    // data to send when the connection breaks.
    const QByteArray content = SampleBytes(3 << 20, 2);
    const std::wstring local = Local().Write("big.bin", content);

    ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::Reset, 100000));
    EXPECT_FALSE(m_rig->Upload(local, Remote("big.bin")));
    // How much arrives before a reset is not fixed, so the test asks only that it is not the whole
    // file.
    EXPECT_NE(Server().Read("big.bin"), content);
    EXPECT_THAT(Texts(LevelError), Contains(NotUploadedLine(Remote("big.bin")))) << Dump();
    EXPECT_EQ(DoneLines("big.bin"), 0u);

    ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::None));
    ASSERT_TRUE(m_rig->EnsureConnected()) << Dump();
    EXPECT_TRUE(m_rig->Upload(local, Remote("big.bin"))) << Dump();
    EXPECT_EQ(Server().Read("big.bin"), content);
}

TEST_P(AnyScriptedServer, AnUploadToAServerThatFallsSilentFailsAfterTheLimitAndTheNextOneArrives)
{
    constexpr int kLimitSeconds = 2;
    m_rig->Base().SetStallLimit(kLimitSeconds);
    const QByteArray content = SampleBytes(kLargerThanBuffers, 3);
    const std::wstring local = Local().Write("big.bin", content);

    // Silent at the start, in the middle of the data, and after all of it, where only the reply is still to come.
    for (const qint64 stallAt : {qint64(-1), qint64(100000), qint64(content.size())}) {
        SCOPED_TRACE(stallAt);
        ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::Stall, stallAt));
        // Counted anew in each round, because over SFTP the small.txt uploads of the rounds before
        // are in this number as well.
        const size_t doneBefore = DoneLines("big.bin");
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(m_rig->Upload(local, Remote("big.bin")));
        // With a limit of 2 seconds this allows 20000 ms, which leaves a slow machine room but
        // still catches an upload that hangs.
        EXPECT_LT(clock.elapsed(), 10 * kLimitSeconds * 1000);
        EXPECT_THAT(Texts(LevelError), Contains(NotUploadedLine(Remote("big.bin")))) << Dump();
        EXPECT_EQ(DoneLines("big.bin"), doneBefore);

        ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::None));
        ASSERT_TRUE(m_rig->EnsureConnected()) << Dump();
        const std::wstring small = Local().Write("small.txt", "small");
        EXPECT_TRUE(m_rig->Upload(small, Remote("small.txt"))) << Dump();
        EXPECT_EQ(Server().Read("small.txt"), "small");
    }
}

TEST_P(AnyScriptedServer, ACancelOrAReleaseEndsAStalledUploadWithinTwoSeconds)
{
    const QByteArray content = SampleBytes(kLargerThanBuffers, 4);
    const std::wstring local = Local().Write("big.bin", content);
    // The release has to come last: Abandon gives the connection up, and the loop ends without
    // using the client again.
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "cancel");
        ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::Stall, 100000));
        ASSERT_TRUE(m_rig->EnsureConnected()) << Dump();
        // The cancel round logs an error of its own, so the release round can only check that no
        // further one is added.
        const size_t errorsBefore = Texts(LevelError).size();
        std::atomic<int> result{-1};
        std::thread worker([&] {
            int batchAnswer = 0;
            result = Client().Transfer(local, Remote("big.bin"), 0, 0, 0, 1, &batchAnswer, 0);
        });
        // The server has stopped reading.
        const bool stalled = WaitFor([&] { return Server().Read("big.bin").size() >= 16384; });
        // Started once the stall has been seen, so it measures the reaction to the stop and not
        // the sending before it.
        QElapsedTimer clock;
        clock.start();
        if (release)
            Client().Abandon();
        else
            RequestStop(true);
        const bool ended = WaitFor([&] { return result != -1; });
        const qint64 took = clock.elapsed();
        // The join comes before the assertions, since leaving with a joinable thread would
        // terminate the process. Then the stop is taken back, so that it does not reach the next
        // upload.
        worker.join();
        RequestStop(false);
        ASSERT_TRUE(stalled);
        ASSERT_TRUE(ended);
        EXPECT_EQ(result, 0);
        EXPECT_LT(took, 2000);
        if (release) {
            // What fails because the connection is given up has been cancelled.
            EXPECT_EQ(Texts(LevelError).size(), errorsBefore) << Dump();
            break;
        }
        // A cancel by the user leaves two lines, a note about the cancel and an error for the file
        // that did not arrive.
        EXPECT_THAT(Texts(LevelNote), Contains(L"Upload file was canceled by user")) << Dump();
        EXPECT_THAT(Texts(LevelError), Contains(NotUploadedLine(Remote("big.bin")))) << Dump();

        // The connection serves on.
        ASSERT_TRUE(m_rig->SetUploadFault(EUploadFault::None));
        ASSERT_TRUE(m_rig->EnsureConnected()) << Dump();
        const std::wstring small = Local().Write("small.txt", "small");
        EXPECT_TRUE(m_rig->Upload(small, Remote("small.txt"))) << Dump();
        EXPECT_EQ(Server().Read("small.txt"), "small");
    }
}
