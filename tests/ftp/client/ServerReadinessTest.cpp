#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

// A test's server counts as started only when it holds the listening socket of its port itself; the readiness checks
// of all the servers ask this.
TEST(ServerReadiness, OnlyTheProcessThatHoldsTheListeningSocketOwnsThePort)
{
    QTcpServer foreign;
    ASSERT_TRUE(foreign.listen(QHostAddress::LocalHost, 0));
    const int port = foreign.serverPort();
    EXPECT_TRUE(ListensOn(::getpid(), port));

    // A server that runs but listens elsewhere.
    QProcess other;
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted(10000));
    EXPECT_FALSE(ListensOn(other.processId(), port));
    other.kill();
    other.waitForFinished(10000);

    // A server that could not bind the port and ended, not yet reaped: it has no descriptors to show.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(1);
    while (IsAlive(ended))
        QThread::msleep(1);
    EXPECT_FALSE(ListensOn(ended, port));
    int status = 0;
    ::waitpid(ended, &status, 0);
    EXPECT_FALSE(ListensOn(ended, port));
}
