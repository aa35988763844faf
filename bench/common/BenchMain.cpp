#include "bench/common/BenchMain.h"

#include "bench/common/Bench.h"

#include "Host/HostApplication.h"
#include "tests/support/main/PrivateHome.h"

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
    UsePrivateHome(home, ERuntimeFolder::Private);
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
