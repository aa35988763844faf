#pragma once

#include <QProcess>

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
