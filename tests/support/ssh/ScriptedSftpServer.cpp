/*
 * Runs a Python SFTP server as a child process for a test. Start makes the home folder and a host
 * key, launches the script and takes the port from the first line that it prints. The script gets
 * the paths of the fault file and the request log as arguments, and Requests reads that log back.
 */
#include "tests/support/ssh/ScriptedSftpServer.h"

#include "tests/support/ServerProcess.h"

#include <QDir>

namespace {

constexpr int kStartMs = 30 * 1000;

} // namespace

CScriptedSftpServer::~CScriptedSftpServer()
{
    // The wait lets the process end before m_folder removes the files that it uses.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(kStartMs);
    }
}

QStringList CScriptedSftpServer::Requests() const
{
    QFile log(m_folder.filePath("requests.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool CScriptedSftpServer::Start()
{
    if (!m_folder.isValid() || !QDir().mkpath(Home()))
        return m_error = "no temporary folder", false;
    const QString hostKey = m_folder.filePath("host_key");
    QProcess keygen;
    keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", hostKey});
    if (!keygen.waitForFinished(kStartMs) || keygen.exitCode() != 0)
        return m_error = "ssh-keygen failed", false;

    m_process = std::make_unique<CServerProcess>();
    m_process->setStandardErrorFile(m_folder.filePath("server.log"));
    // Debian's own interpreter, which has the package's asyncssh.
    m_process->start("/usr/bin/python3", {QB_SCRIPTED_SFTP, Home(), hostKey, Password(),
                                          m_folder.filePath("upload-fault"), m_folder.filePath("requests.log")});
    // Output may come in pieces, so this waits on until a whole line is there. The 30 seconds
    // count for each wait, not for the whole loop.
    while (m_process->waitForReadyRead(kStartMs)) {
        if (m_process->canReadLine()) {
            m_port = m_process->readLine().trimmed().toInt();
            // toInt gives 0 for a line that is no number, which fails like a missing port.
            return m_port > 0 || (m_error = "no port", false);
        }
    }
    QFile log(m_folder.filePath("server.log"));
    log.open(QIODevice::ReadOnly);
    m_error = "the scripted server did not start: " + log.readAll();
    return false;
}
