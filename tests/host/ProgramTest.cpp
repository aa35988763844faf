/*
 * Starts the built program as a process of its own, waits for a message in its output, asks it to
 * quit and then reads the settings it left on disk. CProgram owns the process from start to end
 * and gathers its output. The message has to be seen before the program is asked to quit, as it
 * shows that startup has got that far.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

/// The program as a person starts it, on settings of its own.
class CProgram {
public:
    CProgram(const QString& settings, const QStringList& arguments)
    {
        // The given environment replaces the inherited one as a whole, so it starts as a copy and
        // only gains entries.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Qt's offscreen platform never frees its screen; the program's own leaks are the test programs' business.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        m_process.setProcessEnvironment(environment);
        // Standard error joins standard output, so a single readAll() gets both.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QB_PROGRAM, QStringList{"--settings", settings} + arguments);
    }
    ~CProgram()
    {
        // A failed ASSERT leaves the test early with the program still running; it is ended here.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// Waits until the program has written the text.
    bool WaitForError(const QString& text)
    {
        const QDeadlineTimer deadline(60000);
        // Output is appended across reads, so a message that arrives in two pieces is still found.
        // The loop also ends when the program exits or 60 seconds are over.
        while (!m_errors.contains(text) && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_errors += QString::fromLocal8Bit(m_process.readAll());
        }
        return m_errors.contains(text);
    }
    QProcess& Process() { return m_process; }
    std::string Output() const { return m_errors.toStdString(); }

private:
    QProcess m_process;
    QString m_errors;
};

} // namespace

TEST(Program, RunsWithoutAMissingPluginAndQuitsOnTerminateKeepingTheOpenFiles)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("notes.txt");
    {
        QFile notes(file);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes\n");
    }
    const QString missing = folder.filePath("libmissing.so");
    CProgram program(folder.filePath("settings"), {"--plugin-file", missing, file});
    ASSERT_TRUE(program.WaitForError(missing + " is not there, so the host runs without it.")) << program.Output();
    ASSERT_TRUE(program.Process().state() == QProcess::Running);
    program.Process().terminate();
    ASSERT_TRUE(program.Process().waitForFinished(60000));
    // NormalExit rules out a death by signal: the program has to handle the request and return 0
    // itself.
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 0);
    QFile settings(folder.filePath("settings/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains(file.toUtf8()));
}
