#include "Host/ComponentHost.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"

#include "SDK/Exception.h"
#include "SDK/OutputPane.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <dirent.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPluginFile[] = "libqb_explorer.so";

/// The options before the application exists, since they decide how it is made.
SHostOptions ReadOptions(int argc, char** argv)
{
    SHostOptions options;
    for (int index = 1; index + 1 < argc; ++index) {
        if (QByteArray(argv[index]) == "--settings")
            options.settingsFolder = QString::fromLocal8Bit(argv[index + 1]);
    }
    return options;
}

/// A desktop session names a private runtime folder; a shell started otherwise (su, ssh, a container) does not, and
/// Qt then takes the folder that it would warn about. The program takes the same folder itself when it is private to
/// this user, so that an ordinary start prints nothing; one that is not is left to Qt, whose warning is then true.
void ChooseRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const passwd* user = getpwuid(geteuid());
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" +
                              (user ? QByteArray(user->pw_name) : QByteArray::number(geteuid()));
    struct stat status {};
    if (mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return;
    if (lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & 0777) != S_IRWXU)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}

// Present when the program runs with LeakSanitizer, which then looks for leaks once the program has ended.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime's own name
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

/// The ids of the process's threads, in order.
std::vector<long> ThreadIds()
{
    std::vector<long> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ids.push_back(std::strtol(entry->d_name, nullptr, 10));
        closedir(tasks);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

/// Qt ends its own threads (the X connection's reader, D-Bus's, the keyring's) only as the program ends, and a thread
/// that Qt has waited for is still on its way out of the system for a moment. LeakSanitizer's check stops every thread
/// and reads its stack; one whose stack goes meanwhile crashes the check ("Tracer caught signal 11"). Registered
/// before those threads exist, this runs after they were ended and before the check, and lets them go first.
void LetEndingThreadsGo()
{
    using namespace std::chrono_literals;
    constexpr int kStillSamples = 5;
    constexpr int kMostSamples = 200;
    std::vector<long> seen = ThreadIds();
    int still = 0;
    for (int sample = 0; sample < kMostSamples && still < kStillSamples; ++sample) {
        std::this_thread::sleep_for(10ms);
        std::vector<long> now = ThreadIds();
        still = now == seen ? still + 1 : 0;
        seen = std::move(now);
    }
}

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_signalPipe[0], &byte, 1);
}

/// Ctrl+C in a terminal, or a stop from the session, quits as the Quit entry does: a transfer that holds the host
/// is waited for and the open files are kept for the next run.
void QuitOnTerminate(CComponentHost& components, QObject* owner)
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [&components] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(g_signalPipe[1], &byte, 1);
        components.RequestQuit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (__lsan_do_leak_check)
        std::atexit(LetEndingThreadsGo);
    ChooseRuntimeFolder();
    CHostApplication host(argc, argv, ReadOptions(argc, argv));

    QCommandLineParser parser;
    parser.setApplicationDescription("Quillbrook: an editor with an explorer of the local disk and of FTP and SFTP "
                                     "servers.");
    parser.addHelpOption();
    parser.addOption({"settings", "Keeps all of the host's state in <folder>.", "folder"});
    // Not "--plugin": Qt takes that for one of its own.
    parser.addOption({"plugin-file", "Loads the plug-in from <path> (also: QB_PLUGIN).", "path"});
    parser.addPositionalArgument("files", "Files to open.", "[file...]");
    parser.process(host);

    QString plugin = parser.value("plugin-file");
    if (plugin.isEmpty())
        plugin = qEnvironmentVariable("QB_PLUGIN");
    if (plugin.isEmpty())
        plugin = QDir(QCoreApplication::applicationDirPath()).filePath(kPluginFile);

    CComponentHost components(host);
    QuitOnTerminate(components, &host);
    QString error;
    if (auto component = CComponentHost::LoadPlugin(plugin, error)) {
        components.Add(std::move(component));
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        host.MainFrame().GetOutputPane()->AddMessage(error.toStdWString(), QB::SDK::LevelError);
    }
    components.Start();
    for (const QString& file : parser.positionalArguments()) {
        try {
            host.Documents().OpenDocument(QFileInfo(file).absoluteFilePath().toStdWString(), 0, 1);
        } catch (const QB::Base::CException& failure) {
            host.MainFrame().GetOutputPane()->AddMessage(failure.GetMessage(), QB::SDK::LevelError);
        }
    }
    return host.exec();
}
