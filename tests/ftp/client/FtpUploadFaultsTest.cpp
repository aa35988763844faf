/*
 * Runs the upload fault tests shared by the scripted servers over plain FTP and over explicit TLS,
 * and adds two tests for FTP alone. The rig starts its server, then connects the client with the
 * record the server hands out. A test sets a fault, uploads, and compares what the server holds
 * with the lines the client logged. One test cancels while a reply is outstanding and checks that
 * later commands still get their own replies. The other has the server store a file under a
 * different name and expects the upload to fail.
 */
#include "tests/ftp/client/ScriptedServer.h"

#include "Lib/Strings.h"

#include <atomic>
#include <thread>

using QB::SDK::LevelError;
using QB::SDK::LevelNote;
using testing::Contains;
using testing::Not;

namespace {

/// The scripted FTP server and the FTP client.
class CScriptedFtpRig final : public CScriptedRig {
public:
    CScriptedFtpRig(const wchar_t* ftpType, SScriptedFaults faults = {})
        : m_server(EFtpServer::Scripted, ftpType, std::move(faults))
    {
    }
    ::testing::AssertionResult Open() override
    {
        // The server has to run before the client can connect with its record. Each step returns
        // its own text on failure, so ASSERT_TRUE(rig.Open()) tells which of the two went wrong.
        if (!m_server.Start())
            return ::testing::AssertionFailure() << m_server.Error().toStdString();
        CConnectionRecord record = m_server.Record();
        if (m_client.Connect(&record) != 1)
            return ::testing::AssertionFailure() << "no connection\n" << m_client.Dump();
        return ::testing::AssertionSuccess();
    }
    CFtpTestServer& Server() override { return m_server; }
    CLoggedFtpClient& Client() override { return m_client; }
    std::vector<std::wstring> Texts(int level) const override { return m_client.Texts(level); }
    std::string Dump() const override { return m_client.Dump(); }
    bool SetUploadFault(EUploadFault fault, qint64 bytes) override { return m_server.SetUploadFault(fault, bytes); }

private:
    // Declared before the client, so it is built first and destroyed last: the client never
    // outlives its server.
    CFtpTestServer m_server;
    CLoggedFtpClient m_client{&Owner()};
};

SScriptedCase FtpCase(const char* name, const wchar_t* ftpType)
{
    // The lambda keeps the bare pointer ftpType, so the text must outlive the registered case. The
    // false says that this is not SFTP, which decides the wording and the level of the finished
    // line that DoneLines counts.
    return {name, false, [ftpType] { return std::make_unique<CScriptedFtpRig>(ftpType); }};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, AnyScriptedServer,
                         testing::Values(FtpCase("Ftp", Value::kStandard), FtpCase("Ftps", Value::kTlsExplicit)),
                         ScriptedCaseName);

class FtpReplyOutstanding : public testing::TestWithParam<const wchar_t*> {};

INSTANTIATE_TEST_SUITE_P(Types, FtpReplyOutstanding, testing::Values(Value::kStandard, Value::kTlsExplicit));

TEST_P(FtpReplyOutstanding, ACancelWhileTheServersReplyIsOutstandingLeavesTheNextCommandsInStep)
{
    CScriptedFtpRig rig(GetParam());
    ASSERT_TRUE(rig.Open());
    const QByteArray content = SampleBytes(50000, 5);
    const std::wstring local = rig.Local().Write("page.css", content);
    // Set before the worker starts, so that the fault is in force when the transfer begins.
    ASSERT_TRUE(rig.SetUploadFault(EUploadFault::HoldReply, 0));
    // -1 means that Transfer has not returned yet; the wait below takes any other value as the
    // end.
    std::atomic<int> result{-1};
    // Transfer blocks while the reply is held back, so it needs its own thread and leaves this one
    // free to cancel.
    std::thread worker([&] {
        int batchAnswer = 0;
        result = rig.Client().Transfer(local, L"/page.css", 0, 0, 0, 1, &batchAnswer, 0);
    });
    // All of it has come, and the client waits for the reply.
    const bool stored = WaitFor([&] { return rig.Server().Read("page.css") == content; });
    // The stop is requested even if the wait ran out, and join comes before the assertions: an
    // ASSERT that left the test with a joinable thread would end the whole process through
    // std::terminate.
    RequestStop(true);
    const bool ended = WaitFor([&] { return result != -1; });
    worker.join();
    // Taken back only after the worker has ended; otherwise the uploads below would start out
    // cancelled.
    RequestStop(false);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(ended);
    EXPECT_EQ(result, 0);

    // The reply that came late answers nothing that follows.
    ASSERT_TRUE(rig.SetUploadFault(EUploadFault::None, 0));
    const std::wstring other = rig.Local().Write("other.txt", "other");
    // If the late reply were taken as the answer to a new command, each later reply would be one
    // command behind. An upload, a listing and a download in a row, each checked by its result,
    // would show that.
    EXPECT_TRUE(rig.Upload(other, L"/other.txt")) << rig.Dump();
    EXPECT_EQ(rig.Server().Read("other.txt"), "other");
    EXPECT_THAT(rig.List(L"/"), Contains(L"other.txt")) << rig.Dump();
    EXPECT_TRUE(rig.Download(L"/page.css", rig.Local().WPath("back.css"))) << rig.Dump();
    EXPECT_EQ(rig.Local().Read("back.css"), content);
}

/// Pure-FTPd stores a name that ends in a blank with "_" in its place, and so does the scripted server when asked.
class FtpNameStoredElsewhere : public testing::TestWithParam<EFtpServer> {};

INSTANTIATE_TEST_SUITE_P(Servers, FtpNameStoredElsewhere, testing::Values(EFtpServer::PureFtpd, EFtpServer::Scripted),
                         [](const testing::TestParamInfo<EFtpServer>& info) {
                             return info.param == EFtpServer::PureFtpd ? "PureFtpd" : "Scripted";
                         });

TEST_P(FtpNameStoredElsewhere, FailsTheUploadAndSaysWhatThePathHolds)
{
    SScriptedFaults faults;
    faults.blankToUnderscore = true;
    CFtpRig rig(GetParam(), Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());
    const std::wstring local = rig.Local().Write("x.css", "the new page");
    // The blank at the end makes the server store the upload as "x.css_", so a check of the exact
    // path finds nothing there.
    const std::wstring remote = rig.Server().RemotePath("x.css ");

    // Where there is no file of that name, and where the old one stays as it was.
    EXPECT_FALSE(rig.Upload(local, remote));
    EXPECT_THAT(rig.Client().Texts(LevelError),
                Contains(L"Upload failed: the server holds no file at this path Path: " + remote))
        << rig.Client().Dump();
    // This file does get the name with the blank. The upload still lands beside it, so the check
    // meets the old text of 20 bytes where the 12 of "the new page" are expected.
    ASSERT_TRUE(rig.Server().Write("x.css ", "the old page, longer"));
    EXPECT_FALSE(rig.Upload(local, remote));
    EXPECT_EQ(rig.Server().Read("x.css "), "the old page, longer");
    EXPECT_THAT(rig.Client().Texts(LevelError),
                Contains(L"Upload failed: the server holds 20 bytes instead of 12 Path: " + remote))
        << rig.Client().Dump();
    EXPECT_THAT(rig.Client().Texts(LevelNote), Not(Contains(L"Upload complete " + remote)));

    // A folder's listing confirms the files that it shows whole at their paths, and no other.
    rig.Local().Write("folder/a.txt", "a");
    rig.Local().Write("folder/b.txt", "bb");
    rig.Local().Write("folder/x.css ", "the new page");
    const std::wstring folder = rig.Server().RemotePath("folder");
    int batchAnswer = 0;
    // One lost file out of three makes the whole folder answer 0, although the other two arrive
    // and get their finished lines.
    EXPECT_EQ(rig.Client().Transfer(rig.Local().WPath("folder"), folder, 1, 0, 0, 0, &batchAnswer, 0), 0);
    EXPECT_THAT(rig.Client().Texts(LevelError),
                Contains(L"Upload failed: the server holds no file at this path Path: " + folder + L"/x.css "));
    EXPECT_THAT(rig.Client().Texts(LevelNote), Contains(L"Upload complete " + folder + L"/a.txt"));
    EXPECT_THAT(rig.Client().Texts(LevelNote), Contains(L"Upload complete " + folder + L"/b.txt"));
    EXPECT_THAT(rig.Client().Texts(LevelNote), Not(Contains(L"Upload complete " + folder + L"/x.css ")));
}
