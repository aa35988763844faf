/*
 * Checks the items shown in the tree and the lookups behind them: names, types, icons, children,
 * drives and disk space. A CLocalFileItem starts with just a path, and Refresh() reads the rest
 * from disk; GetChildItems fills a list with such items and refreshes them on request. The icon
 * tests cover the probe files written below the temporary folder, which the fixture makes private
 * to each test.
 */
#include "tests/local/common/DiskFixture.h"

#include "Lib/Paths.h"
#include "Lib/PlatformRules.h"

#include <QFileIconProvider>
#include <QStandardPaths>

namespace {

using Items = CDiskFixture;

// The list offers access by index only; the copy allows range loops.
std::vector<CLocalFileItem> ToVector(const CLocalFileItemList& list)
{
    std::vector<CLocalFileItem> items;
    items.reserve(list.GetCount());
    for (int index = 0; index < list.GetCount(); ++index)
        items.push_back(list.GetAt(index));
    return items;
}

TEST_F(Items, RefreshFillsWhatTheTreeShows)
{
    Write("site/index.HTML", "x");
    Write("site/archive.tar.gz", "x");
    Write("site/.htaccess", "x");
    MakeDir("site/img.d");
    struct SCase {
        QString path;
        std::wstring name;
        std::wstring suffix;
        bool isDir;
    } const cases[] = {
        {"site/index.HTML", L"index.HTML", L"HTML", false},
        {"site/archive.tar.gz", L"archive.tar.gz", L"gz", false},
        {"site/.htaccess", L".htaccess", L"htaccess", false},
        {"site/img.d", L"img.d", L"", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CLocalFileItem item(QPath(c.path));
        item.Refresh();
        EXPECT_EQ(item.GetName(), c.name);
        EXPECT_EQ(item.GetSuffix(), c.suffix);
        EXPECT_EQ(item.IsDir(), c.isDir);
        EXPECT_EQ(item.GetAbsolutePath(), Path(c.path));
        EXPECT_EQ(item.GetParentPath(), Path("site"));
        EXPECT_FALSE(item.GetTypeText().empty());
        EXPECT_FALSE(item.GetCurrentIcon().isNull());
        EXPECT_FALSE(item.IsLocalRoot());
        // A copy is made before the icon and the type were asked for, and still gives them.
        CLocalFileItem copy(QPath(c.path));
        copy.Refresh();
        const CLocalFileItem later = copy;
        EXPECT_EQ(later.GetTypeText(), item.GetTypeText());
        EXPECT_FALSE(later.GetCurrentIcon().isNull());
    }
}

TEST_F(Items, AnItemWithoutADiskEntryIsHarmless)
{
    // The empty path and the absent one both have to survive Refresh() and answer with plain
    // defaults.
    for (const QString& path : {QString(), QPath("missing")}) {
        CLocalFileItem item(path);
        item.Refresh();
        EXPECT_FALSE(item.HasChildren());
        EXPECT_FALSE(item.IsWritable());
        if (path.isEmpty()) {
            EXPECT_EQ(item.GetAbsolutePath(), L"");
            EXPECT_EQ(item.GetParentPath(), L"");
            EXPECT_EQ(item.GetName(), L"");
        }
    }
    CLocalFileItem unrefreshed(QPath("missing"));
    // Before Refresh() there is no icon at all, so callers have to expect a null one.
    EXPECT_TRUE(unrefreshed.GetCurrentIcon().isNull());
}

TEST_F(Items, HasChildrenLooksAtTheFirstEntryOnly)
{
    MakeDir("empty");
    Write("dotted/.htaccess", "x");
    Write("full/a.txt", "x");
    Write("file.txt", "x");
    MakeDir("broken");
    // The link's target does not exist, which makes the link the folder's only, broken entry.
    Link(QPath("gone"), "broken/link");
    struct SCase {
        QString path;
        bool hasChildren;
    } const cases[] = {
        {"empty", false},
        // What counts as hidden differs: on POSIX a dot file is an ordinary entry, and so is a broken link.
        {"dotted", !Platform().skipsHiddenEntries},
        {"broken", !Platform().skipsHiddenEntries},
        {"full", true},
        {"file.txt", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CLocalFileItem item(QPath(c.path));
        item.Refresh();
        EXPECT_EQ(item.HasChildren(), c.hasChildren);
    }
}

TEST_F(Items, AFolderListsEveryEntryHiddenOnesToo)
{
    Write("site/a.txt", "x");
    Write("site/.htaccess", "x");
    MakeDir("site/sub");
    CLocalFileItem folder(QPath("site"));
    folder.Refresh();
    CLocalFileItemList list;
    // The stale item has to be gone afterwards, as the call replaces the content of the list.
    list.Add(CLocalFileItem(QPath("stale")));
    Disk().GetChildItems(folder, &list, true);
    std::vector<std::wstring> paths;
    for (const CLocalFileItem& item : ToVector(list)) {
        paths.push_back(item.GetAbsolutePath());
        EXPECT_FALSE(item.GetName().empty());
    }
    // The order of the entries is not part of what is tested, so they are sorted before the
    // comparison.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::wstring>{Path("site/.htaccess"), Path("site/a.txt"), Path("site/sub")}));

    Disk().GetChildItems(folder, &list, false);
    // The same list is passed again: three entries, not six, show that it was cleared.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0).GetName(), L"") << "without refresh only the path is set";
}

TEST_F(Items, ThePseudoRootListsDocumentsAndTheDrives)
{
    const CLocalFileItem root = Disk().GetLocalRootItem();
    EXPECT_TRUE(root.IsLocalRoot());
    EXPECT_EQ(root.GetName(), L"Local");
    EXPECT_TRUE(root.IsDir());
    EXPECT_TRUE(root.HasChildren());
    EXPECT_FALSE(root.GetCurrentIcon().isNull());
    // The tests' home has no desktop folder, whose icon the root shows: it shows the desktop's, not a blank page.
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_NE(image(root.GetCurrentIcon()), image(QFileIconProvider().icon(QFileIconProvider::File)));

    CLocalFileItemList list;
    Disk().GetChildItems(root, &list, true);
    const std::vector<CLocalFileItem> items = ToVector(list);
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    ASSERT_FALSE(documents.isEmpty());
    // Documents comes first, followed by one item for each drive.
    ASSERT_EQ(items.size(), 1 + QDir::drives().size());
    EXPECT_EQ(items[0].GetPath(), documents);
    EXPECT_EQ(items[0].GetItemType(), -1);
    const CLocalFileItem& drive = items[1];
    // The path of a drive item uses the platform's own separators, and its name is that same path.
    const std::wstring drivePath =
        Platform().WithNativeSeparators(ToWString(QDir::drives().first().absoluteFilePath()));
    EXPECT_EQ(ToWString(drive.GetPath()), drivePath);
    EXPECT_EQ(drive.GetName(), drivePath);
    EXPECT_TRUE(drive.IsDir());
    EXPECT_EQ(drive.GetTypeText(), L"");
    EXPECT_TRUE(Disk().IsDriveRoot(drivePath));

    // Below a drive's root the one separator at its end is not doubled.
    CLocalFileItemList children;
    Disk().GetChildItems(drive, &children, false);
    ASSERT_GT(children.GetCount(), 0);
    const std::wstring first = ToWString(children.GetAt(0).GetPath());
    // Joining the root "/" and a name with another separator would give a path such as //etc.
    EXPECT_EQ(first.find(L"//"), std::wstring::npos) << first;
    EXPECT_TRUE(QFileInfo::exists(ToQString(first)));
}

TEST_F(Items, FindFileItemLocatesLocalPaths)
{
    Write("site/a.txt", "x");
    CLocalFileItem found;
    ASSERT_TRUE(Disk().FindFileItem(Path("site/a.txt"), &found));
    EXPECT_EQ(found.GetName(), L"a.txt");
    EXPECT_EQ(found.GetAbsolutePath(), Path("site/a.txt"));
    const std::wstring drive = ToWString(QDir::drives().first().absoluteFilePath());
    ASSERT_TRUE(Disk().FindFileItem(drive, &found));
    EXPECT_TRUE(Disk().IsDriveRoot(found.GetAbsolutePath()));
    // A relative path is refused like an absent or empty one.
    for (const std::wstring& path : {Path("site/missing"), std::wstring(L"relative/a.txt"), std::wstring()})
        EXPECT_FALSE(Disk().FindFileItem(path, &found));
}

TEST_F(Items, ExtensionsAreTakenFromTheLastSegment)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"a.txt", L"txt"},     {L"archive.tar.gz", L"gz"}, {L"/www/v1.2/README", L""},   {L"name.", L""},
        {L"UPPER.TXT", L"TXT"}, {L"C:\\a.b\\c", L""},       {L"/srv/site/x.php", L"php"},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(ExtractExtension(name), extension) << ToQString(name).toStdString();
        EXPECT_EQ(Disk().GetExtension(name, false), extension);
    }
    // For a folder the name is ignored and a fixed word is returned.
    EXPECT_EQ(Disk().GetExtension(L"a.txt", true), L"directory");
}

TEST_F(Items, ItemListFindsAndRemoves)
{
    CLocalFileItemList list;
    for (const auto& [name, isDir] : {std::pair{L"Docs", true}, {L"docs", false}, {L"a", false}}) {
        CLocalFileItem item;
        item.SetName(name);
        item.SetDir(isDir);
        list.Add(item);
    }
    // The search ignores case but not the kind: "DOCS" as a file skips the folder at 0 and finds
    // index 1.
    EXPECT_EQ(list.IndexOf(L"DOCS", false), 1);
    EXPECT_EQ(list.IndexOf(L"docs", true), 0);
    EXPECT_EQ(list.IndexOf(L"b", false), -1);
    // Indexes outside the list are ignored.
    list.RemoveAt(7);
    list.RemoveAt(-1);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveAt(0);
    EXPECT_EQ(list.IndexOf(L"docs", true), -1);
    // An empty list counts as being in one folder.
    EXPECT_TRUE(Disk().IsInOneFolder(CLocalFileItemList()));
}

TEST_F(Items, IsInOneFolderComparesTheFolders)
{
    CLocalFileItemList same;
    // None of these paths exists and no item is refreshed, so the answer comes from the paths
    // alone.
    same.Add(CLocalFileItem(QPath("a/x")));
    same.Add(CLocalFileItem(QPath("a/y")));
    EXPECT_TRUE(Disk().IsInOneFolder(same));
    same.Add(CLocalFileItem(QPath("b/z")));
    EXPECT_FALSE(Disk().IsInOneFolder(same));
}

TEST_F(Items, TheIconOfAnExtensionIsProbedOncePrivately)
{
    const QIcon upper = Disk().GetFileIcon(L"/remote/REPORT.XYZ", false);
    const QIcon lower = Disk().GetFileIcon(L"other.xyz", false);
    // Equal cache keys mean that the second call returned the stored icon. REPORT.XYZ and
    // other.xyz share one entry because the extension is put in lower case, which the single probe
    // file _QB_EXT.xyz confirms.
    EXPECT_EQ(upper.cacheKey(), lower.cacheKey());
    const QString folder = CLocalFileSystem::IconProbeFolder();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"_QB_EXT.xyz"});
    if (Platform().sharesTempFolder) {
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the mask
        // checks that neither has any access.
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the probe folder is the owner's alone";
    }

    const QFileIconProvider provider;
    EXPECT_EQ(Disk().GetFileIcon(L"any.name", true).pixmap(16, 16).toImage(),
              provider.icon(QFileIconProvider::Folder).pixmap(16, 16).toImage());
    // Without an extension there is still an icon to show.
    for (const std::wstring name : {L"Makefile", L"/www/v1.2/README", L"dot."})
        EXPECT_FALSE(Disk().GetFileIcon(name, false).isNull());
}

TEST_F(Items, TheProbeFollowsNoLinkAndTakesNoPathFromAServer)
{
    Write("victim.txt", "keep");
    const QString folder = CLocalFileSystem::IconProbeFolder();
    // The folder has to exist before the link can be planted under the name that the probe for
    // "evil" would use. An icon must still come back, without a write through the link.
    ASSERT_TRUE(Platform().MakePrivatePath(ToWString(folder)));
    Link(QPath("victim.txt"), "tmp/QuillbrookIDE/_QB_EXT.evil");
    EXPECT_FALSE(Disk().GetFileIcon(L"x.evil", false).isNull());
    EXPECT_EQ(Read("victim.txt"), "keep");

    // On POSIX a backslash is an ordinary character in a file name, so a remote name can contain
    // one. Taking "b\c" as an extension would carry it into the name of the probe file; the
    // listing below shows that no such file was made.
    for (const std::wstring name : {L"a.b\\c", L"x.a\\..\\..\\escape"}) {
        EXPECT_FALSE(Disk().GetFileIcon(name, false).isNull());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"_QB_EXT.evil"});
}

TEST_F(Items, AProbeFolderThatIsALinkIsNotUsed)
{
    if (!Platform().sharesTempFolder)
        GTEST_SKIP() << "the temporary folder is private on this system";
    MakeDir("elsewhere");
    // The link takes the place of the whole probe folder. An icon is still returned, but nothing
    // may be written where the link leads.
    Link(QPath("elsewhere"), "tmp/QuillbrookIDE");
    EXPECT_FALSE(Disk().GetFileIcon(L"page.qqq", false).isNull());
    EXPECT_TRUE(Names("elsewhere").isEmpty());
}

TEST_F(Items, DiskSpaceOfAVolume)
{
    // No size can be -7, so the value shows whether an output was set.
    qint64 available = -7, free = -7, used = -7, total = -7;
    ASSERT_TRUE(Disk().GetDiskSpace(Path(""), available, free, used, total));
    EXPECT_GT(total, 0);
    EXPECT_EQ(used, total - free);
    // Free space may include blocks reserved for the system, which an ordinary user cannot fill.
    EXPECT_LE(available, free);

    available = free = used = total = -7;
    EXPECT_FALSE(Disk().GetDiskSpace(Path("missing/deeper"), available, free, used, total));
    // On failure the outputs keep the caller's values, so the return value has to be checked
    // first.
    EXPECT_EQ(available, -7);
    EXPECT_EQ(total, -7);
}

TEST_F(Items, DriveStatesHaveAnEntryForEachLetter)
{
    // The vector is not cleared: the 9 is expected at its end, behind 28 other entries.
    std::vector<int> states{9};
    Disk().GetDriveStates(states);
    ASSERT_EQ(states.size(), 29u);
    EXPECT_EQ(states.back(), 9);
}

} // namespace
