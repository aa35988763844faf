#include "Desktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The program as a person starts it: on a display with a window manager, on settings of its own, quit by its shortcut.
TEST(ProgramTest, StartsWithThePlugInAndQuitsWithStatusZero)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    CDesktop desktop(scratch.path());
    ASSERT_TRUE(desktop.Start());

    // Started outside a desktop session, which names no runtime folder: the program takes a private one itself
    // rather than have Qt warn that there is none.
    QProcessEnvironment environment = desktop.Environment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", scratch.path());
    CChild host(CDesktop::ProgramPath(), {"--settings", scratch.filePath("settings")}, environment);
    ASSERT_TRUE(host->waitForStarted(30000)) << host->errorString().toStdString();

    const QString window = desktop.WaitForWindow("^Quillbrook");
    ASSERT_FALSE(window.isEmpty()) << "No window; the program "
                                   << (host->state() == QProcess::NotRunning ? "ended" : "runs")
                                   << ", and wrote: " << host->readAllStandardError().toStdString();
    desktop.PressKeys(window, "ctrl+q");

    ASSERT_TRUE(host->waitForFinished(60000)) << "The program did not quit";
    EXPECT_EQ(host->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host->exitCode(), 0);
    // A plug-in that failed to load, a Qt warning or a sanitizer's report would all be written here.
    EXPECT_EQ(CDesktop::ErrorsOf(*host).toStdString(), "");
    EXPECT_TRUE(QDir(scratch.filePath("settings")).exists());
    const QByteArray runtime =
        QFile::encodeName(scratch.filePath("runtime-")) + QByteArray(getpwuid(geteuid())->pw_name);
    struct stat status {};
    ASSERT_EQ(stat(runtime.constData(), &status), 0) << runtime.toStdString();
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}
