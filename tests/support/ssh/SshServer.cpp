/*
 * Runs a real sshd without privileges for a test, with accounts and passwords that come from files
 * in a temporary folder through wrapper libraries. Start prepares keys and tables once, builds the
 * command line and lets Launch try it until the server answers on its port with its wrappers
 * loaded. The log file is shared by all starts of an object, so positions in it tell new text from
 * old. Stop and EndSessions find the sessions through /proc, as they are processes of their own.
 * The free functions at the end look for processes, ports and greetings.
 */
#include "tests/support/ssh/SshServer.h"

#include "tests/support/ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

constexpr char kServersRoot[] = QB_SERVERS_ROOT;
constexpr char kWrapperLibraries[] = "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so:"
                                     "/usr/lib/x86_64-linux-gnu/libpam_wrapper.so";
constexpr char kPamMatrix[] = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
/// sshd refuses to start as root without its system folders; as root the tests run it as nobody.
constexpr uid_t kNobody = 65534;
constexpr int kStartSeconds = 20;
constexpr int kStartAttempts = 4;
constexpr int kRetryPauseMs = 250;
constexpr char kPamWrapperError[] = "PWRAP_ERROR";

uid_t ServerUid()
{
    return geteuid() == 0 ? kNobody : geteuid();
}

gid_t ServerGid()
{
    return geteuid() == 0 ? kNobody : getegid();
}

// Gives a path, and all below it when it is a folder, to the account that the server runs as.
// Without root there is nothing to do, as the server then runs as the tests' own user. A failure
// is only a warning, and the rest is still handed over.
void GiveToServer(const QString& path)
{
    if (geteuid() != 0)
        return;
    if (::chown(QFile::encodeName(path).constData(), ServerUid(), ServerGid()) != 0)
        qWarning("chown %s failed", qPrintable(path));
    if (!QFileInfo(path).isDir())
        return;
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QByteArray entry = QFile::encodeName(entries.next());
        // A link is changed itself, not its target, which may lie outside this folder.
        if (::lchown(entry.constData(), ServerUid(), ServerGid()) != 0)
            qWarning("chown %s failed", entry.constData());
    }
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

CSshServer::CSshServer(SOptions options) : m_options(options) {}

CSshServer::~CSshServer()
{
    Stop();
}

QString CSshServer::Home() const
{
    return Path("home");
}

QString CSshServer::KeyFile(bool withPassphrase) const
{
    return Path(withPassphrase ? "user_key_locked" : "user_key");
}

bool CSshServer::RunKeygen(const QString& file, const QString& passphrase)
{
    // ssh-keygen asks before it overwrites a key, and nobody answers here, so the former pair must
    // go first; ReplaceHostKey depends on this.
    QFile::remove(file);
    QFile::remove(file + ".pub");
    QProcess keygen;
    keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", passphrase, "-C", "test", "-f", file});
    if (!keygen.waitForFinished(kStartSeconds * 1000) || keygen.exitCode() != 0) {
        m_error = "ssh-keygen failed: " + keygen.readAllStandardError();
        return false;
    }
    return true;
}

bool CSshServer::Prepare()
{
    // A restart keeps the keys, the tables and the home folder. After a failure the flag is still
    // off, and the next Start does all of this again.
    if (m_prepared)
        return true;
    if (!m_folder.isValid() || !QDir().mkpath(Home()) || !QDir().mkpath(Path("empty")) || !QDir().mkpath(Path("pam")))
        return m_error = "no temporary folder", false;
    if (!RunKeygen(Path("host_key"), "") || !RunKeygen(KeyFile(false), "") || !RunKeygen(KeyFile(true), Passphrase()))
        return false;

    QByteArray authorized;
    for (const bool locked : {false, true}) {
        QFile key(KeyFile(locked) + ".pub");
        if (!key.open(QIODevice::ReadOnly))
            return m_error = "no public key", false;
        authorized += key.readAll();
    }
    const QByteArray uid = QByteArray::number(ServerUid());
    const QByteArray gid = QByteArray::number(ServerGid());
    // The account has the same ids as the server process, since a server without root cannot
    // switch to another user. When the tests run as root, its line begins
    // "ann:x:65534:65534:Ann:".
    const QByteArray passwd = User().toUtf8() + ":x:" + uid + ':' + gid + ":Ann:" + QFile::encodeName(Home()) +
                              ":/bin/sh\nsshd:x:" + uid + ':' + gid + "::" + QFile::encodeName(Path("empty")) +
                              ":/usr/sbin/nologin\n";
    // The passdb option must stay last on its line: RemovePamFolders knows this server's folders
    // by "passdb=", the path and the line's end.
    QByteArray pam;
    for (const char* type : {"auth", "account", "password", "session"})
        pam += QByteArray(type) + " required " + kPamMatrix + " passdb=" + QFile::encodeName(Path("passdb")) + '\n';
    if (!WriteFile(Path("authorized_keys"), authorized) || !WriteFile(Path("passwd"), passwd) ||
        !WriteFile(Path("group"), "users:x:" + gid + ":\n") ||
        !WriteFile(Path("passdb"), User().toUtf8() + ':' + Password().toUtf8() + ":sshd\n") ||
        !WriteFile(Path("pam/sshd"), pam))
        return m_error = "cannot write the server's files", false;
    // This comes after the last file is written, as it reaches only what is there. Run as nobody,
    // the server could not read the private host key while it belonged to root.
    GiveToServer(m_folder.path());
    m_prepared = true;
    return true;
}

void CSshServer::ReplaceHostKey()
{
    RunKeygen(Path("host_key"), "");
    // RunKeygen made both files anew, so they belong to the tests' user again.
    GiveToServer(Path("host_key"));
    GiveToServer(Path("host_key.pub"));
}

bool CSshServer::Start()
{
    if (!Prepare())
        return false;
    // A restart keeps its port, so that the clients find the server again; a first start may take another one when
    // a server of another test was quicker.
    const bool portIsNew = m_port == 0;
    if (portIsNew)
        m_port = FindFreePort();

    // Staying in the foreground keeps sshd the process that QProcess started, so its id serves for
    // killing it and finding its sessions. Its log goes to standard error, which Launch sends to
    // sshd.log, and the empty configuration leaves the options below in charge.
    QStringList arguments = {"-D", "-e", "-r", "-f", "/dev/null"};
    const QStringList options = {
        "ListenAddress=127.0.0.1",
        "Port=" + QString::number(m_port),
        "HostKey=" + Path("host_key"),
        "PidFile=none",
        "UsePAM=yes",
        "StrictModes=no",
        "Subsystem=sftp internal-sftp",
        "AuthorizedKeysFile=" + Path("authorized_keys"),
        "KbdInteractiveAuthentication=yes",
        QString("PasswordAuthentication=") + (m_options.passwordLogins ? "yes" : "no"),
        "LogLevel=VERBOSE",
    };
    for (const QString& option : options)
        arguments << "-o" << option;
    if (m_options.sftpOnly)
        arguments << "-o"
                  << "ForceCommand=internal-sftp";
    if (m_options.homeCommandsFirst)
        arguments << "-o"
                  << "SetEnv=PATH=" + Home() + "/.bin:/usr/bin:/bin";

    const QString sshd = QString(kServersRoot) + "/usr/sbin/sshd";
    if (!QFileInfo(sshd).isExecutable())
        return m_error = sshd + " is missing: run scripts/setup servers", false;
    // The command grows at its front: "env LD_PRELOAD=... sshd -D ...", with setpriv before env
    // when the tests run as root. Each program replaces itself with the next, so the process id
    // that Launch checks is that of sshd.
    arguments.prepend(sshd);
    // Only sshd loads the wrappers: each process that loads pam_wrapper holds one of its few folders /tmp/pam.X,
    // which every test on the machine shares, for as long as it lives, and setpriv would keep one past its exec.
    arguments.prepend("LD_PRELOAD=" + QString(kWrapperLibraries));
    arguments.prepend("env");
    if (geteuid() == 0)
        arguments = QStringList{"setpriv", "--reuid=" + QString::number(kNobody), "--regid=" + QString::number(kNobody),
                                "--clear-groups",
                                // The new ids would clear the signal that ends the server with the test.
                                "--pdeathsig", "keep", "--"} +
                    arguments;

    for (int attempt = 1;; ++attempt) {
        // The log is appended to by each attempt and restart, so only what follows this size
        // belongs to this attempt. An older wrapper error would otherwise condemn a good start.
        const int logSize = ServerLog().size();
        if (Launch(arguments)) {
            // Two servers that start at once may pick the same folder, and all may be taken for a moment; without
            // its wrapper the server would check passwords against the system's accounts.
            if (!ServerLog().mid(logSize).contains(kPamWrapperError))
                return true;
            m_error = "pam_wrapper did not start: " + ServerLog().mid(logSize);
            Stop();
        }
        if (attempt == kStartAttempts)
            return false;
        // The pauses grow: 250, 500 and 750 ms between the four attempts. The fourth failure
        // returns at once with its reason in m_error.
        QThread::msleep(kRetryPauseMs * attempt);
        if (portIsNew) {
            const int port = FindFreePort();
            // The port stands in the arguments as text, so it is exchanged there while m_port
            // still holds the old number to search for.
            arguments.replaceInStrings("Port=" + QString::number(m_port), "Port=" + QString::number(port));
            m_port = port;
        }
    }
}

// Makes one attempt. A failure leaves no process behind, so Start can simply call it again.
bool CSshServer::Launch(QStringList arguments)
{
    m_process = std::make_unique<CServerProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables point the wrappers at the tables that Prepare wrote; they pass through
    // setpriv and env to sshd.
    environment.insert("NSS_WRAPPER_PASSWD", Path("passwd"));
    environment.insert("NSS_WRAPPER_GROUP", Path("group"));
    environment.insert("PAM_WRAPPER", "1");
    environment.insert("PAM_WRAPPER_SERVICE_DIR", Path("pam"));
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the positions that callers took from ServerLog valid across a restart.
    m_process->setStandardOutputFile(Path("sshd.log"), QIODevice::Append);
    const QString program = arguments.takeFirst();
    m_process->start(program, arguments);
    QString error;
    if (!WaitForBanner(*m_process, m_port, "SSH-2.0-", error)) {
        m_error = error + ": " + ServerLog();
        Stop();
        return false;
    }
    // The greeting alone does not prove whose server answered: another test's sshd may have taken
    // the port since FindFreePort, and it greets in the same way.
    if (!ListensOn(m_process->processId(), m_port)) {
        m_error = "another server took the port " + QString::number(m_port);
        Stop();
        return false;
    }
    return true;
}

void CSshServer::EndSessions()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // The listening process is not among its own descendants, so it lives on and takes new
    // connections.
    const std::vector<qint64> sessions = DescendantsOf(m_process->processId());
    for (const qint64 pid : sessions)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Until the server has reaped them, so that their connections are closed.
    for (const qint64 pid : sessions) {
        while (IsAlive(pid))
            QThread::yieldCurrentThread();
    }
}

void CSshServer::Stop()
{
    // Nothing to do before the first launch or after an earlier Stop, so the destructor may call
    // this in any state.
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // The sessions are listed before the server is killed: afterwards they would have another
        // parent, and DescendantsOf could not find them.
        const std::vector<qint64> sessions = DescendantsOf(m_process->processId());
        m_process->kill();
        for (const qint64 pid : sessions)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        m_process->waitForFinished(kStartSeconds * 1000);
        // The sessions are not children of this program, so QProcess cannot wait for them; their
        // ids are watched instead.
        for (const qint64 pid : sessions) {
            while (IsAlive(pid))
                QThread::yieldCurrentThread();
        }
    }
    m_process.reset();
    // This comes last, as a folder whose process still lives is left in place.
    RemovePamFolders();
}

void CSshServer::RemovePamFolders() const
{
    // pam_wrapper gives each process that loads it a folder of its own, /tmp/pam.X whatever TMPDIR says, and takes it
    // away only when the process exits through its library destructors: the server's processes, killed or not, leave
    // theirs. A folder is this server's when the copy of the service file in it names this server's password table;
    // one whose process still lives is left alone.
    const QByteArray mine = "passdb=" + QFile::encodeName(Path("passdb")) + '\n';
    const QDir temporary("/tmp");
    for (const QString& name : temporary.entryList({"pam.*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QDir folder(temporary.filePath(name));
        QFile service(folder.filePath("sshd"));
        QFile owner(folder.filePath("pid"));
        if (!service.open(QIODevice::ReadOnly) || !service.readAll().contains(mine) || !owner.open(QIODevice::ReadOnly))
            continue;
        bool isNumber = false;
        const qint64 pid = owner.readAll().trimmed().toLongLong(&isNumber);
        // A pid file without a readable number leaves the folder alone, as nothing then shows that
        // its process has ended.
        if (isNumber && !IsAlive(pid))
            folder.removeRecursively();
    }
}

QByteArray CSshServer::ServerLog() const
{
    QFile log(Path("sshd.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// To wait for the outcome of an action, take the size of ServerLog() before it and pass that as
// "after"; otherwise the same text from an earlier login ends the wait at once. It gives up after
// 20 seconds or when the server has ended.
bool CSshServer::WaitForLog(const QByteArray& text, int after) const
{
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    while (!ServerLog().mid(after).contains(text)) {
        if (deadline.hasExpired() || !m_process || m_process->state() == QProcess::NotRunning)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

QByteArray CSshServer::Read(const QString& relative) const
{
    QFile file(PathOf(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CSshServer::Write(const QString& relative, const QByteArray& data) const
{
    QDir().mkpath(QFileInfo(PathOf(relative)).absolutePath());
    WriteFile(PathOf(relative), data);
    HandOver(relative);
}

void CSshServer::MakeFolder(const QString& relative) const
{
    QDir().mkpath(PathOf(relative));
    HandOver(relative);
}

bool CSshServer::Exists(const QString& relative) const
{
    // exists() follows links and says no to one whose target is missing; the second test counts
    // such a link as an entry too.
    return QFileInfo(PathOf(relative)).exists() || QFileInfo(PathOf(relative)).isSymLink();
}

void CSshServer::HandOver(const QString& relative) const
{
    // Each folder on the way, too, since mkpath may have made it.
    QString path = relative;
    // For "a/b/c" this hands over "a/b/c", then "a/b", then "a", and stops before the home folder
    // itself. Since GiveToServer takes in all that is below a folder, the neighbours under "a" are
    // handed over as well.
    while (!path.isEmpty()) {
        GiveToServer(PathOf(path));
        path = path.contains('/') ? path.left(path.lastIndexOf('/')) : QString();
    }
}

// Goes through /proc once for the process itself and once for each descendant found. The process
// itself is not in the result.
std::vector<qint64> DescendantsOf(qint64 pid)
{
    std::vector<qint64> found;
    std::vector<qint64> parents = {pid};
    while (!parents.empty()) {
        const qint64 parent = parents.back();
        parents.pop_back();
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool isNumber = false;
            const qint64 child = entry.toLongLong(&isNumber);
            if (!isNumber)
                continue;
            QFile stat("/proc/" + entry + "/stat");
            // A process may end between the listing and this line; it is then passed over.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // The parent follows the name in brackets, which may hold blanks.
            const QByteArray text = stat.readAll();
            // For "42 (a b) S 7 ..." the text after the last bracket is "S 7 ...", so field 0 is
            // the state and field 1 the parent, 7. The last bracket counts, as the name may hold
            // brackets too.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLongLong() == parent) {
                // Inserting at the front puts a child before its parent: where 10 started 20 and
                // 20 started 30, the result for 10 is 30, 20.
                found.insert(found.begin(), child);
                parents.push_back(child);
            }
        }
    }
    return found;
}

int FindFreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, so another program can take the
    // port before the server does; Start's attempts and the check in Launch allow for that.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool WaitForBanner(QProcess& process, int port, const QByteArray& banner, QString& error)
{
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    if (!process.waitForStarted(kStartSeconds * 1000)) {
        error = "the server did not start";
        return false;
    }
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        // One try may take a second to connect and five more for the greeting, so the last one can
        // run past the 20-second deadline, which is looked at only between tries.
        if (socket.waitForConnected(1000) && socket.waitForReadyRead(5000) && socket.readAll().startsWith(banner))
            return true;
        // Also the pause before the next try.
        if (process.waitForFinished(50)) {
            error = "the server ended";
            return false;
        }
    }
    error = "the server did not answer";
    return false;
}
