/*
 * Times how long the explorer takes to expand, refresh and sort folders of 10,000 and 50,000 files
 * until the rows are painted, and holds it against Qt's own disk model and against itself.
 * RunBench makes the files once, then runs three measurements in turn, each with a fresh explorer
 * or model so that no earlier expansion is left in it. File names, sizes and times all follow from
 * an index, so after each step the rows can be checked against the order they must have. The
 * checks stand outside the timed parts, and a failed one ends the run without result lines.
 */
#include "bench/common/Bench.h"
#include "bench/common/BenchMain.h"

#include "Explorer/LoadedComponent.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/ComponentHost.h"
#include "Host/HostApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

using QB::Explorer::ITreeItem;

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 50000;
constexpr int kRounds = 9;
constexpr double kWaitSeconds = 120;
const QSize kWindowSize(1000, 800);

// Each file has a size and a time of its own, so that sorting by either moves rows. The sizes are sparse.
qint64 SizeOf(int index)
{
    // The factor and the modulus share no divisor, so no two files have the same size. The order
    // differs from that of the names: file 1 has 7919 bytes, but file 127 has 1005713 - 1000003 =
    // 5710.
    return (static_cast<qint64>(index) * 7919) % 1000003;
}

qint64 TimeOf(int index)
{
    constexpr qint64 kBase = 1700000000;
    // The product needs 64 bits: for file 49999 it is above five thousand million. File 1 lies
    // 104729 seconds before the base; at file 955 the remainder wraps to 16206, which makes that
    // file the newer of the two.
    return kBase - (static_cast<qint64>(index) * 104729) % 99999989;
}

/// The names are numbered with leading zeros, so their order is that of their numbers.
qint64 NameRank(int index)
{
    return index;
}

QString NameOf(int index)
{
    // Six digits, so 42 gives f000042.txt. IndexOf reads the same six back, which holds for
    // indexes up to 999999.
    return QString("f%1.txt").arg(index, 6, 10, QChar('0'));
}

int IndexOf(const QString& name)
{
    return name.mid(1, 6).toInt();
}

void MakeFiles(const QString& folder, int count)
{
    Check(QDir().mkpath(folder), "cannot make " + folder);
    for (int index = 0; index < count; ++index) {
        const QByteArray path = QFile::encodeName(folder + '/' + NameOf(index));
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Check(file >= 0, "cannot make " + QString::fromLocal8Bit(path));
        const timespec times[2] = {{TimeOf(index), 0}, {TimeOf(index), 0}};
        // The size must come first, because changing it sets the modification time to the present.
        // ftruncate grows the file without writing data, which keeps 60,000 files cheap to make.
        const bool made = ::ftruncate(file, SizeOf(index)) == 0 && ::futimens(file, times) == 0;
        // close stands on the left so that it runs even when the step before failed, and the
        // descriptor is not left open.
        Check(::close(file) == 0 && made, "cannot make " + QString::fromLocal8Bit(path));
    }
}

/// Serves events until the condition holds.
void ServeUntil(const std::function<bool()>& condition, const QString& what)
{
    const double deadline = Now() + kWaitSeconds;
    // The condition is tested before the deadline, so one that holds already returns without
    // serving an event. Each pass serves events for about 5 ms at most before it looks again.
    while (!condition()) {
        Check(Now() < deadline, "timed out waiting for " + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

/// The rows' texts must follow the names, sizes or times of the files, in ascending order.
void CheckOrder(const QStringList& texts, int count, const std::function<qint64(int)>& key, const QString& what)
{
    Check(texts.size() == count, QString("%1: %2 rows where %3 files are").arg(what).arg(texts.size()).arg(count));
    // Comparing neighbours is enough to prove the whole order. The key is worked out from the
    // number in the name, not read from the tree, so a wrong size or time in the explorer shows as
    // a wrong order.
    for (int row = 1; row < texts.size(); ++row)
        Check(key(IndexOf(texts[row - 1])) <= key(IndexOf(texts[row])),
              QString("%1: row %2 is out of order").arg(what).arg(row));
}

QStringList ChildTexts(QTreeWidgetItem* row)
{
    QStringList texts;
    for (int index = 0; index < row->childCount(); ++index)
        texts << row->child(index)->text(0);
    return texts;
}

/// The component as the host runs it, with its real local file system and both views, in a window of its own.
class CRunningExplorer {
public:
    explicit CRunningExplorer(CHostApplication& host) : m_components(host), m_component(std::make_shared<CPathView>())
    {
        m_components.Add(std::make_unique<CLoadedComponent>(m_component));
        m_components.Start();
        Check(m_component->GetFBView(), "the explorer made no views");
        // A sort order that an earlier run stored would change what the expansion does.
        m_component->OnPVMenuSortByName(true);
        QWidget* window = m_component->GetFBView()->window();
        window->resize(kWindowSize);
        window->show();
        Check(QTest::qWaitForWindowExposed(window), "the explorer's window was not shown");
    }

    ~CRunningExplorer()
    {
        // The order is put back while the component still runs, so that the size or date order of
        // a run over the large folder is not left behind.
        m_component->OnPVMenuSortByName(true);
        m_components.Stop();
    }

    CPathView& Component() { return *m_component; }
    CExplTreeCtrl& Tree() { return *m_component->GetFBView()->GetTreeView(); }

    /// Expands the rows down to the folder's parent, as a person would, and returns the folder's node.
    ITreeItem* Reveal(const QString& folder)
    {
        ITreeItem* node = m_component->GetItemByPath(L"", nullptr);
        Check(node, "the explorer has no local root");
        QStringList parts = QDir::cleanPath(folder).split('/', Qt::SkipEmptyParts);
        QString walked;
        // Starts at -1 for the step from the local root to "/". For /tmp/x/small the walk then
        // looks for /tmp, /tmp/x and /tmp/x/small, each after expanding the node above it. The
        // last node is returned unexpanded, as its expansion is what gets timed.
        for (int index = -1; index < parts.size(); ++index) {
            Expand(node);
            walked = index < 0 ? QString("/") : (walked == "/" ? walked : walked + '/') + parts[index];
            node = Child(node, walked);
        }
        return node;
    }

    void Expand(ITreeItem* node)
    {
        QTreeWidgetItem* row = Tree().FindRow(node);
        Check(row, "no row for " + QString::fromStdWString(node->GetFullPath()));
        row->setExpanded(true);
        // The children arrive through events, so the wait serves them. A folder without any entry
        // would run into the time limit.
        ServeUntil([node] { return !node->GetChildren().empty(); }, QString::fromStdWString(node->GetFullPath()));
    }

    /// Paints what the tree shows now, and waits for nothing else.
    void Paint() { Tree().viewport()->repaint(); }

private:
    static ITreeItem* Child(ITreeItem* node, const QString& path)
    {
        QStringList seen;
        for (ITreeItem* child : node->GetChildren()) {
            const QString childPath = QString::fromStdWString(child->GetFullPath());
            if (childPath == path)
                return child;
            seen << childPath;
        }
        // The message names at most eight of the nodes that are there, enough to see which level
        // the walk got wrong.
        throw CBenchFailure("no node " + path + " among " + seen.mid(0, 8).join(", "));
    }

    CComponentHost m_components;
    std::shared_ptr<CPathView> m_component;
};

struct SFolders {
    QString parent;
    QString small;
    QString large;
};

/// Our expansion of a folder until its rows are painted, in seconds.
double ExpandOurs(CRunningExplorer& explorer, ITreeItem* folder, int count)
{
    QTreeWidgetItem* row = explorer.Tree().FindRow(folder);
    Check(row, "no row for the folder");
    // Scrolling, painting and pending events are dealt with before the clock starts. With the
    // folder at the top, its new rows are in view and the paint at the end has to draw them.
    explorer.Tree().scrollToItem(row, QAbstractItemView::PositionAtTop);
    explorer.Paint();
    QCoreApplication::processEvents();

    const double start = Now();
    row->setExpanded(true);
    ServeUntil([&] { return row->childCount() == count; }, "the rows of the folder");
    explorer.Paint();
    // The time is taken before the order check, whose walk over all rows would otherwise count as
    // part of the expansion.
    const double elapsed = Now() - start;
    CheckOrder(ChildTexts(row), count, NameRank, "expanded by name");
    return elapsed;
}

double ExpandSmallOurs(CHostApplication& host, const SFolders& folders)
{
    CRunningExplorer explorer(host);
    // Starting the explorer and revealing the folder are left out of the result, as ExpandOurs
    // returns only what it timed itself.
    return ExpandOurs(explorer, explorer.Reveal(folders.small), kSmall);
}

/// What one run over the large folder found.
struct SLargeRun {
    std::vector<double> expand, refresh, bySize, byDate, perEntry;
};

double RunLargeOurs(CHostApplication& host, const SFolders& folders, SLargeRun& run)
{
    CRunningExplorer explorer(host);
    ITreeItem* folder = explorer.Reveal(folders.large);
    // This row is used again after the refresh and both sorts, so the checks count on them keeping
    // the folder's own item and changing only what is below it.
    QTreeWidgetItem* row = explorer.Tree().FindRow(folder);
    const double heapBefore = HeapInUse();
    run.expand.push_back(ExpandOurs(explorer, folder, kLarge));
    // The growth of the heap spread over the files: 100,000,000 bytes more would be 2000 for each.
    run.perEntry.push_back((HeapInUse() - heapBefore) / kLarge);

    // Gives the step one pass over pending events and then paints, without waiting for a
    // condition. A sort that was still under way after that would fail the order check that
    // follows.
    const auto timed = [&](const std::function<void()>& step) {
        const double start = Now();
        step();
        QCoreApplication::processEvents();
        explorer.Paint();
        return Now() - start;
    };
    // Comes before the sorts, while the rows are still in the order of the names that its check
    // asks for.
    run.refresh.push_back(timed([&] { folder->RefreshItem(); }));
    CheckOrder(ChildTexts(row), kLarge, NameRank, "refreshed");
    run.bySize.push_back(timed([&] { explorer.Component().OnPVMenuSortBySize(true); }));
    CheckOrder(ChildTexts(row), kLarge, SizeOf, "sorted by size");
    run.byDate.push_back(timed([&] { explorer.Component().OnPVMenuSortByDate(true); }));
    CheckOrder(ChildTexts(row), kLarge, TimeOf, "sorted by date");
    // Only the expansion goes back to the caller's rounds; the other figures are collected in the
    // run and get their medians later.
    return run.expand.back();
}

/// Qt's own model of the disk in a sorted tree, expanding the same folder until its rows are painted.
double ExpandReference(const SFolders& folders, const QString& folder, int count)
{
    QFileSystemModel model;
    model.setRootPath(folders.parent);
    QTreeView view;
    view.setModel(&model);
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    const QModelIndex parent = model.index(folders.parent);
    view.setRootIndex(parent);
    view.resize(kWindowSize);
    view.show();
    Check(QTest::qWaitForWindowExposed(&view), "the reference window was not shown");
    // The model reads folders in the background. The two test folders are all that the parent
    // holds, so two rows mean that it has been read.
    ServeUntil([&] { return model.rowCount(parent) == 2; }, "the reference's parent folder");
    view.viewport()->repaint();
    QCoreApplication::processEvents();
    // Taken only now: the sort of the parent's rows moves them, and a plain index would point at another one.
    const QModelIndex index = model.index(folder);
    view.scrollTo(index, QAbstractItemView::PositionAtTop);
    view.viewport()->repaint();

    const double start = Now();
    view.expand(index);
    ServeUntil(
        [&] {
            // The number of rows alone does not show that they are sorted yet, so the first and
            // the last name must be in place too: f000000.txt and f009999.txt for 10,000 files.
            return model.rowCount(index) == count && model.index(0, 0, index).data().toString() == NameOf(0) &&
                   model.index(count - 1, 0, index).data().toString() == NameOf(count - 1);
        },
        "the reference's rows");
    view.viewport()->repaint();
    const double elapsed = Now() - start;

    QStringList texts;
    for (int row = 0; row < model.rowCount(index); ++row)
        texts << model.index(row, 0, index).data().toString();
    CheckOrder(texts, count, NameRank, "the reference");
    return elapsed;
}

SBenchLine PerEntryLine(const QString& name, double bytes, double maxBytes)
{
    // The figure has a limit but no reference to stand beside it, hence the dashes. A value equal
    // to the limit still passes.
    return {name, FormatBytes(bytes), "-", "-", "<= " + FormatBytes(maxBytes), bytes <= maxBytes};
}

} // namespace

void RunBench(CBenchReport& report)
{
    CHostApplication& host = *CHostApplication::Instance();
    QTemporaryDir work;
    // Symbolic links in the temporary path are resolved here, once, so the explorer and Qt's model
    // are given the same real path.
    SFolders folders{QDir(work.path()).canonicalPath(), {}, {}};
    folders.small = folders.parent + "/ten-thousand";
    folders.large = folders.parent + "/fifty-thousand";
    try {
        MakeFiles(folders.small, kSmall);
        MakeFiles(folders.large, kLarge);
    } catch (const CBenchFailure& failure) {
        report.PrintFailure("explorer: the folders", failure.what());
        return;
    }

    SLargeRun large;
    std::vector<double> medians;
    try {
        medians = InterleavedMedians(kRounds, {
                                                  [&] { return ExpandSmallOurs(host, folders); },
                                                  [&] { return ExpandReference(folders, folders.small, kSmall); },
                                                  [&] { return RunLargeOurs(host, folders, large); },
                                              });
    } catch (const CBenchFailure& failure) {
        report.PrintFailure("explorer: expand", failure.what());
        return;
    }
    const double small = medians[0];
    const double reference = medians[1];
    const double expand = Median(large.expand);
    report.Print(TimeLine("explorer: expand 10,000 files vs Qt's model", small, reference, 3));
    // Five times the files may take up to seven times as long. Work that grows with the number of
    // files stays near 5, while work that grows with its square would come to 25.
    report.Print(TimeLine("explorer: expand 50,000 files vs 10,000", expand, small, 7));
    report.Print(PerEntryLine("explorer: memory per entry of 50,000", Median(large.perEntry), 3 * 1024));
    report.Print(TimeLine("explorer: refresh 50,000 unchanged vs expand", Median(large.refresh), expand, 1.5));
    report.Print(TimeLine("explorer: sort 50,000 by size vs expand", Median(large.bySize), expand, 1.5));
    report.Print(TimeLine("explorer: sort 50,000 by date vs expand", Median(large.byDate), expand, 1.5));
}
