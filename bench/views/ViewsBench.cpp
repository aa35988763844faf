// Expands a folder of many files in the explorer's tree, with the local file system and both views attached, and
// compares the time with QFileSystemModel behind a sorted QTreeView on the same folder in the same run. Then refreshes
// the folder unchanged and sorts it by size and by date.
//
// Usage: views_bench [number of files, 10000 by default]

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/LoadedComponent.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/ComponentHost.h"
#include "Host/HostApplication.h"
#include "LocalFS/LocalFS.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using QB::Explorer::ITreeItem;

// Tests the condition before each round, so one that already holds costs no round. There is no
// time limit: a condition that stays false keeps the bench here.
void ServeUntil(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Wall time of one call of work, nanoseconds divided by 1e6. Whatever work leaves queued for the
// event loop falls outside the figure, which is why the callers wait or repaint inside it.
double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// Multiplies the second number of statm, the resident pages, by the page size: 2560 pages of 4096
// bytes give 10485760. Gives 0 when the file cannot be opened or read.
long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void MakeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    // The number counts down and is padded to six digits: of 10000 files the first is
    // file010000.txt and the last file000001.txt.
    for (int index = 0; index < count; ++index) {
        // Names in reverse order of their number, sizes and times spread, so that no order comes for free.
        QFile file(folder + QString("/file%1.txt").arg(count - index, 6, 10, QChar('0')));
        file.open(QIODevice::WriteOnly);
        // Sizes wrap at 97 bytes: index 1 gives 7919 % 97 = 62, index 2 gives 27. A sort by size
        // therefore meets many equal keys in a large folder.
        file.write(QByteArray((index * 7919) % 97, 'x'));
        file.close();
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-((index * 104729) % 100000)),
                         QFileDevice::FileModificationTime);
    }
}

// The view is set up and shown before the clock starts, so the figure covers the listing, the sort
// and one repaint. The count must be exactly the number of entries in the folder, or the wait
// inside does not end.
double FileSystemModelMs(const QString& folder, int count)
{
    QFileSystemModel model;
    QTreeView view;
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    return Milliseconds([&] {
        // QFileSystemModel gathers entries on a thread of its own and the rows arrive through the
        // event loop, hence the wait after this call.
        const QModelIndex root = model.setRootPath(folder);
        view.setRootIndex(root);
        ServeUntil([&] { return model.rowCount(root) == count; });
        view.repaint();
    });
}

// Compares the exact name of direct children; the first match wins, and null means none. main
// expands the parent beforehand, so that there are children to search.
ITreeItem* ChildNamed(ITreeItem* parent, const std::wstring& name)
{
    for (ITreeItem* child : parent->GetChildren())
        if (child->GetName() == name)
            return child;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is constructed, so the
    // environment has to be set before the host. HOME points into the temporary folder, which is
    // how the files made below turn up under Documents in the local tree.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    SHostOptions options;
    options.settingsFolder = home.path() + "/settings";
    options.useKeyring = false;
    options.showMainWindow = true;
    CHostApplication host(argc, argv, options);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const QString folder = home.path() + "/Documents/big";
    MakeFiles(folder, count);

    const double baseline = FileSystemModelMs(folder, count);

    CPathView::SFileSystems local;
    local.local = [](CPathView* component) -> QB::Explorer::CAbstractFS* { return new CLocalFS(component); };
    auto component = std::make_shared<CPathView>(local);
    CComponentHost components(host);
    components.Add(std::make_unique<CLoadedComponent>(component));
    components.Start();
    CExplTreeCtrl& tree = *component->GetFBView()->GetTreeView();
    std::vector<ITreeItem*> roots;
    component->GetRootItems(roots);
    // The last root is taken for the local one, so the component must report at least one root.
    ITreeItem* localRoot = roots.back();
    // No event loop is served between expanding a row and searching its children, so the listing
    // must be in place when setExpanded returns.
    tree.FindRow(localRoot)->setExpanded(true);
    ITreeItem* documents = ChildNamed(localRoot, L"Documents");
    if (!documents) {
        std::fprintf(stderr, "No Documents folder in the local tree\n");
        return 1;
    }
    tree.FindRow(documents)->setExpanded(true);
    ITreeItem* big = ChildNamed(documents, L"big");
    if (!big) {
        std::fprintf(stderr, "The folder was not listed\n");
        return 1;
    }

    // Brackets the first expansion alone, before the refresh and the sorts can add memory of their
    // own.
    const long before = ResidentBytes();
    const double expand = Milliseconds([&] {
        tree.FindRow(big)->setExpanded(true);
        tree.repaint();
    });
    const long after = ResidentBytes();
    const double refresh = Milliseconds([&] {
        big->RefreshItem();
        tree.repaint();
    });
    const double bySize = Milliseconds([&] {
        component->OnCommand(CmdSortBySize);
        tree.repaint();
    });
    const double byDate = Milliseconds([&] {
        component->OnCommand(CmdSortByDate);
        tree.repaint();
    });

    std::printf("files                       %d\n", count);
    std::printf("QFileSystemModel, sorted    %8.1f ms\n", baseline);
    std::printf("explorer, first expansion   %8.1f ms  (%.2f times)\n", expand, expand / baseline);
    std::printf("refresh unchanged           %8.1f ms  (%.2f of the expansion)\n", refresh, refresh / expand);
    std::printf("sort by size                %8.1f ms  (%.2f of the expansion)\n", bySize, bySize / expand);
    std::printf("sort by date                %8.1f ms  (%.2f of the expansion)\n", byDate, byDate / expand);
    // Growth divided by the number of files: 20480000 bytes over 10000 files print as 2048.
    std::printf("memory per entry            %8.0f bytes\n", double(after - before) / count);
    components.Stop();
    return 0;
}
