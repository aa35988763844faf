#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <climits>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

/// A server of the tests that ends with the test program. A test that ctest stops at its time-out is killed with no
/// chance to run its destructors; without this, its servers would go on listening and holding their folders.
class CServerProcess : public QProcess {
public:
    using QProcess::QProcess;

protected:
    // Runs in the child between fork and exec. The signal follows the thread that started the server, which is the
    // test's main thread; a parent that is already gone by now has handed the child to another process.
    void setupChildProcess() override
    {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != m_parent)
            ::_exit(127);
    }

private:
    const pid_t m_parent = ::getpid();
};

/// Neither gone nor waiting to be reaped.
inline bool IsAlive(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end > 0 && text.size() > end + 2 && text[end + 2] != 'Z';
}

/// Whether the process itself holds the socket that listens at the port of 127.0.0.1. A port picked as free may be
/// taken by another test's server before ours binds it, and that one answers with the same greeting; only the owner of
/// the socket tells the two apart. A live process whose descriptors may not be read (another user's) counts as the
/// owner; one that has ended, as a server does that could not bind the port, holds nothing, although its empty list of
/// descriptors reads like another user's.
inline bool ListensOn(qint64 pid, int port)
{
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return true;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QByteArray socket;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Local address, remote address, state (0A: listening), and the socket's inode in the tenth field.
        if (fields.size() > 9 && fields[1] == local && fields[3] == "0A")
            socket = "socket:[" + fields[9] + "]";
    }
    if (socket.isEmpty())
        return false;
    const QString descriptors = "/proc/" + QString::number(pid) + "/fd";
    const QStringList entries = QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        char target[PATH_MAX];
        const ssize_t size =
            ::readlink(QFile::encodeName(descriptors + '/' + entry).constData(), target, sizeof target);
        if (size > 0 && QByteArray(target, static_cast<int>(size)) == socket)
            return true;
    }
    return entries.isEmpty() && ::access(QFile::encodeName(descriptors).constData(), R_OK) != 0 && IsAlive(pid);
}
