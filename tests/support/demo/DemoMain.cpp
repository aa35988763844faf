#include "Explorer/Store/ConfigureLoadSave.h"
#include "Host/ComponentHost.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Lib/Strings.h"
#include "SDK/OutputPane.h"
#include "tests/support/ftp/FtpServers.h"
#include "tests/support/main/PrivateHome.h"
#include "tests/support/ssh/SshServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr char kPluginFile[] = "libqb_explorer.so";

/// A few pages of a small site, written to each server's folder.
void WriteSampleSite(const std::function<void(const QString&, const QByteArray&)>& write)
{
    write("site/index.html", "<!doctype html>\n<title>Quillbrook demo</title>\n<h1>Edit me, then save.</h1>\n");
    write("site/about.html", "<!doctype html>\n<p>A page about nothing much.</p>\n");
    write("site/css/site.css", "body { font-family: sans-serif; margin: 2em; }\n");
    write("site/js/menu.js", "document.title += ' (demo)';\n");
    write("site/.htaccess", "Options -Indexes\n");
    write("site/drafts and notes/todo.txt", "Copy this folder to the other server.\n");
}

CConnectionRecord SftpRecord(const CSshServer& server)
{
    CConnectionRecord record;
    record.SetProperty(Key::kConnectionType, Value::kSftp);
    record.SetProperty(Key::kHostName, L"127.0.0.1");
    record.SetProperty(Key::kPortNumber, std::to_wstring(server.Port()));
    record.SetProperty(Key::kUserName, ToWString(CSshServer::User()));
    record.SetProperty(Key::kPassword, ToWString(CSshServer::Password()));
    return record;
}

// Takes both records by value, because it sets a name and a local folder on them and the caller's
// records should stay as they were.
void StoreConnections(CConnectionRecord ftp, CConnectionRecord sftp, const QTemporaryDir& home)
{
    ftp.SetProperty(Key::kConnectionName, L"Demo FTP");
    ftp.SetProperty(Key::kLocalFolder, ToWString(home.filePath("mirror/ftp")));
    sftp.SetProperty(Key::kConnectionName, L"Demo SFTP");
    sftp.SetProperty(Key::kLocalFolder, ToWString(home.filePath("mirror/sftp")));
    CConfigurations::CEntries entries;
    // The entries are keyed by the connection name, so the names must be set before this loop and
    // must differ. Each entry owns a copy of its record.
    for (CConnectionRecord* record : {&ftp, &sftp})
        entries.emplace(record->GetProperty(Key::kConnectionName), std::make_unique<CConnectionRecord>(*record));
    CConfigureLoadSave().SaveToHostSettings(entries);
}

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application and the servers and therefore destroyed after them: the
    // folder must outlast whatever still uses it.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "No temporary folder for the demo.\n");
        return 1;
    }
    // The demo shows its window on the person's display, and keeps the runtime folder that goes with it.
    UsePrivateHome(home, ERuntimeFolder::KeptIfSet);
    // As in a person's home, so that "Local" shows them with their icons.
    QDir().mkpath(home.filePath("Desktop"));
    QDir().mkpath(home.filePath("Documents"));
    SHostOptions options;
    options.settingsFolder = home.filePath("settings");
    // The stored passwords stay in memory: the demo writes nothing to a keyring.
    options.useKeyring = false;
    CHostApplication host(argc, argv, options);

    CFtpTestServer ftp(EFtpServer::Proftpd, Value::kStandard);
    CSshServer sftp;
    // The check stops at the first failure, so the SFTP server is not started when the FTP server
    // failed.
    if (!ftp.Start() || !sftp.Start()) {
        std::fprintf(stderr, "The demo's servers did not start: %s%s\n", qPrintable(ftp.Error()),
                     qPrintable(sftp.Error()));
        return 1;
    }
    WriteSampleSite([&](const QString& path, const QByteArray& data) { ftp.Write(path, data); });
    WriteSampleSite([&](const QString& path, const QByteArray& data) { sftp.Write(path, data); });
    sftp.HandOver("site");
    // ftp.Record() copies the port as it is now; before Start it would have stored port 0.
    StoreConnections(ftp.Record(), SftpRecord(sftp), home);

    CComponentHost components(host);
    QString error;
    // The full path beside the executable makes the plugin load whatever the working directory is.
    if (auto component =
            CComponentHost::LoadPlugin(QDir(QCoreApplication::applicationDirPath()).filePath(kPluginFile), error)) {
        components.Add(std::move(component));
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    components.Start();
    QB::SDK::IOutputPane* output = host.MainFrame().GetOutputPane();
    output->AddMessage(
        QString("Demo: ProFTPD on 127.0.0.1:%1 and OpenSSH on 127.0.0.1:%2, each with a folder \"site\". "
                "Open a page below \"FTP/SFTP Servers\", edit it and save it to upload it.")
            .arg(ftp.Port())
            .arg(sftp.Port())
            .toStdWString(),
        QB::SDK::LevelNote);
    // The servers and the temporary home go when the window has closed.
    return host.exec();
}
