#include "bench/common/Bench.h"
#include "bench/common/BenchMain.h"

#include "Clients/FTP/FtpClient.h"
#include "Clients/FTP/FtpListing.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/FileData.h"
#include "tests/support/ftp/FtpServers.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kTransferBytes = qint64(256) << 20;
constexpr int kTransferRounds = 9;
constexpr int kParseRounds = 5;
constexpr double kMaxExtraPeak = 16 << 20;

class COwner final : public QB::Explorer::IClientOwner {
public:
    void OnConnectionStateChanged(int) override {}
};

/// The client as the explorer uses it, connected once for all runs.
class COurClient {
public:
    explicit COurClient(const CFtpTestServer& server) : m_client(std::make_unique<CFtpClient>(&m_owner))
    {
        CConnectionRecord record = server.Record();
        Check(m_client->Connect(&record) == 1, "the FTP client did not connect");
    }

    void Download(const QString& local, const std::wstring& remote)
    {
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
    COwner m_owner;
    std::unique_ptr<CFtpClient> m_client;
};

using CCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

/// The URL of an absolute path on the server, whatever the login folder.
std::string UrlOf(const CFtpTestServer& server, const std::wstring& path)
{
    QString url = QString("ftp://127.0.0.1:%1/%2F").arg(server.Port());
    const QStringList segments = QString::fromStdWString(path).split('/', Qt::SkipEmptyParts);
    url += QString::fromLatin1(QUrl::toPercentEncoding(segments.join('/'), "/"));
    return url.toStdString();
}

/// libcurl with nothing but what a transfer needs: the reference that the client is held against.
void BareCurlTransfer(const CFtpTestServer& server, const QString& local, const std::wstring& remote, bool download)
{
    CCurl curl(curl_easy_init(), &curl_easy_cleanup);
    Check(curl != nullptr, "libcurl made no handle");
    CFile file(std::fopen(QFile::encodeName(local).constData(), download ? "wb" : "rb"), &std::fclose);
    Check(file != nullptr, "cannot open " + local);
    const std::string url = UrlOf(server, remote);
    const std::string login = QString::fromStdWString(server.User() + L":" + server.Password()).toStdString();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_USERPWD, login.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // The client's way through the protocol: passive without EPSV, and the path from the root in one go.
    curl_easy_setopt(curl.get(), CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Without callbacks of its own, libcurl writes and reads the FILE with fwrite and fread.
    if (download) {
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, file.get());
    } else {
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, file.get());
        curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(QFile(local).size()));
    }
    const CURLcode result = curl_easy_perform(curl.get());
    Check(result == CURLE_OK, QString("bare libcurl failed: ") + curl_easy_strerror(result));
    Check(std::fclose(file.release()) == 0, "cannot close " + local);
}

/// What one transfer took, and by how much it raised the peak of the resident set.
void RunTransfers(CBenchReport& report)
{
    CFtpTestServer server(EFtpServer::Proftpd, Value::kStandard);
    Check(server.Start(), "ProFTPD did not start: " + server.Error());
    QTemporaryDir local;
    const QString source = local.filePath("source.bin");
    const QString target = local.filePath("target.bin");
    WriteSampleFile(source, kTransferBytes, 5);
    Check(QFile::copy(source, server.DiskPath("served.bin")), "cannot give the server its file");
    const std::wstring served = server.RemotePath("served.bin");
    const std::wstring uploaded = server.RemotePath("uploaded.bin");
    COurClient client(server);

    STransferRuns oursDown, bareDown, oursUp, bareUp;
    const auto downloaded = [&] {
        CheckSameBytes(source, target, "download");
        QFile::remove(target);
    };
    const auto upload = [&] {
        CheckSameBytes(source, server.DiskPath("uploaded.bin"), "upload");
        QFile::remove(server.DiskPath("uploaded.bin"));
    };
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
    const auto speed = [](const STransferRuns& run) { return kTransferBytes / Median(run.seconds); };
    report.Print(SpeedLine("ftp: download 256 MiB vs bare libcurl", speed(oursDown), speed(bareDown), 0.9));
    report.Print(PeakMemoryLine("ftp: download peak memory vs bare libcurl", Largest(oursDown.peakRise),
                                Largest(bareDown.peakRise), kMaxExtraPeak));
    report.Print(SpeedLine("ftp: upload 256 MiB vs bare libcurl", speed(oursUp), speed(bareUp), 0.9));
    report.Print(PeakMemoryLine("ftp: upload peak memory vs bare libcurl", Largest(oursUp.peakRise),
                                Largest(bareUp.peakRise), kMaxExtraPeak));
}

/// A long listing of that many entries as servers send it: files, folders and links, dates with and without a year.
QString UnixListing(int count)
{
    QString text;
    text.reserve(count * 72);
    text += QString("total %1\r\n").arg(count * 8);
    for (int index = 0; index < count; ++index) {
        const QString name = QString("entry %1 of the site.html").arg(index, 6, 10, QChar('0'));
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
    text += "type=cdir;modify=20240301120000;perm=flcdmpe; .\r\n";
    for (int index = 0; index < count; ++index) {
        const bool folder = index % 5 == 0;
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
    const QDateTime now = QDateTime::currentDateTime();
    const double start = Now();
    ParseListing(
        text, mode, L"/site", entries, [](const std::wstring&) {}, now);
    const double elapsed = Now() - start;
    Check(entries.Size() == count, QString("the parser gave %1 entries of %2").arg(entries.Size()).arg(count));
    return elapsed;
}

void RunParser(CBenchReport& report, const QString& name, EListingMode mode, QString (*listing)(int))
{
    const QString small = listing(10000);
    const QString large = listing(100000);
    const std::vector<double> medians = InterleavedMedians(kParseRounds, {
                                                                             [&] { return Parse(small, mode, 10000); },
                                                                             [&] { return Parse(large, mode, 100000); },
                                                                         });
    report.Print(TimeLine(name, medians[1], medians[0], 12));
}

} // namespace

void RunBench(CBenchReport& report)
{
    try {
        RunTransfers(report);
    } catch (const CBenchFailure& failure) {
        report.PrintFailure("ftp: transfers", failure.what());
    }
    try {
        RunParser(report, "ftp: parse 100,000 long-list lines vs 10,000", EListingMode::LongList, UnixListing);
        RunParser(report, "ftp: parse 100,000 MLSD lines vs 10,000", EListingMode::Mlsd, MlsdListing);
    } catch (const CBenchFailure& failure) {
        report.PrintFailure("ftp: parse", failure.what());
    }
}
