// Moves 256 MiB each way between a local folder and an OpenSSH server on 127.0.0.1: through the client, through a bare
// libssh loop with the client's options and block size, and through OpenSSH's own sftp program. The client is to reach
// 0.9 of the bare loop's speed, with its peak memory up by less than 16 MiB.

#include "Clients/SFTP/SFtpClient.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Host/HostApplication.h"
#include "tests/support/ssh/SshServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kSize = 256LL << 20;
constexpr int kBlock = 16384;
constexpr double kMiB = 1 << 20;
constexpr double kLeastShare = 0.9;
constexpr qint64 kMostMemoryKiB = 16 * 1024;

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

/// MiB per second.
double Measure(const std::function<bool()>& work)
{
    QElapsedTimer clock;
    clock.start();
    if (!work()) {
        std::fprintf(stderr, "a transfer failed\n");
        std::exit(1);
    }
    return kSize / kMiB / (clock.nsecsElapsed() / 1e9);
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

/// What the client does for a transfer, without anything around it.
class CBareLoop {
public:
    explicit CBareLoop(const CSshServer& server)
    {
        const int port = server.Port();
        const int noDelay = 1;
        const QByteArray knownHosts = QFile::encodeName(QDir::homePath() + "/.ssh/known_hosts");
        ssh_options_set(m_ssh, SSH_OPTIONS_HOST, "127.0.0.1");
        ssh_options_set(m_ssh, SSH_OPTIONS_PORT, &port);
        ssh_options_set(m_ssh, SSH_OPTIONS_USER, CSshServer::User().toUtf8().constData());
        ssh_options_set(m_ssh, SSH_OPTIONS_NODELAY, &noDelay);
        ssh_options_set(m_ssh, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
        if (ssh_connect(m_ssh) != SSH_OK ||
            ssh_userauth_password(m_ssh, nullptr, CSshServer::Password().toUtf8().constData()) != SSH_AUTH_SUCCESS ||
            !(m_sftp = sftp_new(m_ssh)) || sftp_init(m_sftp) != SSH_OK) {
            std::fprintf(stderr, "bare libssh: %s\n", ssh_get_error(m_ssh));
            std::exit(1);
        }
    }
    ~CBareLoop()
    {
        sftp_free(m_sftp);
        ssh_disconnect(m_ssh);
        ssh_free(m_ssh);
    }

    bool Download(const QString& remote, const QString& local)
    {
        sftp_file file = sftp_open(m_sftp, remote.toUtf8().constData(), O_RDONLY, 0);
        QFile target(local);
        if (!file || !target.open(QIODevice::WriteOnly))
            return false;
        std::vector<char> block(kBlock);
        ssize_t read;
        while ((read = sftp_read(file, block.data(), kBlock)) > 0)
            target.write(block.data(), read);
        return sftp_close(file) == SSH_OK && read == 0;
    }

    bool Upload(const QString& local, const QString& remote)
    {
        QFile source(local);
        sftp_file file = sftp_open(m_sftp, remote.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (!file || !source.open(QIODevice::ReadOnly))
            return false;
        std::vector<char> block(kBlock);
        qint64 read;
        while ((read = source.read(block.data(), kBlock)) > 0)
            sftp_write(file, block.data(), read);
        return sftp_close(file) == SSH_OK;
    }

private:
    ssh_session m_ssh = ssh_new();
    sftp_session m_sftp = nullptr;
};

double MeasureOpenSsh(const CSshServer& server, const QString& command)
{
    QTemporaryDir folder;
    QFile batch(folder.filePath("batch"));
    batch.open(QIODevice::WriteOnly);
    batch.write(command.toUtf8() + '\n');
    batch.close();
    QProcess sftp;
    return Measure([&] {
        sftp.start("sftp", {"-q", "-F", "/dev/null", "-b", batch.fileName(), "-P", QString::number(server.Port()), "-i",
                            server.KeyFile(false), "-o", "IdentitiesOnly=yes", "-o",
                            "UserKnownHostsFile=" + QDir::homePath() + "/.ssh/known_hosts", "-o",
                            "StrictHostKeyChecking=accept-new", CSshServer::User() + "@127.0.0.1"});
        return sftp.waitForFinished(-1) && sftp.exitCode() == 0;
    });
}

void Report(const char* direction, double client, double bare, double openSsh)
{
    std::printf("%-9s client %8.1f MiB/s   bare libssh %8.1f MiB/s   share %.2f (at least %.2f)   OpenSSH sftp %8.1f "
                "MiB/s\n",
                direction, client, bare, client / bare, kLeastShare, openSsh);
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

    CSshServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.Error()));
        return 1;
    }
    QTemporaryDir local;
    const QString source = local.filePath("source.bin");
    WriteRandomFile(source);
    WriteRandomFile(server.PathOf("remote.bin"));
    server.HandOver("remote.bin");

    COwner owner;
    CSFtpClient client(&owner);
    CConnectionRecord record;
    record.SetProperty(Key::kHostName, L"127.0.0.1");
    record.SetProperty(Key::kPortNumber, std::to_wstring(server.Port()));
    record.SetProperty(Key::kUserName, CSshServer::User().toStdWString());
    record.SetProperty(Key::kPassword, CSshServer::Password().toStdWString());
    if (!client.Connect(&record))
        return 1;

    CBareLoop bare(server);
    // Each way twice, in turns, and the better of each: the first round also fills the caches.
    double clientDown = 0;
    double clientUp = 0;
    double bareDown = 0;
    double bareUp = 0;
    const qint64 memoryBefore = PeakMemoryKiB();
    qint64 memoryGrowth = 0;
    for (int round = 0; round < 2; ++round) {
        int batch = 0;
        const qint64 peakBefore = PeakMemoryKiB();
        clientDown = std::max(clientDown, Measure([&] {
                                  return client.Transfer(local.filePath("down.bin").toStdWString(), L"/remote.bin", 0,
                                                         1, 0, 1, &batch, 0);
                              }));
        clientUp = std::max(clientUp, Measure([&] {
                                return client.Transfer(source.toStdWString(), L"/up.bin", 0, 0, 0, 1, &batch, 0);
                            }));
        memoryGrowth = std::max(memoryGrowth, PeakMemoryKiB() - peakBefore);
        bareDown = std::max(
            bareDown, Measure([&] { return bare.Download(server.PathOf("remote.bin"), local.filePath("b.bin")); }));
        bareUp = std::max(bareUp, Measure([&] { return bare.Upload(source, server.PathOf("bare_up.bin")); }));
    }
    memoryGrowth = std::max(memoryGrowth, PeakMemoryKiB() - memoryBefore);

    const double openSshDown = MeasureOpenSsh(server, "get remote.bin " + local.filePath("o.bin"));
    const double openSshUp = MeasureOpenSsh(server, "put " + source + " openssh_up.bin");

    Report("download", clientDown, bareDown, openSshDown);
    Report("upload", clientUp, bareUp, openSshUp);
    std::printf("peak memory of the client's transfers up by %lld KiB (less than %lld)\n",
                static_cast<long long>(memoryGrowth), static_cast<long long>(kMostMemoryKiB));
    const bool met =
        clientDown >= kLeastShare * bareDown && clientUp >= kLeastShare * bareUp && memoryGrowth < kMostMemoryKiB;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
