/*
 * Fills a temporary folder with 10,000 empty files and times three readings of it: QDir's bare
 * listing, the disk service's listing with one icon request per item, and the folder item's test
 * for children. Each timing function stops its clock before it checks its result. RunBench
 * interleaves the three and reports two medians, both set against the QDir listing.
 */
#include "bench/common/Bench.h"
#include "bench/common/BenchMain.h"

#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/Disk/LocalFileItem.h"
#include "LocalFS/Disk/LocalFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The disk service alone, below the tree: its listing with the icons that the tree asks for, and its test for
// children, each against a plain listing of the same folder. The explorer's own figures, which hold the limits, come
// from bench_explorer; these lines show where a change in them comes from.

namespace {

constexpr int kFiles = 10000;
constexpr int kRounds = 5;

void MakeFiles(const QString& folder)
{
    static const char* const kExtensions[] = {"html", "php", "css", "js", "png", "jpg", "txt", "xml", "json", "svg"};
    Check(QDir().mkpath(folder), "cannot make " + folder);
    for (int index = 0; index < kFiles; ++index) {
        // The extensions repeat every ten files, so index 13 gives file13.js. Opening for writing
        // is enough to create the file, and the destructor closes it before the next pass.
        QFile file(QString("%1/file%2.%3").arg(folder).arg(index).arg(kExtensions[index % 10]));
        Check(file.open(QIODevice::WriteOnly), "cannot make " + file.fileName());
    }
}

double PlainListing(const QString& folder)
{
    const double start = Now();
    // Hidden and system entries are let in so that none is skipped, and NoDotAndDotDot keeps the
    // count at 10,000 instead of 10,002. NoSort keeps sorting out of the reference time.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    const double elapsed = Now() - start;
    Check(entries.size() == kFiles, QString("QDir listed %1 of %2 files").arg(entries.size()).arg(kFiles));
    return elapsed;
}

double ServiceListing(CLocalFileSystem& disk, const CLocalFileItem& parent)
{
    const double start = Now();
    CLocalFileItemList items;
    disk.GetChildItems(parent, &items, true);
    // The icon requests are part of the measured time, so the clock stops only after this loop.
    for (int index = 0; index < items.GetCount(); ++index)
        disk.GetFileIcon(items.GetAt(index).GetAbsolutePath(), items.GetAt(index).IsDir());
    const double elapsed = Now() - start;
    Check(items.GetCount() == kFiles,
          QString("the disk service listed %1 of %2 files").arg(items.GetCount()).arg(kFiles));
    return elapsed;
}

double ChildrenTest(const CLocalFileItem& parent)
{
    const double start = Now();
    const bool hasChildren = parent.HasChildren();
    const double elapsed = Now() - start;
    Check(hasChildren, "a full folder was said to have no children");
    return elapsed;
}

} // namespace

void RunBench(CBenchReport& report)
{
    QTemporaryDir work;
    const QString folder = work.filePath("ten-thousand");
    try {
        MakeFiles(folder);
        CLocalFileSystem& disk = *CLocalFSFactory::Instance().GetLocalFileSystem();
        CLocalFileItem parent(folder);
        parent.Refresh();
        // Read by position below: 0 is the QDir listing, 1 the service's listing, 2 the test for
        // children.
        const std::vector<double> medians =
            InterleavedMedians(kRounds, {
                                            [&] { return PlainListing(folder); },
                                            [&] { return ServiceListing(disk, parent); },
                                            [&] { return ChildrenTest(parent); },
                                        });
        report.Print(Unjudged(TimeLine("local: list 10,000 with icons vs QDir", medians[1], medians[0], 0)));
        report.Print(Unjudged(TimeLine("local: has children of 10,000 vs listing", medians[2], medians[0], 0)));
    } catch (const CBenchFailure& failure) {
        report.PrintFailure("local: listing", failure.what());
    }
    // Stands after the catch so that it also runs after a failed check; the reference to the
    // service and the parent item are out of scope by then.
    CLocalFSFactory::Instance().ReleaseLocalFileSystem();
}
