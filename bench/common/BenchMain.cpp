#include "bench/common/BenchMain.h"

#include "bench/common/Bench.h"

#include "Host/HostApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QtMessageHandler g_qtHandler = nullptr;

/// Qt's offscreen platform says on every shown window that it cannot pass size hints on; nothing else is dropped.
void PrintMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains("does not support propagateSizeHints"))
        g_qtHandler(type, context, message);
}

} // namespace

// Every benchmark runs inside the stand-in host, without a display and with a home folder, settings and keyring of
// its own, so that nothing reaches the person's own files. It exits with 1 when a measurement is short or could not
// be made.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toLocal8Bit());
    g_qtHandler = qInstallMessageHandler(PrintMessage);

    SHostOptions options;
    options.settingsFolder = home.path() + "/settings";
    options.useKeyring = false;
    options.showMainWindow = false;
    CHostApplication host(argc, argv, options);

    CBenchReport report;
    report.PrintHeading();
    RunBench(report);
    return report.AnyShort() ? 1 : 0;
}
