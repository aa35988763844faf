// Lists a folder of many files the way the local tree does (names, folder flags, one icon per extension) and compares
// the time with a plain listing of the same folder in the same run; then asks whether the folder has children. The
// system's icon and type of every entry are asked for last, to show what leaving them until they are needed saves.
//
// Usage: bench_local [number of files, 10000 by default]

#include "Host/HostApplication.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/Disk/LocalFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int kRounds = 5;
/// The tree's listing may take this many times the plain one.
constexpr double kListingLimit = 3.0;
/// The test for children of a full folder may take this share of a plain listing of it.
constexpr double kHasChildrenLimit = 0.05;

/// The best of a few rounds, in milliseconds.
double BestMs(const std::function<void()>& work)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

void MakeFiles(const QString& folder, int count)
{
    static const char* const kExtensions[] = {"html", "php", "css", "js", "png", "jpg", "txt", "xml", "json", "svg"};
    QDir().mkpath(folder);
    for (int index = 0; index < count; ++index) {
        QFile file(QString("%1/file%2.%3").arg(folder).arg(index).arg(kExtensions[index % 10]));
        if (!file.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "cannot make %s\n", qPrintable(file.fileName()));
    }
}

bool Report(const char* what, double measured, double limit, const char* unit)
{
    const bool met = measured <= limit;
    std::printf("%-58s %8.2f %s (limit %.2f) %s\n", what, measured, unit, limit, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    SHostOptions options;
    options.settingsFolder = home.path() + "/settings";
    options.useKeyring = false;
    options.showMainWindow = false;
    CHostApplication host(argc, argv, options);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const QString folder = home.path() + "/big";
    MakeFiles(folder, count);

    CLocalFileSystem& disk = *CLocalFSFactory::Instance().GetLocalFileSystem();
    CLocalFileItem parent(folder);
    parent.Refresh();

    const double plain = BestMs([&] {
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    });
    const double tree = BestMs([&] {
        CLocalFileItemList items;
        disk.GetChildItems(parent, &items, true);
        for (int index = 0; index < items.GetCount(); ++index)
            disk.GetFileIcon(items.GetAt(index).GetAbsolutePath(), items.GetAt(index).IsDir());
    });
    bool hasChildren = false;
    const double children = BestMs([&] { hasChildren = parent.HasChildren(); });
    const double eager = BestMs([&] {
        QFileIconProvider provider;
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
            provider.icon(entry);
            provider.type(entry);
        }
    });

    std::printf("%d files: plain listing %.2f ms, the tree's listing %.2f ms, the children test %.3f ms, "
                "the system's icon and type of every entry %.2f ms\n",
                count, plain, tree, children, eager);
    bool met = hasChildren;
    met = Report("the tree's listing / a plain listing", tree / plain, kListingLimit, "x") && met;
    met = Report("the children test / a plain listing", children / plain, kHasChildrenLimit, "x") && met;
    CLocalFSFactory::Instance().ReleaseLocalFileSystem();
    return met ? 0 : 1;
}
