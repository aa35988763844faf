/*
 * Runs a real or a scripted FTP server as a child process for a test and describes it as a
 * connection record. Start picks a port, Launch writes the configuration for the chosen kind and
 * starts the program, and WaitUntilReady probes the port until the right process answers; a failed
 * round is repeated with a new port. Configurations, logs and the served folder lie in the
 * server's own temporary folder, while the certificates are made once and shared by the whole test
 * process. Record, RemoteRoot and the logs are useful only after Start, which sets the port and
 * makes the folders.
 */
#include "tests/support/ftp/FtpServers.h"

#include "Lib/Strings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kServersRoot = QStringLiteral(QB_SERVERS_ROOT);
const QString kFixtureFolder = QStringLiteral(QB_FTP_FIXTURES);
constexpr int kStartSeconds = 30;
const QString kLoginUser = QStringLiteral("tester");

// Replaces the file's content with the text in UTF-8. Without permissions the file keeps those it
// was created with; a failure to open, write, flush or set permissions gives false.
bool WriteText(const QString& path, const QString& text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // The count is compared in bytes, since a character such as "ä" takes two in UTF-8. The flush
    // brings out errors of buffered data here, where they can still be reported.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    return written && (permissions == QFile::Permissions() || file.setPermissions(permissions));
}

QString RunningUserName()
{
    // The lookup gives null for a user id without an entry, as happens in containers; the fixed
    // name then stands in. The result is the C library's own storage, so the name is copied at
    // once.
    const passwd* const user = getpwuid(getuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("tester");
}

QString RunningGroupName()
{
    const group* const found = getgrgid(getgid());
    return found ? QString::fromLocal8Bit(found->gr_name) : QStringLiteral("testers");
}

/// Makes a self-signed certificate for the names; false when openssl failed.
bool MakeCertificate(const QString& folder, const QString& name, const QString& commonName, const QString& altNames)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // With -nodes the key is written without a passphrase, which a server started unattended could
    // not be asked for.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=" + commonName, "-addext", "subjectAltName=" + altNames, "-keyout",
                              folder + '/' + name + ".key", "-out", folder + '/' + name + ".pem"});
    // Waiting also fails when openssl could not be started or needs more than 60 seconds. The exit
    // code has a meaning only after a normal exit, so that is checked first.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

/// Pure-FTPd lets no user in as root, so a server that the tests start as root serves its folder as nobody.
bool ServesAsOtherUser()
{
    return getuid() == 0;
}
constexpr uid_t kNobody = 65534;

QString CertificateFolder()
{
    // Made at the first call and removed when the test program ends, so that every server of the
    // process finds the same certificates.
    static QTemporaryDir folder;
    return folder.path();
}

} // namespace

CFtpTestServer::CFtpTestServer(EFtpServer kind, std::wstring ftpType, SScriptedFaults faults)
    : m_kind(kind), m_ftpType(std::move(ftpType)), m_faults(std::move(faults))
{
}

// Asks the server to end with SIGTERM, and kills it when it has not done so after 10 seconds. The
// last wait reaps the killed process before the members go; m_work is declared before m_process,
// so the folder is removed after the process object.
CFtpTestServer::~CFtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(10000);
}

void CFtpTestServer::TrustTestCertificates()
{
    // The static initialiser runs once per process. Later calls do nothing, even when the first
    // one failed.
    static const bool made = [] {
        const QString folder = CertificateFolder();
        const bool ok = MakeCertificate(folder, "loopback", "localhost", "DNS:localhost,IP:127.0.0.1") &&
                        MakeCertificate(folder, "foreign", "foreign.invalid", "DNS:foreign.invalid");
        QFile bundle(folder + "/trusted.pem");
        if (!ok || !bundle.open(QIODevice::WriteOnly))
            return false;
        // Both self-signed certificates go into the bundle. A client that is shown the foreign one
        // thus knows its issuer, and the host name alone is left as a reason to turn it down.
        for (const QString name : {"loopback", "foreign"}) {
            QFile certificate(folder + '/' + name + ".pem");
            if (!certificate.open(QIODevice::ReadOnly))
                return false;
            bundle.write(certificate.readAll());
        }
        bundle.close();
        // OpenSSL looks at this variable when it loads its default certificates, so it must be set
        // before a client does that.
        qputenv("SSL_CERT_FILE", bundle.fileName().toLocal8Bit());
        return true;
    }();
    (void)made;
}

int CFtpTestServer::FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, so the port is free again but not
    // reserved, which is why Start may need several attempts. The result is 0 when listening
    // failed.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool CFtpTestServer::Start()
{
    TrustTestCertificates();
    // The configurations name both folders, so they must exist before a server starts. "empty"
    // serves as vsftpd's secure_chroot_dir.
    if (!m_work.isValid() || !QDir().mkpath(Folder()) || !QDir().mkpath(Place("empty"))) {
        m_error = "no temporary folder";
        return false;
    }
    // A port that another test takes meanwhile makes the server fail to listen; another one is then tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The port changes with each attempt, and Launch writes it into a new configuration or
        // argument list.
        m_port = FreePort();
        if (Launch() && WaitUntilReady())
            return true;
        // QProcess refuses to start a second program while one is running, so the failed server
        // must be gone before the next round.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    m_error += "\n" + ServerLog();
    return false;
}

QString CFtpTestServer::Name() const
{
    // Indexed by EFtpServer, so the order must follow the enumeration: ProftpdImplicit is 2 and
    // gives the second "ProFTPD", Scripted is 3 and gives "pyftpdlib". The FTP type tells the two
    // ProFTPD kinds apart.
    static const char* const kNames[] = {"vsftpd", "ProFTPD", "ProFTPD", "pyftpdlib", "Pure-FTPd"};
    return QString(kNames[static_cast<int>(m_kind)]) + ", " + ToQString(m_ftpType);
}

CConnectionRecord CFtpTestServer::Record() const
{
    CConnectionRecord record;
    record.SetProperty(Key::kConnectionName, ToWString(Name()));
    record.SetProperty(Key::kConnectionType, Value::kFtp);
    record.SetProperty(Key::kHostName, L"127.0.0.1");
    record.SetProperty(Key::kPortNumber, IntToWString(m_port));
    record.SetProperty(Key::kUserName, User());
    // The vsftpd login is anonymous, and its configuration sets no_anon_password, so the record
    // carries an empty password.
    record.SetProperty(Key::kPassword, m_kind == EFtpServer::Vsftpd ? std::wstring() : Password());
    record.SetProperty(Key::kFtpType, m_ftpType);
    record.SetProperty(Key::kPassiveMode, Value::kTrue);
    record.SetProperty(Key::kTransferType, Value::kBinary);
    record.SetProperty(Key::kRemoteFolder, RemoteRoot());
    return record;
}

QString CFtpTestServer::Folder() const
{
    return Place("served");
}

std::wstring CFtpTestServer::RemoteRoot() const
{
    // The scripted server and Pure-FTPd show the served folder as their root; the other two show
    // the real path of the file system. canonicalPath resolves links in it and is empty while the
    // folder does not exist, so Start must have run.
    return m_kind == EFtpServer::Scripted || m_kind == EFtpServer::PureFtpd ? L"/"
                                                                            : ToWString(QDir(Folder()).canonicalPath());
}

std::wstring CFtpTestServer::User() const
{
    return m_kind == EFtpServer::Vsftpd ? L"anonymous" : ToWString(kLoginUser);
}

QStringList CFtpTestServer::ReceivedCommands() const
{
    QFile log(Place("commands.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the last line break: "A\nB\n" gives two commands,
    // not three. A missing log gives an empty list.
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool CFtpTestServer::SetUploadFault(EUploadFault fault, qint64 bytes) const
{
    // The same path is passed to the scripted server as --upload-fault, so a fault can be set
    // while it runs. The other kinds are not told of the file.
    return WriteUploadFault(Place("upload-fault"), fault, bytes);
}

// Does nothing unless Pure-FTPd serves as another user. Otherwise it changes the owner from the
// path upwards: "site/css/site.css", then "site/css", then "site", and stops at the empty rest. A
// failure is only a warning.
void CFtpTestServer::HandOver(const QString& relative) const
{
    if (m_kind != EFtpServer::PureFtpd || !ServesAsOtherUser())
        return;
    // Each folder on the way, too, since mkpath may have made it.
    for (QString path = relative; !path.isEmpty(); path = path.contains('/') ? path.left(path.lastIndexOf('/')) : "")
        if (::chown(QFile::encodeName(DiskPath(path)).constData(), kNobody, kNobody) != 0)
            qWarning("cannot hand %s over to the server", qPrintable(path));
}

QString CFtpTestServer::ServerLog() const
{
    QString text;
    // The kinds write different logs, so files that are absent are skipped. The last 4000 bytes of
    // each are kept, where the reason for a failure is most likely to stand.
    for (const QString name : {"output.log", "system.log", "vsftpd.log", "tls.log", "transfers.log"}) {
        QFile log(Place(name));
        if (log.open(QIODevice::ReadOnly))
            text += "--- " + name + "\n" + QString::fromLocal8Bit(log.readAll().right(4000));
    }
    return text;
}

bool CFtpTestServer::Launch()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The servers come from a tree of their own and need the libraries beside them. This replaces
    // a search path inherited from the test's environment.
    environment.insert("LD_LIBRARY_PATH", kServersRoot + "/usr/lib/" QB_LIBRARY_ARCH);
    m_process.setWorkingDirectory(m_work.path());
    m_process.setStandardOutputFile(Place("output.log"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);

    // Each kind gets its configuration before its program starts. The server must stay in the
    // foreground, because the checks in WaitUntilReady and the destructor work on the process that
    // m_process started.
    switch (m_kind) {
    case EFtpServer::Vsftpd:
        if (!WriteVsftpdConfig())
            return false;
        m_process.setProcessEnvironment(environment);
        m_process.start(kServersRoot + "/usr/sbin/vsftpd", {Place("vsftpd.conf")});
        break;
    case EFtpServer::Proftpd:
    case EFtpServer::ProftpdImplicit:
        if (!WriteProftpdConfig())
            return false;
        // ProFTPD looks its user and group up through NSS; the wrapper supplies them without touching the system.
        environment.insert("LD_PRELOAD", "libnss_wrapper.so");
        environment.insert("NSS_WRAPPER_PASSWD", Place("nss.passwd"));
        environment.insert("NSS_WRAPPER_GROUP", Place("nss.group"));
        m_process.setProcessEnvironment(environment);
        // -n keeps ProFTPD from going into the background, where m_process would lose sight of it.
        m_process.start(kServersRoot + "/usr/sbin/proftpd", {"-n", "-q", "-c", Place("proftpd.conf")});
        break;
    case EFtpServer::PureFtpd:
        // The user that it serves as must get through the test's folder to its own.
        if (!WritePureFtpdUsers() ||
            !QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ExeGroup | QFile::ExeOther))
            return false;
        m_process.setProcessEnvironment(environment);
        m_process.start(kServersRoot + "/usr/sbin/pure-ftpd", PureFtpdArguments());
        break;
    case EFtpServer::Scripted:
        // The system's python3 should load the system's libraries, not those of the servers' tree.
        environment.remove("LD_LIBRARY_PATH");
        environment.insert("PYTHONDONTWRITEBYTECODE", "1");
        m_process.setProcessEnvironment(environment);
        // Debian's own python3, which has pyftpdlib, whatever else comes first on the search path.
        m_process.start("/usr/bin/python3", ScriptedArguments());
        break;
    }
    // This tells only that the program was executed. Whether it accepts its configuration and
    // listens shows in WaitUntilReady.
    if (!m_process.waitForStarted(10000)) {
        m_error = "cannot start: " + m_process.errorString();
        return false;
    }
    return true;
}

bool CFtpTestServer::WriteVsftpdConfig()
{
    const QString certificate = CertificateFolder() + "/loopback";
    QString text;
    QTextStream config(&text);
    config << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << m_port << "\nbackground=NO\n"
           << "run_as_launching_user=YES\nseccomp_sandbox=NO\n"
           << "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nanon_root=" << Folder() << "\n"
           << "ftp_username=" << RunningUserName() << "\nsecure_chroot_dir=" << Place("empty") << "\n"
           << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
           << "anon_world_readable_only=NO\nanon_umask=022\n"
           << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=NO\nforce_anon_data_ssl=NO\n"
           << "require_ssl_reuse=NO\nssl_ciphers=HIGH\nrsa_cert_file=" << certificate << ".pem\n"
           << "rsa_private_key_file=" << certificate << ".key\n"
           << "xferlog_enable=NO\nsyslog_enable=NO\nlog_ftp_protocol=YES\nvsftpd_log_file=" << Place("vsftpd.log")
           << "\n";
    config.flush();
    return WriteText(Place("vsftpd.conf"), text);
}

// Writes two pairs of user files: the nss ones name the account that the server runs as, the ftpd
// ones the login that the tests use. Both carry the ids of the running user, so uploaded files
// belong to the test.
bool CFtpTestServer::WriteProftpdConfig()
{
    QProcess crypt;
    crypt.start("openssl", {"passwd", "-6", ToQString(Password())});
    if (!crypt.waitForFinished(30000) || crypt.exitCode() != 0)
        return false;
    // The line break that openssl prints after the hash would split the one-line user entry.
    const QString hash = QString::fromLatin1(crypt.readAllStandardOutput()).trimmed();
    const QString uid = QString::number(getuid());
    const QString gid = QString::number(getgid());
    const QString user = RunningUserName();
    const QString groupName = RunningGroupName();
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // All values go into one arg call, so a "%1" inside a path or name is not replaced in turn.
    // With ids of 1000 the entry reads name:x:1000:1000::folder:/bin/sh. The ftpd files are for
    // the owner alone, as mod_auth_file turns down files that everyone can read.
    if (!WriteText(Place("nss.passwd"), QString("%1:x:%2:%3::%4:/bin/sh\n").arg(user, uid, gid, m_work.path())) ||
        !WriteText(Place("nss.group"), QString("%1:x:%2:\n").arg(groupName, gid)) ||
        !WriteText(Place("ftpd.passwd"), QString("%1:%2:%3:%4::%5:/bin/sh\n").arg(kLoginUser, hash, uid, gid, Folder()),
                   ownerOnly) ||
        !WriteText(Place("ftpd.group"), QString("%1:x:%2:\n").arg(groupName, gid), ownerOnly))
        return false;

    const QString certificate = CertificateFolder() + "/loopback";
    QString text;
    QTextStream config(&text);
    config << "ServerType standalone\nDefaultServer on\nServerName \"test\"\nUseIPv6 off\n"
           << "Port " << m_port << "\nDefaultAddress 127.0.0.1\nSocketBindTight on\n"
           << "User " << user << "\nGroup " << groupName << "\nRootLogin on\n"
           << "PidFile " << Place("proftpd.pid") << "\nScoreboardFile " << Place("proftpd.scoreboard") << "\n"
           << "DelayTable none\nWtmpLog off\nUseReverseDNS off\nTransferLog none\n"
           << "SystemLog " << Place("system.log") << "\n"
           << "ModulePath " << kServersRoot << "/usr/lib/proftpd\nLoadModule mod_tls.c\n"
           << "AuthOrder mod_auth_file.c\nAuthUserFile " << Place("ftpd.passwd") << "\nAuthGroupFile "
           << Place("ftpd.group") << "\nRequireValidShell off\nAllowOverwrite on\nUmask 022\n"
           << "TLSEngine on\nTLSRequired off\nTLSVerifyClient off\nTLSLog " << Place("tls.log") << "\n"
           << "TLSRSACertificateFile " << certificate << ".pem\nTLSRSACertificateKeyFile " << certificate << ".key\n"
           << "TLSOptions NoSessionReuseRequired" << (m_kind == EFtpServer::ProftpdImplicit ? " UseImplicitSSL" : "")
           << "\n";
    // Read while the configuration is written, so a later call of ShowLinksAsTargets has no effect
    // on a running server.
    if (m_linksAsTargets)
        config << "ShowSymlinks off\n";
    config.flush();
    return WriteText(Place("proftpd.conf"), text);
}

// Makes the one virtual user. Started as root, it takes the ids of nobody (65534) and hands the
// served folder to them, as the server could not write there otherwise.
bool CFtpTestServer::WritePureFtpdUsers()
{
    QProcess crypt;
    crypt.start("openssl", {"passwd", "-6", ToQString(Password())});
    if (!crypt.waitForFinished(30000) || crypt.exitCode() != 0)
        return false;
    const QString hash = QString::fromLatin1(crypt.readAllStandardOutput()).trimmed();
    const bool asOther = ServesAsOtherUser();
    const QString uid = QString::number(asOther ? kNobody : getuid());
    const QString gid = QString::number(asOther ? kNobody : getgid());
    if (asOther && ::chown(QFile::encodeName(Folder()).constData(), kNobody, kNobody) != 0)
        return false;
    // "/./" at the end of the home folder shuts the user in it.
    const QString line = QString("%1:%2:%3:%4::%5/./::::::::::::\n").arg(kLoginUser, hash, uid, gid, Folder());
    if (!WriteText(Place("pure.passwd"), line, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    QProcess database;
    database.setProcessChannelMode(QProcess::MergedChannels);
    // The server reads the database pure.pdb and not the text file, so the text must be complete
    // before mkdb turns it into the database.
    database.start(kServersRoot + "/usr/bin/pure-pw", {"mkdb", Place("pure.pdb"), "-f", Place("pure.passwd")});
    return database.waitForFinished(30000) && database.exitStatus() == QProcess::NormalExit && database.exitCode() == 0;
}

QStringList CFtpTestServer::PureFtpdArguments() const
{
    // The value 1 for --tls accepts sessions with and without TLS, and --certfile takes the
    // certificate and its key as one argument with a comma between them.
    const QString certificate = CertificateFolder() + "/loopback";
    // Logins from the database alone, no anonymous one, no name look-ups; dot files listed and served.
    return {"--bind",
            "127.0.0.1," + QString::number(m_port),
            "--login",
            "puredb:" + Place("pure.pdb"),
            "--noanonymous",
            "--chrooteveryone",
            "--dontresolve",
            "--displaydotfiles",
            "--allowdotfiles",
            "--pidfile",
            Place("pure.pid"),
            "--altlog",
            "clf:" + Place("transfers.log"),
            "--tls",
            "1",
            "--certfile",
            certificate + ".pem," + certificate + ".key"};
}

QStringList CFtpTestServer::ScriptedArguments() const
{
    // The arguments reach the program as a list without a shell, so a blank in a path or password
    // needs no quoting.
    QStringList arguments = {kFixtureFolder + "/scripted_ftp_server.py",
                             "--port",
                             QString::number(m_port),
                             "--root",
                             Folder(),
                             "--user",
                             ToQString(User()),
                             "--password",
                             ToQString(Password()),
                             "--command-log",
                             Place("commands.log"),
                             "--upload-fault",
                             Place("upload-fault")};
    // Without --cert and --key the scripted server gets no certificate at all, which is the case
    // for the standard type.
    if (m_ftpType != Value::kStandard) {
        const QString certificate = CertificateFolder() + (m_faults.foreignCertificate ? "/foreign" : "/loopback");
        arguments << "--cert" << certificate + ".pem"
                  << "--key" << certificate + ".key";
    }
    if (m_faults.noMlsd)
        arguments << "--no-mlsd";
    if (m_faults.longListsLinkTargets)
        arguments << "--long-list-targets";
    if (!m_faults.listingFile.isEmpty())
        arguments << "--listing" << m_faults.listingFile;
    if (m_faults.stallListing)
        arguments << "--stall-listing";
    if (m_faults.throttle > 0)
        arguments << "--throttle" << QString::number(m_faults.throttle);
    if (m_faults.dropAfterCwd)
        arguments << "--drop-after-cwd";
    // Tests whether a count was set, not whether it is above 0: a count of 0 is passed on, whereas
    // a throttle of 0 means none and is left out.
    if (m_faults.cutAfter)
        arguments << "--cut-after" << QString::number(*m_faults.cutAfter);
    if (m_faults.blankToUnderscore)
        arguments << "--blank-to-underscore";
    return arguments;
}

bool CFtpTestServer::WaitUntilReady()
{
    // The time applies to one attempt. It is looked at between rounds, so a round that is waiting
    // for a connection or greeting may run a little past it.
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    // With implicit TLS the server says nothing before the handshake; that it takes the connection must do.
    const bool greets = m_kind != EFtpServer::ProftpdImplicit;
    while (!deadline.hasExpired()) {
        // Without an event loop here QProcess would not notice that the server has ended.
        if (m_process.state() != QProcess::Running || !IsAlive(m_process.processId())) {
            m_error = "the server ended at once";
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
        if (probe.waitForConnected(1000)) {
            // The owner is checked before the greeting, since a foreign server at the port could
            // greet with 220 as well. Port 2121, for example, is sought as 0100007F:0849.
            if (!ListensOn(m_process.processId(), m_port)) {
                m_error = "another server took the port";
                return false;
            }
            if (!greets)
                return true;
            // A greeting may arrive in pieces, so reading waits for a full line. "220 ready" and
            // the multi-line "220-" both pass, while a first line with 421 ends the attempt. After
            // 2 seconds of silence the loop connects anew.
            while (probe.waitForReadyRead(2000)) {
                if (probe.canReadLine())
                    return probe.readLine().startsWith("220");
            }
        }
        // A refused connection on the loopback address fails at once, so without the pause the
        // loop would keep a processor busy while the server starts.
        QThread::msleep(50);
    }
    m_error = "the server did not answer in time";
    return false;
}
