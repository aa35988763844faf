/*
 * Measures the SFTP client against two references, a bare libssh loop and OpenSSH's sftp program,
 * all talking to an OpenSSH server started for the case on 127.0.0.1. RunTransfers moves one 256
 * MiB file down and up, once on an idle machine and once under full load; RunFolders moves trees
 * of small files, through a delaying relay if the case asks for one. Both interleave the
 * contenders, compare what arrived with the source and delete it before the next run. RunBench
 * runs each wanted case in its own try block, so a failed case is reported and the next one still
 * starts.
 */
#include "bench/common/Bench.h"
#include "bench/common/BenchMain.h"

#include "Clients/SFTP/SFtpClient.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "bench/common/Relay.h"
#include "tests/support/ssh/SshServer.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

// 256 << 20 is 268,435,456 bytes, which makes 16,384 full blocks of kBlockSize. The report lines
// spell out 256 MiB in their text, so a change here has to be made there too.
constexpr qint64 kTransferBytes = qint64(256) << 20;
constexpr int kRounds = 5;
/// With every core busy one run may take twice as long as the next, for the reference as well; over five, one such run
/// moved a ratio by a quarter.
constexpr int kLoadedRounds = 9;
// 16,777,216 bytes, the allowance given to both peak memory lines, download and upload alike.
constexpr double kMaxExtraPeak = 16 << 20;
/// The client's block, one sftp_read or sftp_write each; the bare loop uses the same.
constexpr int kBlockSize = 16384;
const QString kServed = "served.bin";
const QString kUploaded = "uploaded.bin";
const QString kServedTree = "served";
const QString kUploadedTree = "uploaded";

// The client needs an owner to report to; the bench has no use for the state changes and drops
// them.
class COwner final : public QB::Explorer::IClientOwner {
public:
    void OnConnectionStateChanged(int) override {}
};

/// The client as the explorer uses it, connected once for all runs. Its paths are relative to the home folder.
class COurClient {
public:
    /// Through another port than the server's own when one is given: a relay's.
    explicit COurClient(const CSshServer& server, int port = 0) : m_client(std::make_unique<CSFtpClient>(&m_owner))
    {
        // Every run goes through this one connection, so connecting and logging in stay out of the
        // measured times. A port of 0 stands for the server's own.
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, std::to_wstring(port ? port : server.Port()));
        record.SetProperty(Key::kUserName, CSshServer::User().toStdWString());
        record.SetProperty(Key::kPassword, CSshServer::Password().toStdWString());
        Check(m_client->Connect(&record) == 1, "the SFTP client did not connect");
    }

    // A single file, with the folder, question and progress arguments all 0; TransferFolder passes
    // 1 for them. The local path comes first in both directions, and the flag alone decides which
    // side is read. The slash put before the remote name still leads to the home folder, where the
    // other two clients find the same file by its bare name.
    void Transfer(const QString& local, const QString& remote, bool download)
    {
        int batch = 0;
        Check(m_client->Transfer(local.toStdWString(), L"/" + remote.toStdWString(), 0, download ? 1 : 0, 0, 0, &batch,
                                 0) == 1,
              QString("the SFTP client's %1 failed").arg(download ? "download" : "upload"));
    }

    /// A folder with all that it holds, as a paste hands it over: with the questions and the progress display.
    void TransferFolder(const QString& local, const QString& remote, bool download)
    {
        int batch = 0;
        Check(m_client->Transfer(local.toStdWString(), L"/" + remote.toStdWString(), 1, download ? 1 : 0, 1, 1, &batch,
                                 0) == 1,
              QString("the SFTP client's folder %1 failed").arg(download ? "download" : "upload"));
    }

private:
    // Declared before the client, which is given its address: members are destroyed in reverse
    // order, so the owner outlives the client.
    COwner m_owner;
    std::unique_ptr<CSFtpClient> m_client;
};

// Lets unique_ptr close a session whichever way the constructor of CBareSftp ends. The disconnect
// has to come first, since ssh_free leaves nothing to disconnect.
struct SSessionFree {
    void operator()(ssh_session session) const
    {
        ssh_disconnect(session);
        ssh_free(session);
    }
};
struct SSftpFree {
    void operator()(sftp_session sftp) const { sftp_free(sftp); }
};

/// A bare libssh loop: one session, the same block size, no delay on the socket, and nothing else.
class CBareSftp {
public:
    // The options must all be set before ssh_connect, which acts on them. If a later check fails,
    // the members already filled free what they hold, because unique_ptr members are destroyed
    // even when the constructor throws.
    CBareSftp(const CSshServer& server, const QString& sshFolder)
    {
        m_session.reset(ssh_new());
        Check(m_session != nullptr, "libssh made no session");
        // libssh takes these options by address, so the numbers and the flag need to be named
        // variables.
        const int port = server.Port();
        const int yes = 1;
        const bool noConfig = false;
        const QByteArray folder = QFile::encodeName(sshFolder);
        const QByteArray knownHosts = QFile::encodeName(sshFolder + "/known_hosts");
        const QByteArray user = CSshServer::User().toUtf8();
        ssh_options_set(m_session.get(), SSH_OPTIONS_HOST, "127.0.0.1");
        ssh_options_set(m_session.get(), SSH_OPTIONS_PORT, &port);
        ssh_options_set(m_session.get(), SSH_OPTIONS_USER, user.constData());
        ssh_options_set(m_session.get(), SSH_OPTIONS_NODELAY, &yes);
        // libssh would otherwise read and write below the account's own home folder, whatever HOME says.
        ssh_options_set(m_session.get(), SSH_OPTIONS_SSH_DIR, folder.constData());
        ssh_options_set(m_session.get(), SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
        ssh_options_set(m_session.get(), SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
        Check(ssh_connect(m_session.get()) == SSH_OK, "bare libssh did not connect");
        Check(ssh_userauth_password(m_session.get(), nullptr, CSshServer::Password().toUtf8().constData()) ==
                  SSH_AUTH_SUCCESS,
              "bare libssh did not log in");
        m_sftp.reset(sftp_new(m_session.get()));
        Check(m_sftp && sftp_init(m_sftp.get()) == SSH_OK, "bare libssh started no SFTP");
    }

    void Download(const QString& local, const QString& remote)
    {
        // Opened before the local file, so a missing remote file fails the check without leaving a
        // local descriptor open.
        sftp_file file = sftp_open(m_sftp.get(), remote.toUtf8().constData(), O_RDONLY, 0);
        Check(file != nullptr, "bare libssh cannot open " + remote);
        const int target = ::open(QFile::encodeName(local).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char> block(kBlockSize);
        // The loop can end in three ways: 0 means the end of the file, a negative value a read
        // error, and a positive value left over means that the write was short or failed. With no
        // local file the loop never starts and written stays false.
        ssize_t read = 0;
        bool written = target >= 0;
        while (written && (read = sftp_read(file, block.data(), block.size())) > 0)
            written = ::write(target, block.data(), static_cast<size_t>(read)) == read;
        // Closed before the check so that a failure does not leak the descriptor. The result
        // counts as well, because a file system may report a write error only on close.
        const bool closed = target >= 0 && ::close(target) == 0;
        // sftp_close stands first in the condition so that the remote handle is given back even
        // when the copy itself went wrong.
        Check(sftp_close(file) == SSH_OK && read == 0 && written && closed, "bare libssh's download failed");
    }

    // The mirror of Download, with the local file opened first. A null remote handle is not
    // checked at once: it only keeps the loop from starting, so that the source is closed before
    // the final check fails.
    void Upload(const QString& local, const QString& remote)
    {
        const int source = ::open(QFile::encodeName(local).constData(), O_RDONLY);
        Check(source >= 0, "cannot read " + local);
        sftp_file file = sftp_open(m_sftp.get(), remote.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(kBlockSize);
        ssize_t read = 0;
        bool written = file != nullptr;
        // The local variable hides the system call of the same name, hence the :: before the call.
        while (written && (read = ::read(source, block.data(), block.size())) > 0)
            written = sftp_write(file, block.data(), static_cast<size_t>(read)) == read;
        ::close(source);
        // Testing file first keeps sftp_close away from a null handle. A read of 0 shows that the
        // source was read to its end, not that the loop broke off on an error.
        Check(file && sftp_close(file) == SSH_OK && read == 0 && written, "bare libssh's upload failed");
    }

private:
    std::unique_ptr<ssh_session_struct, SSessionFree> m_session;
    std::unique_ptr<sftp_session_struct, SSftpFree> m_sftp;
};

/// OpenSSH's own client, shown beside the others. It logs in on every run, reads no configuration of the account's
/// and writes no known host.
void OpenSshTransfer(const CSshServer& server, const QString& local, const QString& remote, bool download, int port = 0,
                     bool folder = false)
{
    QProcess sftp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without the agent's socket, sftp cannot reach keys held by the developer's agent; the
    // server's key file given with -i is the one meant to log in.
    environment.remove("SSH_AUTH_SOCK");
    sftp.setProcessEnvironment(environment);
    sftp.setProcessChannelMode(QProcess::MergedChannels);
    // The command comes over standard input (-b -). In this mode sftp stops at a failed get or put
    // and exits with an error, which the exit code check relies on. BatchMode keeps ssh from
    // waiting for a password that nobody would type.
    sftp.start("sftp", {"-q",
                        "-F",
                        "/dev/null",
                        "-b",
                        "-",
                        "-P",
                        QString::number(port ? port : server.Port()),
                        "-i",
                        server.KeyFile(false),
                        "-o",
                        "IdentitiesOnly=yes",
                        "-o",
                        "BatchMode=yes",
                        "-o",
                        "StrictHostKeyChecking=no",
                        "-o",
                        "UserKnownHostsFile=/dev/null",
                        "-o",
                        "GlobalKnownHostsFile=/dev/null",
                        "-o",
                        "LogLevel=ERROR",
                        CSshServer::User() + "@127.0.0.1"});
    // A file download becomes get "served.bin" "<local path>", a folder download get -r "served"
    // "<local path>". The source stands first, so the two paths change places for put. The quotes
    // keep a path with spaces in one piece.
    const QString recursive = folder ? "-r " : "";
    const QString command = download ? "get " + recursive + '"' + remote + "\" \"" + local + '"'
                                     : "put " + recursive + '"' + local + "\" \"" + remote + '"';
    sftp.write((command + "\n").toUtf8());
    // End of input tells sftp that no more commands follow; without it the process would wait for
    // more until the timeout.
    sftp.closeWriteChannel();
    // Allows 120,000 ms, two minutes, for login and transfer together. The exit status is tested
    // as well because a crashed process has no meaningful exit code.
    Check(sftp.waitForFinished(120000) && sftp.exitStatus() == QProcess::NormalExit && sftp.exitCode() == 0,
          "OpenSSH's sftp failed: " + QString::fromLocal8Bit(sftp.readAll()).trimmed());
}

// Sets up the server, the sample file and both lasting connections before the first measurement,
// then takes either the loaded branch with four contenders or the idle one with six. Contenders of
// one direction share one destination path, so each run has to clear it for the next.
void RunTransfers(CBenchReport& report, bool underLoad)
{
    CSshServer server;
    Check(server.Start(), "OpenSSH did not start: " + server.Error());
    QTemporaryDir local;
    const QString source = local.filePath("source.bin");
    const QString target = local.filePath("target.bin");
    Check(QDir().mkpath(local.filePath("ssh")), "no folder for bare libssh");
    WriteSampleFile(source, kTransferBytes, 6);
    // The server gets a copy of the same file that serves as the source of the uploads, so one
    // local file is the yardstick for both directions.
    Check(QFile::copy(source, server.PathOf(kServed)), "cannot give the server its file");
    server.HandOver(kServed);
    COurClient ours(server);
    CBareSftp bare(server, local.filePath("ssh"));

    // Compares first, then deletes. Without the deletion, a later run that wrote nothing could
    // pass on the file left by the run before it, and runs would differ in whether they create or
    // overwrite.
    const auto downloaded = [&] {
        CheckSameBytes(source, target, "download");
        QFile::remove(target);
    };
    const auto uploaded = [&] {
        CheckSameBytes(source, server.PathOf(kUploaded), "upload");
        QFile::remove(server.PathOf(kUploaded));
    };
    // One record for each contender and direction, filled by its measured runs. The report uses
    // these, so the medians that InterleavedMedians returns are dropped.
    STransferRuns oursDown, bareDown, openSshDown, oursUp, bareUp, openSshUp;
    // Being an optional, the load starts only when asked for and also ends if a failed check
    // leaves the function early.
    std::optional<CFullLoad> load;
    if (underLoad) {
        // Started only now, so that writing the sample and connecting do not run under load.
        load.emplace();
        // OpenSSH's own client is shown for comparison only, and not under load.
        InterleavedMedians(kLoadedRounds,
                           {
                               [&] {
                                   return MeasureTransfer(
                                       oursDown, [&] { ours.Transfer(target, kServed, true); }, downloaded);
                               },
                               [&] {
                                   return MeasureTransfer(
                                       bareDown, [&] { bare.Download(target, kServed); }, downloaded);
                               },
                               [&] {
                                   return MeasureTransfer(
                                       oursUp, [&] { ours.Transfer(source, kUploaded, false); }, uploaded);
                               },
                               [&] {
                                   return MeasureTransfer(
                                       bareUp, [&] { bare.Upload(source, kUploaded); }, uploaded);
                               },
                           });
        // The load ends before the figures are worked out and printed.
        load.reset();
        // Bytes by the median time: a median of 0.5 seconds gives 536,870,912 bytes a second, or
        // 512 MiB.
        const auto speed = [](const STransferRuns& run) { return kTransferBytes / Median(run.seconds); };
        // Both loaded lines carry the same 0.9 as the idle lines against bare libssh; only the
        // number of rounds differs.
        report.Print(
            SpeedLine("sftp: download 256 MiB, all cores busy, vs libssh", speed(oursDown), speed(bareDown), 0.9));
        report.Print(SpeedLine("sftp: upload 256 MiB, all cores busy, vs libssh", speed(oursUp), speed(bareUp), 0.9));
        return;
    }
    // The downloads of all three clients come before the uploads. OpenSSH's runs include starting
    // the process and logging in, which the other two did once beforehand.
    InterleavedMedians(kRounds,
                       {
                           [&] {
                               return MeasureTransfer(
                                   oursDown, [&] { ours.Transfer(target, kServed, true); }, downloaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   bareDown, [&] { bare.Download(target, kServed); }, downloaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   openSshDown, [&] { OpenSshTransfer(server, target, kServed, true); }, downloaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   oursUp, [&] { ours.Transfer(source, kUploaded, false); }, uploaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   bareUp, [&] { bare.Upload(source, kUploaded); }, uploaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   openSshUp, [&] { OpenSshTransfer(server, source, kUploaded, false); }, uploaded);
                           },
                       });

    const auto speed = [](const STransferRuns& run) { return kTransferBytes / Median(run.seconds); };
    report.Print(SpeedLine("sftp: download 256 MiB vs bare libssh", speed(oursDown), speed(bareDown), 0.9));
    // Memory is compared by the largest rise of any run, not the median, so that a single run with
    // a high peak still shows.
    report.Print(PeakMemoryLine("sftp: download peak memory vs bare libssh", Largest(oursDown.peakRise),
                                Largest(bareDown.peakRise), kMaxExtraPeak));
    // Not held to a limit, so the 0 is only a filler here and in the upload line below.
    report.Print(
        Unjudged(SpeedLine("sftp: download 256 MiB vs OpenSSH's sftp", speed(oursDown), speed(openSshDown), 0)));
    report.Print(SpeedLine("sftp: upload 256 MiB vs bare libssh", speed(oursUp), speed(bareUp), 0.9));
    report.Print(PeakMemoryLine("sftp: upload peak memory vs bare libssh", Largest(oursUp.peakRise),
                                Largest(bareUp.peakRise), kMaxExtraPeak));
    report.Print(Unjudged(SpeedLine("sftp: upload 256 MiB vs OpenSSH's sftp", speed(oursUp), speed(openSshUp), 0)));
}

// One row of the table in RunBench. The tree holds folders times filesPerFolder files.
struct SFolderCase {
    // Used with "sftp: " in front, both to select the case and to label its report lines, so it
    // should agree with the numbers beside it.
    QString name;
    int folders;
    int filesPerFolder;
    int minSize;
    int maxSize;
    /// Half the round trip; 0 for loopback without a relay.
    double oneWayDelay;
    int rounds;
    // The limit passed with our time and OpenSSH's, the same for both directions.
    double maxRatio;
};

/// A tree of small files down and up, through the client's folder transfer as a paste calls it, against OpenSSH's
/// sftp with get -r and put -r in the same rounds; every result is checked byte for byte.
void RunFolders(CBenchReport& report, const SFolderCase& folderCase)
{
    CSshServer server;
    Check(server.Start(), "OpenSSH did not start: " + server.Error());
    // The declaration order matters at the end: the client goes first, then the relay, then the
    // server, so neither end of a connection disappears beneath the client.
    std::optional<CDelayRelay> relay;
    int port = server.Port();
    if (folderCase.oneWayDelay > 0) {
        // The relay is given the delay of one direction: 0.010 seconds each way adds up to the 20
        // ms in the case's name. From here on both clients use the relay's port, so both pay the
        // same delay.
        relay.emplace(server.Port(), folderCase.oneWayDelay, CDelayRelay::EProtocol::Plain);
        Check(relay->Port() != 0, "the relay could not listen");
        port = relay->Port();
    }
    QTemporaryDir local;
    const QString source = local.filePath("source");
    const QString target = local.filePath("target");
    WriteSampleTree(source, folderCase.folders, folderCase.filesPerFolder, folderCase.minSize, folderCase.maxSize, 8);
    // The destination must not exist yet, since cp -r would then put the tree inside it as a
    // subfolder.
    RunTool("cp", {"-r", source, server.PathOf(kServedTree)});
    server.HandOver(kServedTree);
    COurClient client(server, port);

    // The clock covers the transfer alone, not the comparison or the removal. The removal is
    // needed for correctness too: OpenSSH's get -r and put -r copy into a folder that already
    // exists, so a leftover target would end up holding target/served and the comparison would
    // fail.
    const auto timed = [&](const std::function<void()>& transfer, const QString& result, const QString& who) {
        const double start = Now();
        transfer();
        const double elapsed = Now() - start;
        CheckSameTree(source, result, who);
        RemoveTree(result);
        return elapsed;
    };
    const QString uploaded = server.PathOf(kUploadedTree);
    // The order fixes the indexes used below: 0 and 1 are the downloads, ours and OpenSSH's, and 2
    // and 3 the uploads. OpenSSH's times include a login through the same port on each run, while
    // ours was connected beforehand.
    const std::vector<double> medians = InterleavedMedians(
        folderCase.rounds,
        {
            [&] { return timed([&] { client.TransferFolder(target, kServedTree, true); }, target, "ours"); },
            [&] {
                return timed([&] { OpenSshTransfer(server, target, kServedTree, true, port, true); }, target, "sftp");
            },
            [&] { return timed([&] { client.TransferFolder(source, kUploadedTree, false); }, uploaded, "ours"); },
            [&] {
                return timed([&] { OpenSshTransfer(server, source, kUploadedTree, false, port, true); }, uploaded,
                             "sftp");
            },
        });
    report.Print(
        TimeLine("sftp: " + folderCase.name + " down vs OpenSSH's sftp", medians[0], medians[1], folderCase.maxRatio));
    report.Print(
        TimeLine("sftp: " + folderCase.name + " up vs OpenSSH's sftp", medians[2], medians[3], folderCase.maxRatio));
}

} // namespace

// The idle transfers come first, then the loaded ones, then the folder cases. Each case builds its
// own server and temporary folder, so a failure leaves nothing behind that the next case depends
// on.
void RunBench(CBenchReport& report)
{
    for (const bool underLoad : {false, true}) {
        const QString name = underLoad ? "sftp: 256 MiB transfers, all cores busy" : "sftp: 256 MiB transfers";
        // The name tested here is also the one a failure is printed under, so a failed case can be
        // picked again by the same text.
        if (!Wanted(name))
            continue;
        try {
            RunTransfers(report, underLoad);
        } catch (const CBenchFailure& failure) {
            report.PrintFailure(name, failure.what());
        }
    }
    // The first case has 4 times 50 files and goes through the relay; the second has 20 times 50
    // and, with a delay of 0, connects straight to the server. File sizes run from 1,024 to 20,480
    // in both. The second gets more rounds, 9 against 5, and a wider limit, 1.2 against 1.0.
    const SFolderCase folderCases[] = {
        {"200 files in 4 folders, 20 ms", 4, 50, 1024, 20 * 1024, 0.010, 5, 1.0},
        {"1,000 files in 20 folders", 20, 50, 1024, 20 * 1024, 0, 9, 1.2},
    };
    for (const SFolderCase& folderCase : folderCases) {
        if (!Wanted("sftp: " + folderCase.name))
            continue;
        try {
            RunFolders(report, folderCase);
        } catch (const CBenchFailure& failure) {
            report.PrintFailure("sftp: " + folderCase.name, failure.what());
        }
    }
}
