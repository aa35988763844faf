/*
 * Measures the FTP client against other programs on a local ProFTPD: single large files against
 * bare libcurl, with idle and with busy cores, and trees of small files against lftp's mirror,
 * directly or through the delaying relay. It also measures the listing parser against itself on a
 * ten times longer text. The runs of a comparison take turns within each round, and each result is
 * compared with its source and then removed, so the next run starts from the same state. RunBench
 * catches failures group by group, so one that fails does not keep the later ones from running.
 */
#include "bench/common/Bench.h"
#include "bench/common/BenchMain.h"

#include "Clients/FTP/FtpClient.h"
#include "Clients/FTP/FtpListing.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/FileData.h"
#include "bench/common/Relay.h"
#include "tests/support/ftp/FtpServers.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr qint64 kTransferBytes = qint64(256) << 20;
constexpr int kTransferRounds = 9;
constexpr int kParseRounds = 5;
constexpr double kMaxExtraPeak = 16 << 20;

// The client asks for an owner to report to; the benchmark has no use for the reports and drops
// them.
class COwner final : public QB::Explorer::IClientOwner {
public:
    void OnConnectionStateChanged(int) override {}
};

/// The client as the explorer uses it, connected once for all runs.
class COurClient {
public:
    /// Through another port than the server's own when one is given: a relay's.
    explicit COurClient(const CFtpTestServer& server, int port = 0) : m_client(std::make_unique<CFtpClient>(&m_owner))
    {
        // The server's own record, with its port replaced when the traffic is to pass through a
        // relay. Port 0 leaves the record as it is.
        CConnectionRecord record = server.Record();
        if (port)
            record.SetProperty(Key::kPortNumber, std::to_wstring(port));
        Check(m_client->Connect(&record) == 1, "the FTP client did not connect");
    }

    /// A folder with all that it holds, as a paste hands it over: with the questions and the progress display.
    void TransferFolder(const QString& local, const std::wstring& remote, bool download)
    {
        int batch = 0;
        // The client reports success as 1. The fourth argument sets the direction, 1 for down and
        // 0 for up. The local path comes first either way, so it is the target of a download and
        // the source of an upload.
        Check(m_client->Transfer(local.toStdWString(), remote, 1, download ? 1 : 0, 1, 1, &batch, 0) == 1,
              QString("the FTP client's folder %1 failed").arg(download ? "download" : "upload"));
    }

    void Download(const QString& local, const std::wstring& remote)
    {
        // A new counter for each call, so no transfer starts with what an earlier one left in it.
        int batch = 0;
        Check(m_client->Transfer(local.toStdWString(), remote, 0, 1, 0, 0, &batch, 0) == 1,
              "the FTP client's download failed");
    }

    void Upload(const QString& local, const std::wstring& remote)
    {
        int batch = 0;
        Check(m_client->Transfer(local.toStdWString(), remote, 0, 0, 0, 0, &batch, 0) == 1,
              "the FTP client's upload failed");
    }

private:
    // Declared before the client, which is given its address: members are built in this order and
    // destroyed in reverse, so the owner is there for the client's whole life.
    COwner m_owner;
    std::unique_ptr<CFtpClient> m_client;
};

using CCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

/// The URL of an absolute path on the server, whatever the login folder.
std::string UrlOf(const CFtpTestServer& server, const std::wstring& path)
{
    // An FTP URL's path starts at the login folder unless it begins with an encoded slash, which
    // the %2F is. Only one argument may be filled in here, as a second would take the "%2" for its
    // place.
    QString url = QString("ftp://127.0.0.1:%1/%2F").arg(server.Port());
    const QStringList segments = QString::fromStdWString(path).split('/', Qt::SkipEmptyParts);
    // Slashes stay as they are and other special characters are encoded: /srv/a b.bin ends up as
    // %2Fsrv/a%20b.bin.
    url += QString::fromLatin1(QUrl::toPercentEncoding(segments.join('/'), "/"));
    return url.toStdString();
}

/// libcurl with nothing but what a transfer needs: the reference that the client is held against.
void BareCurlTransfer(const CFtpTestServer& server, const QString& local, const std::wstring& remote, bool download)
{
    // A new handle for each transfer means a new connection and login each time, which count in
    // the reference's time. The smart pointers free the handle and the file when a check fails on
    // the way.
    CCurl curl(curl_easy_init(), &curl_easy_cleanup);
    Check(curl != nullptr, "libcurl made no handle");
    CFile file(std::fopen(QFile::encodeName(local).constData(), download ? "wb" : "rb"), &std::fclose);
    Check(file != nullptr, "cannot open " + local);
    const std::string url = UrlOf(server, remote);
    const std::string login = QString::fromStdWString(server.User() + L":" + server.Password()).toStdString();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_USERPWD, login.c_str());
    // Keeps libcurl from using signals, which would reach the whole process.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // The client's way through the protocol: passive without EPSV, and the path from the root in one go.
    curl_easy_setopt(curl.get(), CURLOPT_FTP_USE_EPSV, 0L);
    // curl_easy_setopt takes its value as a variable argument and cannot convert it, so each one
    // must have the exact type that the option expects, here a long.
    curl_easy_setopt(curl.get(), CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Without callbacks of its own, libcurl writes and reads the FILE with fwrite and fread.
    if (download) {
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, file.get());
    } else {
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, file.get());
        // libcurl cannot ask a FILE for its length, so the size is given to it.
        curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(QFile(local).size()));
    }
    const CURLcode result = curl_easy_perform(curl.get());
    Check(result == CURLE_OK, QString("bare libcurl failed: ") + curl_easy_strerror(result));
    // The last buffered bytes are written only on closing, so this can fail after a good transfer.
    // release() hands the file over; left to the smart pointer, the result of fclose would be
    // lost.
    Check(std::fclose(file.release()) == 0, "cannot close " + local);
}

/// What one transfer took, and by how much it raised the peak of the resident set. Under load, threads of the
/// benchmark's own keep every core busy meanwhile, for ours and the reference alike.
void RunTransfers(CBenchReport& report, bool underLoad)
{
    CFtpTestServer server(EFtpServer::Proftpd, Value::kStandard);
    Check(server.Start(), "ProFTPD did not start: " + server.Error());
    QTemporaryDir local;
    const QString source = local.filePath("source.bin");
    const QString target = local.filePath("target.bin");
    // One source serves both directions. The server gets a copy on its disk for the downloads, and
    // each upload is compared with the original.
    WriteSampleFile(source, kTransferBytes, 5);
    Check(QFile::copy(source, server.DiskPath("served.bin")), "cannot give the server its file");
    const std::wstring served = server.RemotePath("served.bin");
    const std::wstring uploaded = server.RemotePath("uploaded.bin");
    // Connected before any load starts and before the first measurement, so its login is in none
    // of the figures.
    COurClient client(server);

    STransferRuns oursDown, bareDown, oursUp, bareUp;
    // Empty unless the cores are to be busy, so both variants share the code below. It starts only
    // after the files are made and the client is connected.
    std::optional<CFullLoad> load;
    if (underLoad)
        load.emplace();
    const auto downloaded = [&] {
        CheckSameBytes(source, target, "download");
        // Without the removal, a later run that wrote nothing could pass the check with the file
        // of an earlier one.
        QFile::remove(target);
    };
    const auto upload = [&] {
        CheckSameBytes(source, server.DiskPath("uploaded.bin"), "upload");
        QFile::remove(server.DiskPath("uploaded.bin"));
    };
    // The medians returned here are not needed: each run leaves its time and its memory peak in
    // its own STransferRuns, and the lines below are made from those.
    InterleavedMedians(kTransferRounds,
                       {
                           [&] {
                               return MeasureTransfer(
                                   oursDown, [&] { client.Download(target, served); }, downloaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   bareDown, [&] { BareCurlTransfer(server, target, served, true); }, downloaded);
                           },
                           [&] {
                               return MeasureTransfer(
                                   oursUp, [&] { client.Upload(source, uploaded); }, upload);
                           },
                           [&] {
                               return MeasureTransfer(
                                   bareUp, [&] { BareCurlTransfer(server, source, uploaded, false); }, upload);
                           },
                       });
    // The load ends before the results are worked out and printed.
    load.reset();
    // Bytes per second at the median time: 268435456 bytes in 2 seconds are 134217728, or 128 MiB.
    const auto speed = [](const STransferRuns& run) { return kTransferBytes / Median(run.seconds); };
    if (underLoad) {
        report.Print(
            SpeedLine("ftp: download 256 MiB, all cores busy, vs libcurl", speed(oursDown), speed(bareDown), 0.9));
        report.Print(SpeedLine("ftp: upload 256 MiB, all cores busy, vs libcurl", speed(oursUp), speed(bareUp), 0.9));
        // Under load only the speeds are reported; the memory lines belong to the run without it.
        return;
    }
    report.Print(SpeedLine("ftp: download 256 MiB vs bare libcurl", speed(oursDown), speed(bareDown), 0.9));
    // Memory is judged by the largest rise of all rounds, not by the median, so a single high peak
    // is enough to show.
    report.Print(PeakMemoryLine("ftp: download peak memory vs bare libcurl", Largest(oursDown.peakRise),
                                Largest(bareDown.peakRise), kMaxExtraPeak));
    report.Print(SpeedLine("ftp: upload 256 MiB vs bare libcurl", speed(oursUp), speed(bareUp), 0.9));
    report.Print(PeakMemoryLine("ftp: upload peak memory vs bare libcurl", Largest(oursUp.peakRise),
                                Largest(bareUp.peakRise), kMaxExtraPeak));
}

/// lftp's mirror, as a new user would run it against a plain FTP server; it logs in on every run.
void LftpMirror(const CFtpTestServer& server, int port, const QString& local, const std::wstring& remote, bool download)
{
    const QString remotePath = QString::fromStdWString(remote);
    // With -R the mirror goes from the local folder to the server, and the source still comes
    // first, so the two paths change places.
    const QString mirror = download ? QString("mirror \"%1\" \"%2\"").arg(remotePath, local)
                                    : QString("mirror -R \"%1\" \"%2\"").arg(local, remotePath);
    // The server offers TLS with a certificate of the tests' own, which lftp would take up and then refuse.
    const QString script = QString("set ftp:ssl-allow no; set cmd:fail-exit yes; set net:max-retries 1; "
                                   "open --env-password -u %1 -p %2 127.0.0.1; %3")
                               .arg(QString::fromStdWString(server.User()))
                               .arg(port)
                               .arg(mirror);
    // The password goes through the environment, where --env-password looks for it, and so stays
    // off the command line.
    RunTool("lftp", {"-c", script}, {}, {"LFTP_PASSWORD=" + QString::fromStdWString(server.Password())});
}

/// The commands per file of one run of each kind, by the relay's count, for the trace that QB_BENCH_VERBOSE asks for.
void PrintCommands(const QString& what, const std::map<std::string, int>& counts, int runs, int files)
{
    if (!qEnvironmentVariableIsSet("QB_BENCH_VERBOSE"))
        return;
    QStringList parts;
    double total = 0;
    for (const auto& [verb, count] : counts) {
        // 1200 commands of one verb in 5 runs over 200 files are 1200 / 5 / 200 = 1.20 for each
        // file. The cast comes first, since whole-number division would drop the fraction.
        const double perFile = static_cast<double>(count) / runs / files;
        total += perFile;
        parts << QString("%1 %2").arg(QString::fromStdString(verb)).arg(perFile, 0, 'f', 2);
    }
    std::fprintf(stderr, "  commands per file, %s: %.2f (%s)\n", qPrintable(what), total, qPrintable(parts.join(", ")));
}

// One comparison with its limits. The tree holds folders times filesPerFolder files, and the sizes
// are in bytes.
struct SFolderCase {
    QString name;
    int folders;
    int filesPerFolder;
    int minSize;
    int maxSize;
    /// Half the round trip; 0 for loopback without a relay.
    double oneWayDelay;
    int rounds;
    double maxRatio;
};

/// A tree of small files down and up, through the client's folder transfer as a paste calls it, against lftp's mirror
/// in the same rounds; every result is checked byte for byte.
void RunFolders(CBenchReport& report, const SFolderCase& folderCase)
{
    CFtpTestServer server(EFtpServer::Proftpd, Value::kStandard);
    Check(server.Start(), "ProFTPD did not start: " + server.Error());
    // Declared after the server and before the client, so the client goes first at the end, then
    // the relay, then the server that both lead to.
    std::optional<CDelayRelay> relay;
    int port = server.Port();
    if (folderCase.oneWayDelay > 0) {
        relay.emplace(server.Port(), folderCase.oneWayDelay, CDelayRelay::EProtocol::Ftp);
        Check(relay->Port() != 0, "the relay could not listen");
        // From here on the client and lftp use the same port, so both meet the same delay.
        port = relay->Port();
    }
    QTemporaryDir local;
    const QString source = local.filePath("source");
    const QString target = local.filePath("target");
    WriteSampleTree(source, folderCase.folders, folderCase.filesPerFolder, folderCase.minSize, folderCase.maxSize, 7);
    // served must not exist yet: cp -r would then put the tree inside it, one level too deep for
    // the comparison.
    RunTool("cp", {"-r", source, server.DiskPath("served")});
    const std::wstring served = server.RemotePath("served");
    const std::wstring uploaded = server.RemotePath("uploaded");
    COurClient client(server, port);
    const int files = folderCase.folders * folderCase.filesPerFolder;

    // One map for each kind of run, in the order of the names in kWho. Without a relay they stay
    // empty.
    std::map<std::string, int> commands[4];
    const auto timed = [&](int kind, const std::function<void()>& transfer, const QString& result) {
        if (relay)
            relay->TakeCommandCounts();
        const double start = Now();
        transfer();
        // The clock stops before the counts are fetched and the trees compared, so neither is part
        // of the result.
        const double elapsed = Now() - start;
        if (relay) {
            for (const auto& [verb, count] : relay->TakeCommandCounts())
                commands[kind][verb] += count;
        }
        static const char* const kWho[] = {"ours down", "lftp down", "ours up", "lftp up"};
        CheckSameTree(source, result, kWho[kind]);
        // A folder that is still there would leave lftp's mirror with files it can skip and the
        // client with files to replace.
        RemoveTree(result);
        return elapsed;
    };
    const QString uploadedOnDisk = server.DiskPath("uploaded");
    const std::vector<double> medians = InterleavedMedians(
        folderCase.rounds, {
                               [&] {
                                   return timed(
                                       0, [&] { client.TransferFolder(target, served, true); }, target);
                               },
                               [&] {
                                   return timed(
                                       1, [&] { LftpMirror(server, port, target, served, true); }, target);
                               },
                               [&] {
                                   return timed(
                                       2, [&] { client.TransferFolder(source, uploaded, false); }, uploadedOnDisk);
                               },
                               [&] {
                                   // The result is looked for on the server's disk, not fetched
                                   // back, so a fault in a download cannot hide one in an upload.
                                   return timed(
                                       3, [&] { LftpMirror(server, port, source, uploaded, false); }, uploadedOnDisk);
                               },
                           });
    PrintCommands("ours down", commands[0], folderCase.rounds, files);
    PrintCommands("lftp down", commands[1], folderCase.rounds, files);
    PrintCommands("ours up", commands[2], folderCase.rounds, files);
    PrintCommands("lftp up", commands[3], folderCase.rounds, files);
    // The medians come in the order in which the runs were passed: 0 and 1 are the downloads, 2
    // and 3 the uploads, ours before lftp's.
    report.Print(TimeLine("ftp: " + folderCase.name + " down vs lftp", medians[0], medians[1], folderCase.maxRatio));
    report.Print(TimeLine("ftp: " + folderCase.name + " up vs lftp", medians[2], medians[3], folderCase.maxRatio));
}

/// A long listing of that many entries as servers send it: files, folders and links, dates with and without a year.
QString UnixListing(int count)
{
    QString text;
    text.reserve(count * 72);
    // A line that is no entry. Parse expects exactly count entries, so the parser has to pass over
    // it.
    text += QString("total %1\r\n").arg(count * 8);
    for (int index = 0; index < count; ++index) {
        // The name has spaces in it, so splitting a line at its spaces does not yield the name in
        // one piece.
        const QString name = QString("entry %1 of the site.html").arg(index, 6, 10, QChar('0'));
        // Four kinds take turns: a file dated without a year, a folder with one, a link without
        // one and a file with one, its owner and group given as numbers. Of 10,000 entries each
        // kind has 2500.
        switch (index % 4) {
        case 0:
            text += QString("-rw-r--r--    1 web      web        %1 Dec  5 12:%2 %3\r\n")
                        .arg(index * 37 % 100000, 8)
                        .arg(index % 60, 2, 10, QChar('0'))
                        .arg(name);
            break;
        case 1:
            text += "drwxr-xr-x    2 web      web            4096 Mar 14  2021 " + name + "\r\n";
            break;
        case 2:
            text += "lrwxrwxrwx    1 web      web              11 Jan 31 08:15 " + name + " -> target.html\r\n";
            break;
        default:
            text += QString("-rw-------    1 1000     1000   %1 Oct 17  2019 %2\r\n").arg(index * 1009, 10).arg(name);
        }
    }
    return text;
}

QString MlsdListing(int count)
{
    QString text;
    text.reserve(count * 80);
    // Describes the listed folder itself. It is not among the count entries, so the parser must
    // leave it out.
    text += "type=cdir;modify=20240301120000;perm=flcdmpe; .\r\n";
    for (int index = 0; index < count; ++index) {
        const bool folder = index % 5 == 0;
        // The facts end at the first space and the name follows. This name holds a semicolon and
        // more spaces, so a parser that looked for the last of either would cut it short.
        text += QString("type=%1;size=%2;modify=20240301%3;UNIX.mode=0644; entry %4; of the site.html\r\n")
                    .arg(folder ? "dir" : "file")
                    .arg(index * 37)
                    .arg(100000 + index % 100000, 6, 10, QChar('0'))
                    .arg(index, 6, 10, QChar('0'));
    }
    return text;
}

double Parse(const QString& text, EListingMode mode, int count)
{
    CFileDataArray entries;
    // Entries without a year need a present to be placed against. It is read once and passed in,
    // outside the timed part.
    const QDateTime now = QDateTime::currentDateTime();
    const double start = Now();
    ParseListing(
        text, mode, L"/site", entries, [](const std::wstring&) {}, now);
    const double elapsed = Now() - start;
    // The number of entries shows that none was dropped and that the extra first line was not
    // taken for one.
    Check(entries.Size() == count, QString("the parser gave %1 entries of %2").arg(entries.Size()).arg(count));
    return elapsed;
}

void RunParser(CBenchReport& report, const QString& name, EListingMode mode, QString (*listing)(int))
{
    // Both texts are made before the first round, so building them is not timed and each round
    // parses the same input.
    const QString small = listing(10000);
    const QString large = listing(100000);
    const std::vector<double> medians = InterleavedMedians(kParseRounds, {
                                                                             [&] { return Parse(small, mode, 10000); },
                                                                             [&] { return Parse(large, mode, 100000); },
                                                                         });
    // Ten times the lines may take up to 12 times as long. Time that grows with the length gives
    // about 10, time that grows with its square about 100.
    report.Print(TimeLine(name, medians[1], medians[0], 12));
}

} // namespace

void RunBench(CBenchReport& report)
{
    for (const bool underLoad : {false, true}) {
        const QString name = underLoad ? "ftp: 256 MiB transfers, all cores busy" : "ftp: 256 MiB transfers";
        // A group that is not asked for is passed over before its server starts and its files are
        // written.
        if (!Wanted(name))
            continue;
        try {
            RunTransfers(report, underLoad);
        } catch (const CBenchFailure& failure) {
            report.PrintFailure(name, failure.what());
        }
    }
    const SFolderCase folderCases[] = {
        {"200 files in 4 folders, 20 ms", 4, 50, 1024, 20 * 1024, 0.010, 5, 1.0},
        {"1,000 files in 20 folders", 20, 50, 1024, 20 * 1024, 0, 9, 1.2},
    };
    for (const SFolderCase& folderCase : folderCases) {
        if (!Wanted("ftp: " + folderCase.name))
            continue;
        try {
            RunFolders(report, folderCase);
        } catch (const CBenchFailure& failure) {
            report.PrintFailure("ftp: " + folderCase.name, failure.what());
        }
    }
    if (!Wanted("ftp: parse"))
        return;
    // Both listings share one try, so a failure in the first also skips the second.
    try {
        RunParser(report, "ftp: parse 100,000 long-list lines vs 10,000", EListingMode::LongList, UnixListing);
        RunParser(report, "ftp: parse 100,000 MLSD lines vs 10,000", EListingMode::Mlsd, MlsdListing);
    } catch (const CBenchFailure& failure) {
        report.PrintFailure("ftp: parse", failure.what());
    }
}
