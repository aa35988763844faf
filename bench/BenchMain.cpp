#include "bench/Bench.h"
#include "bench/Groups.h"

#include "Host/HostApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct SGroup {
    const char* name;
    void (*run)(CBenchReport&);
};

constexpr SGroup kGroups[] = {
    {"explorer", RunExplorerBench},
    {"ftp", RunFtpBench},
    {"sftp", RunSftpBench},
};

QtMessageHandler g_qtHandler = nullptr;

/// Qt's offscreen platform says on every shown window that it cannot pass size hints on; nothing else is dropped.
void PrintMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains("does not support propagateSizeHints"))
        g_qtHandler(type, context, message);
}

} // namespace

// Usage: qb_bench [GROUP...], where a group is explorer, ftp or sftp; all of them without one. Exits with 1 when a
// measurement is short or could not be made.
//
// The benchmark runs inside the stand-in host, without a display and with a home folder, settings and keyring of its
// own, so that nothing reaches the person's own files.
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

    std::vector<const SGroup*> chosen;
    for (int index = 1; index < argc; ++index) {
        const SGroup* found = nullptr;
        for (const SGroup& group : kGroups)
            found = std::strcmp(group.name, argv[index]) == 0 ? &group : found;
        if (!found) {
            std::fprintf(stderr, "usage: %s [explorer] [ftp] [sftp]\n", argv[0]);
            return 2;
        }
        chosen.push_back(found);
    }
    if (chosen.empty())
        for (const SGroup& group : kGroups)
            chosen.push_back(&group);

    SHostOptions options;
    options.settingsFolder = home.path() + "/settings";
    options.useKeyring = false;
    options.showMainWindow = false;
    int noArguments = 1;
    CHostApplication host(noArguments, argv, options);

    CBenchReport report;
    std::printf("%-44s %13s %13s %9s  %-13s %s\n", "measurement", "ours", "reference", "ratio", "limit", "result");
    for (const SGroup* group : chosen)
        group->run(report);
    return report.AnyShort() ? 1 : 0;
}
