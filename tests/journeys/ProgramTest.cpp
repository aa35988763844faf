#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

/// A process of the test's own, ended by its id when the test is done with it.
class CChild {
public:
    CChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
    }
    ~CChild()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QProcess& operator*() { return m_process; }
    QProcess* operator->() { return &m_process; }

private:
    QProcess m_process;
};

/// Runs a short tool to its end; its standard output, or a failure.
QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << tool.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// The program as a person starts it: on a display with a window manager, on settings of its own, quit by its shortcut.
TEST(ProgramTest, StartsWithThePlugInAndQuitsWithStatusZero)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());

    // The X server names the display that it found free on its standard output.
    CChild display("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"},
                   QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(display->waitForReadyRead(30000)) << display->readAllStandardError().toStdString();
    const QString number = QString::fromLatin1(display->readLine()).trimmed();
    ASSERT_FALSE(number.isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", ':' + number);
    environment.remove("QT_QPA_PLATFORM");
    // Mesa's driver, which Qt loads for OpenGL, leaks as it is unloaded at the end; the program draws no OpenGL.
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    // No session bus: protected strings stay in memory rather than in a keyring.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch.filePath("no-bus"));
    CChild manager("openbox", {"--sm-disable"}, environment);

    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("quillbrook");
    CChild host(program, {"--settings", scratch.filePath("settings")}, environment);
    ASSERT_TRUE(host->waitForStarted(30000)) << host->errorString().toStdString();

    const QString window =
        RunTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Quillbrook"}, environment);
    ASSERT_FALSE(window.isEmpty()) << "No window; the program "
                                   << (host->state() == QProcess::NotRunning ? "ended" : "runs")
                                   << ", and wrote: " << host->readAllStandardError().toStdString();
    RunTool("xdotool", {"windowactivate", "--sync", window.section('\n', 0, 0), "key", "--clearmodifiers", "ctrl+q"},
            environment);

    ASSERT_TRUE(host->waitForFinished(60000)) << "The program did not quit";
    EXPECT_EQ(host->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host->exitCode(), 0);
    // A plug-in that failed to load, a Qt warning or a sanitizer's report would all be written here.
    EXPECT_EQ(host->readAllStandardError().toStdString(), "");
    EXPECT_TRUE(QDir(scratch.filePath("settings")).exists());
}
