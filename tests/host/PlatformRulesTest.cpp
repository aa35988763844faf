/*
 * Puts the same questions to the Windows and the POSIX rules and compares the answers with fixed
 * expectations, so both sets are checked in one build. A table of cases feeds a single loop that
 * asks both rule objects. Two further tests check which set the build hands out and how private
 * folders and links below the temporary folder are treated; the latter works on the real file
 * system.
 */
#include "Lib/PlatformRules.h"
#include "Lib/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

namespace {

/// One question to both sets of rules, with the answer of each.
struct SRuleCase {
    const char* what;
    // Each lambda in the table takes auto&, so it fits this one signature and can be put to either
    // rule object. Answers that are not text have to become a std::wstring first.
    std::function<std::wstring(const SPlatformRules&)> ask;
    std::wstring windows;
    std::wstring posix;
};

// Makes a word of a boolean, so that yes/no questions share the table with those answered by a
// string.
std::wstring Flag(bool value)
{
    return value ? L"yes" : L"no";
}

} // namespace

TEST(PlatformRules, AnswerEachQuestionAsTheirSystemDoes)
{
    // Fields are filled by position, Windows before POSIX; both are strings, so a swap would still
    // compile. For "file name" the path is /site/a\b.txt: the Windows rules cut at the backslash
    // and give b.txt, the POSIX rules take it as part of the name and give a\b.txt.
    const SRuleCase cases[] = {
        {"backslash separates", [](auto& r) { return Flag(r.IsSeparator(L'\\')); }, L"yes", L"no"},
        {"slash separates", [](auto& r) { return Flag(r.IsSeparator(L'/')); }, L"yes", L"yes"},
        {"file name", [](auto& r) { return r.FileName(L"/site/a\\b.txt"); }, L"b.txt", L"a\\b.txt"},
        {"trailing separators", [](auto& r) { return r.WithoutTrailingSeparators(L"/a\\//"); }, L"/a", L"/a\\"},
        {"only separators stay", [](auto& r) { return r.WithoutTrailingSeparators(L"//"); }, L"//", L"//"},
        {"to slashes", [](auto& r) { return r.WithSlashes(L"C:\\a\\b"); }, L"C:/a/b", L"C:\\a\\b"},
        {"to native", [](auto& r) { return r.WithNativeSeparators(L"C:/a/b"); }, L"C:\\a\\b", L"C:/a/b"},
        {"join below a root", [](auto& r) { return r.Join(L"C:\\", L"x"); }, L"C:/x", L"C:\\/x"},
        {"join below the drive", [](auto& r) { return r.Join(L"/", L"x"); }, L"/x", L"/x"},
        {"join below a folder", [](auto& r) { return r.Join(L"/a/", L"x"); }, L"/a/x", L"/a/x"},
        {"case of paths", [](auto& r) { return Flag(r.SamePath(L"/Site/A.txt", L"/site/a.TXT")); }, L"yes", L"no"},
        {"below", [](auto& r) { return Flag(r.IsBelow(L"/a/b", L"/a")); }, L"yes", L"yes"},
        {"below a folder with a slash", [](auto& r) { return Flag(r.IsBelow(L"/a/b", L"/a/")); }, L"yes", L"yes"},
        {"a sibling with a longer name", [](auto& r) { return Flag(r.IsBelow(L"/ab", L"/a")); }, L"no", L"no"},
        {"below, other case", [](auto& r) { return Flag(r.IsBelow(L"C:\\A\\b", L"c:\\a")); }, L"yes", L"no"},
        {"the folder itself", [](auto& r) { return Flag(r.IsBelow(L"/a", L"/a")); }, L"no", L"no"},
        {"slash is a drive root", [](auto& r) { return Flag(r.IsDriveRoot(L"/")); }, L"no", L"yes"},
        {"C: is a drive root", [](auto& r) { return Flag(r.IsDriveRoot(L"C:\\")); }, L"yes", L"no"},
        {"a folder is none", [](auto& r) { return Flag(r.IsDriveRoot(L"C:\\a")); }, L"no", L"no"},
        {"rename below the drive", [](auto& r) { return Flag(r.CanRenameInFolder(L"/x")); }, L"no", L"yes"},
        {"rename below C:", [](auto& r) { return Flag(r.CanRenameInFolder(L"C:\\x")); }, L"yes", L"no"},
        {"rename without a folder", [](auto& r) { return Flag(r.CanRenameInFolder(L"x")); }, L"no", L"no"},
        {"numbered name", [](auto& r) { return r.NumberedName(L"a", 2, L"txt"); }, L"a(2).txt", L"a(2).txt"},
        {"numbered name without suffix", [](auto& r) { return r.NumberedName(L"a", 2, L""); }, L"a(2).", L"a(2)"},
        {"hidden entries listed", [](auto& r) { return Flag(r.HiddenEntriesFilter().testFlag(QDir::Hidden)); }, L"no",
         L"yes"},
        {"file manager",
         [](auto& r) {
             // Program and arguments are joined with spaces to compare them as one string. The
             // Windows rules select the file itself, the POSIX rules open its folder /site and
             // leave out a.txt.
             const SCommandLine line = r.ShowInFileManager(L"/site/a.txt");
             return (line.program + " " + line.arguments.join(" ")).toStdWString();
         },
         L"explorer.exe /select, \\site\\a.txt", L"xdg-open /site"},
    };
    for (const SRuleCase& rule : cases) {
        // A failure in the loop points to the same line for every case; the trace adds which case
        // it was.
        SCOPED_TRACE(rule.what);
        EXPECT_EQ(rule.ask(kWindowsRules), rule.windows);
        EXPECT_EQ(rule.ask(kPosixRules), rule.posix);
    }
}

TEST(PlatformRules, TheSystemOfTheBuildHasItsOwnRules)
{
#ifdef Q_OS_WIN
    // Addresses are compared, not contents, so Platform() must return the shared object itself and
    // not a copy.
    EXPECT_EQ(&Platform(), &kWindowsRules);
#else
    EXPECT_EQ(&Platform(), &kPosixRules);
#endif
}

TEST(PlatformRules, FoldersInTheSharedTemporaryFolderAreOwnerOnlyAndPlantedLinksAreRefused)
{
    QTemporaryDir base(QDir::tempPath() + "/qb-rules-XXXXXX");
    ASSERT_TRUE(base.isValid());
    // Neither mirror nor site exists yet, so the call has to make the parent as well.
    const QString fresh = base.path() + "/mirror/site";
    ASSERT_TRUE(kPosixRules.MakePrivatePath(fresh.toStdWString()));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds. What remains, 0700, lets the
    // owner read, write and enter and gives group and others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(kPosixRules.IsPlantedInTempFolder(fresh.toStdWString()));

    const QString target = base.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(target));
    const QString planted = base.path() + "/planted";
    // The link leads to a folder that exists, so the refusal below comes from the link and not
    // from a missing target.
    ASSERT_TRUE(QFile::link(target, planted));
    EXPECT_TRUE(kPosixRules.IsPlantedInTempFolder(planted.toStdWString()));
    EXPECT_FALSE(kPosixRules.MakePrivatePath(planted.toStdWString()));

    // Rules that trust the temporary folder just make the path, link or not.
    EXPECT_FALSE(kWindowsRules.IsPlantedInTempFolder(planted.toStdWString()));
    EXPECT_TRUE(kWindowsRules.MakePrivatePath((base.path() + "/plain/a").toStdWString()));
}
