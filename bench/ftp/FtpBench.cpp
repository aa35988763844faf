// Moves 256 MiB each way between a local folder and vsftpd on 127.0.0.1, through the client and through the curl
// program with the client's options, which is libcurl without anything around it. The client is to reach 0.9 of
// curl's speed, with its peak memory up by less than 16 MiB. Then parses long listings: 100,000 lines are to take at
// most 12 times as long as 10,000.

#include "Clients/FTP/FtpClient.h"
#include "Clients/FTP/FtpListing.h"
#include "Host/HostApplication.h"
#include "tests/support/ftp/FtpServers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kSize = 256LL << 20;
constexpr double kMiB = 1 << 20;
constexpr double kLeastShare = 0.9;
constexpr qint64 kMostMemoryKiB = 16 * 1024;
constexpr double kMostParseRatio = 12;

class COwner final : public QB::Explorer::IClientOwner {
public:
    void OnConnectionStateChanged(int /*connected*/) override {}
};

qint64 PeakMemoryKiB()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

double Seconds(const std::function<bool()>& work)
{
    QElapsedTimer clock;
    clock.start();
    if (!work()) {
        std::fprintf(stderr, "a transfer failed\n");
        std::exit(1);
    }
    return clock.nsecsElapsed() / 1e9;
}

/// MiB per second.
double Measure(const std::function<bool()>& work)
{
    return kSize / kMiB / Seconds(work);
}

void WriteRandomFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    std::vector<quint32> block(1 << 18);
    for (qint64 written = 0; written < kSize; written += block.size() * sizeof(quint32)) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        file.write(reinterpret_cast<const char*>(block.data()), block.size() * sizeof(quint32));
    }
}

/// The curl program with the options that the client sets: passive without EPSV, and the path from the root.
bool RunCurl(const CFtpTestServer& server, const QString& remote, const QStringList& direction)
{
    const QString url = QString("ftp://127.0.0.1:%1/%2F").arg(server.Port()) +
                        QUrl::toPercentEncoding(QString::fromStdWString(server.RemotePath(remote)).mid(1), "/");
    QProcess curl;
    curl.start("curl",
               QStringList{"-s", "-S", "--ftp-method", "nocwd", "--disable-epsv", "-u", "anonymous:", url} + direction);
    return curl.waitForFinished(-1) && curl.exitCode() == 0;
}

void Report(const char* direction, double client, double bare)
{
    std::printf("%-9s client %8.1f MiB/s   curl %8.1f MiB/s   share %.2f (at least %.2f)\n", direction, client, bare,
                client / bare, kLeastShare);
}

QString LongListing(int lines)
{
    QString text;
    text.reserve(lines * 64);
    text += "total 123\r\n";
    for (int line = 0; line < lines; ++line)
        text += QString("-rw-r--r--    1 1000     1000        %1 Mar  5 14:15 file number %2.html\r\n")
                    .arg(line * 37)
                    .arg(line);
    return text;
}

/// Seconds for one parse, the best of three.
double ParseSeconds(const QString& text)
{
    struct SCount final : QB::Explorer::IFilesDataArray {
        void Clear() override { count = 0; }
        void Add(CFileData /*entry*/) override { ++count; }
        int Size() const override { return count; }
        int count = 0;
    };
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        SCount entries;
        best = std::min(best, Seconds([&] {
                            ParseListing(
                                text, EListingMode::LongList, L"/www", entries, [](const std::wstring&) {},
                                QDateTime::currentDateTime());
                            return entries.count > 0;
                        }));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    SHostOptions options;
    options.settingsFolder = home.path() + "/settings";
    options.useKeyring = false;
    options.showMainWindow = false;
    CHostApplication host(argc, argv, options);

    CFtpTestServer server(EFtpServer::Vsftpd, L"Standard");
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.Error()));
        return 1;
    }
    QTemporaryDir local;
    const QString source = local.filePath("source.bin");
    WriteRandomFile(source);
    WriteRandomFile(server.DiskPath("remote.bin"));

    COwner owner;
    CFtpClient client(&owner);
    CConnectionRecord record = server.Record();
    if (!client.Connect(&record))
        return 1;

    // Each way twice, in turns, and the better of each: the first round also fills the caches.
    double clientDown = 0;
    double clientUp = 0;
    double bareDown = 0;
    double bareUp = 0;
    const qint64 memoryBefore = PeakMemoryKiB();
    for (int round = 0; round < 2; ++round) {
        int batch = 0;
        clientDown = std::max(clientDown, Measure([&] {
                                  return client.Transfer(local.filePath("down.bin").toStdWString(),
                                                         server.RemotePath("remote.bin"), 0, 1, 0, 1, &batch, 0);
                              }));
        clientUp = std::max(clientUp, Measure([&] {
                                return client.Transfer(source.toStdWString(), server.RemotePath("up.bin"), 0, 0, 0, 1,
                                                       &batch, 0);
                            }));
        bareDown = std::max(bareDown, Measure([&] {
                                return RunCurl(server, "remote.bin", {"-o", local.filePath("bare.bin")});
                            }));
        bareUp = std::max(bareUp, Measure([&] { return RunCurl(server, "bare_up.bin", {"-T", source}); }));
    }
    const qint64 memoryGrowth = PeakMemoryKiB() - memoryBefore;

    const double small = ParseSeconds(LongListing(10000));
    const double large = ParseSeconds(LongListing(100000));

    Report("download", clientDown, bareDown);
    Report("upload", clientUp, bareUp);
    std::printf("peak memory of the client's transfers up by %lld KiB (less than %lld)\n",
                static_cast<long long>(memoryGrowth), static_cast<long long>(kMostMemoryKiB));
    std::printf("parsing 10,000 lines %.3f s, 100,000 lines %.3f s: %.1f times (at most %.0f)\n", small, large,
                large / small, kMostParseRatio);
    const bool met = clientDown >= kLeastShare * bareDown && clientUp >= kLeastShare * bareUp &&
                     memoryGrowth < kMostMemoryKiB && large <= kMostParseRatio * small;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
