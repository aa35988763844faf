/*
 * Checks what the host sees of a transfer or command: the lines in its output pane, the stop that
 * a user asks for, and the state of the progress display. The cancel tests run the transfer on a
 * worker thread against a throttled server, wait until some bytes have arrived, set the stop on
 * the host's progress object and wait for the transfer to return. That progress object is shared
 * by the whole host, so the stop stays in force until it is reset.
 */
#include "tests/ftp/client/FtpClientHarness.h"

#include "Explorer/Common/HostServices.h"
#include "Host/OutputPane.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"
#include "SDK/MainFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <thread>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Casting to a reference throws if the host's pane is of another type, so a wrong setup fails the
// test at once.
std::vector<SOutputLine> OutputLines()
{
    return dynamic_cast<COutputPane&>(HostOutputPane()).Lines();
}

CProgress& Progress()
{
    return dynamic_cast<CProgress&>(HostProgress());
}

/// A scripted server that carries 200 KB a second, so that a transfer can be stopped while it runs.
SScriptedFaults Slow()
{
    SScriptedFaults faults;
    faults.throttle = 200000;
    return faults;
}

} // namespace

TEST(FtpLogLines, ReachTheOutputPaneWithTheirPathAndTime)
{
    CFtpTestServer server(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    CRecordingOwner owner;
    CFtpClient client(&owner);
    CConnectionRecord record = server.Record();
    ASSERT_EQ(client.Connect(&record), 1);
    int batchAnswer = 0;
    EXPECT_EQ(client.DeleteEntry(server.RemotePath("missing.txt"), 0, 0, &batchAnswer), 0);
    // The parent folder a was not made here, so this command fails as the delete does and gives a
    // second error line.
    EXPECT_EQ(client.MakeDir(server.RemotePath("a/b"), 0, 0, nullptr), 0);

    // The suffix is two blanks, "TIME - " and the time of day.
    const QRegularExpression time("\\S  TIME - \\d\\d:\\d\\d:\\d\\d$");
    std::vector<std::wstring> texts;
    for (const SOutputLine& line : OutputLines()) {
        const QString text = ToQString(line.text);
        EXPECT_TRUE(time.match(text).hasMatch()) << text.toStdString();
        // The 17 characters cut off are two blanks, seven for "TIME - " and eight for the time. A
        // line "Success  TIME - 12:34:56" of level 3 is thus compared as "Success @3".
        texts.push_back(ToWString(text.left(text.size() - 17)) + L" @" + IntToWString(line.level));
    }
    const std::wstring missing = server.RemotePath("missing.txt");
    const std::wstring folder = server.RemotePath("a/b");
    EXPECT_THAT(texts, Contains(L"Success @3"));
    EXPECT_THAT(texts, Contains(L"Delete " + missing + L" @2"));
    // A line that names its path in its text has no path part; an error names it after " Path: ".
    EXPECT_THAT(texts, Contains(L"failed delete " + missing + L" @1"));
    EXPECT_THAT(texts, Contains(L"Make dir " + folder + L" @2"));
    EXPECT_THAT(texts, Contains(L"Failed create dir Path: " + folder + L" @1"));
}

class FtpCancel : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Directions, FtpCancel, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Download" : "Upload"; });

TEST_P(FtpCancel, ThroughTheHostStopsTheTransferWithItsLine)
{
    const bool download = GetParam();
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, Slow());
    ASSERT_TRUE(rig.Open());
    // At 200,000 bytes a second, 4,000,000 bytes take about 20 seconds, which leaves time to stop
    // the transfer midway.
    const QByteArray content = SampleBytes(4000000, 5);
    rig.Server().Write("big.bin", content);
    const std::wstring local = download ? rig.Local().WPath("big.bin") : rig.Local().Write("big.bin", content);
    const std::wstring remote = download ? L"/big.bin" : L"/uploaded.bin";

    // The transfer returns 0 or 1, so -1 means that it has not returned yet. The value is atomic
    // because the worker writes it while this thread polls it.
    std::atomic<int> result{-1};
    std::thread worker([&] {
        int batchAnswer = 0;
        result = rig.Client().Transfer(local, remote, 0, download, 0, 1, &batchAnswer, 0);
    });
    // Bytes are looked for at the receiving end: in the part file of the local folder for a
    // download, in the server's copy for an upload.
    const auto arrived = [&] {
        return download ? PartFileSize(rig.Local().Path("")) > 0 : rig.Server().Read("uploaded.bin").size() > 0;
    };
    const bool started = WaitFor(arrived);
    // The stop is set even if no bytes were seen, so that the join below need not wait for the
    // whole transfer.
    Progress().Cancel();
    const bool ended = WaitFor([&] { return result != -1; });
    // The join comes before the asserts, because they return from the test on failure, and
    // destroying a thread that is still joinable ends the program. The client's lines are also
    // read only once the worker is done with it.
    worker.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);

    EXPECT_EQ(result, 0);
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelNote),
                Contains(download ? L"Download file was canceled by user" : L"Upload file was canceled by user"));
    if (download) {
        // No file takes the name of one that did not come whole, and the part that came goes.
        EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), IsEmpty());
        EXPECT_EQ(QDir(rig.Local().Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    } else {
        // The server's copy was written in place and is short now, which a note alone would not tell.
        EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), ElementsAre(NotUploadedLine(remote)));
    }

    // Until the host's stop is reset, nothing further starts.
    rig.Client().ForgetLines();
    int batchAnswer = 0;
    // The file big.bin is on the server in both directions, so a missing source cannot be what
    // makes this download return 0.
    EXPECT_EQ(rig.Client().Transfer(rig.Local().WPath("x"), L"/big.bin", 0, 1, 0, 0, &batchAnswer, 0), 0);
    EXPECT_THAT(rig.Client().Lines(), IsEmpty());
    Progress().Reset();
}

TEST(FtpCancelOverAFile, KeepsTheFileThatTheDownloadWasToReplace)
{
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, Slow());
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("big.bin", SampleBytes(4000000, 6));
    const std::wstring local = rig.Local().Write("big.bin", "the old file");

    std::atomic<int> result{-1};
    std::thread worker([&] {
        int batchAnswer = 0;
        result = rig.Client().Transfer(local, L"/big.bin", 0, 1, 0, 1, &batchAnswer, 0);
    });
    // The new content arrives beside the old file.
    const bool started = WaitFor([&] {
        const QFileInfoList entries = QDir(rig.Local().Path("")).entryInfoList(QDir::Files | QDir::Hidden);
        // The old file has content from the start, so it is left out by name; another file with a
        // size above zero shows that the download is under way.
        return std::any_of(entries.begin(), entries.end(),
                           [](const QFileInfo& entry) { return entry.fileName() != "big.bin" && entry.size() > 0; });
    });
    Progress().Cancel();
    const bool ended = WaitFor([&] { return result != -1; });
    worker.join();
    // The reset stands before the asserts, so that a failure here does not leave the stop in force
    // for later tests.
    Progress().Reset();
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);

    EXPECT_EQ(result, 0);
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelNote), Contains(L"Download file was canceled by user"));
    EXPECT_EQ(rig.Local().Read("big.bin"), "the old file");
    // Hidden files are listed too, so a part file left behind would show up beside the old one.
    EXPECT_EQ(QDir(rig.Local().Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
}

TEST(FtpProgress, ATransferEndsTheDisplayThatItStarted)
{
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    const QByteArray content = SampleBytes(3000000, 9);
    int batchAnswer = 0;
    ASSERT_EQ(rig.Client().Transfer(rig.Local().Write("up.bin", content), rig.Server().RemotePath("up.bin"), 0, 0, 0, 1,
                                    &batchAnswer, 0),
              1);
    // Comparing the whole content shows that the transfer really ran to its end before the display
    // is looked at.
    EXPECT_EQ(rig.Server().Read("up.bin"), content);
    // The display that the transfer started has ended with it.
    EXPECT_EQ(HostProgress().IsRunning(), 0);
}
