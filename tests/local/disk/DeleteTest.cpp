/*
 * Runs deletion on real files with scripted answers, and checks the helpers around it: dropping
 * nested paths, recognising a drive's root, and the dialog for copy conflicts. DeletePaths takes
 * its paths in order; with confirmation on, each one is asked about until an answer settles the
 * rest.
 */
#include "tests/local/common/DialogScript.h"
#include "tests/local/common/DiskFixture.h"

#include "LocalFS/Disk/CopyFileDlg.h"

#include <QPushButton>
#include <QTest>

namespace {

using Delete = CDiskFixture;

const QString kRemove = "&Remove";
const QString kRemoveAll = "Remove &All";
const QString kCancel = "&Cancel";

TEST_F(Delete, OnePathIsAskedAboutWithoutRemoveAll)
{
    Write("a.txt", "x");
    CDialogScript script({kRemove});
    Disk().DeletePaths({Path("a.txt")}, true);
    EXPECT_FALSE(Exists("a.txt"));
    ASSERT_EQ(script.Shown().size(), 1u);
    // With a single path there is no rest to decide on, so Remove All is not offered as an enabled
    // button.
    EXPECT_FALSE(script.Shown()[0].enabledButtons.contains("Remove All"));
    EXPECT_TRUE(script.Shown()[0].text.contains(QPath("a.txt")));
}

TEST_F(Delete, RemoveAllAndCancelDecideTheRest)
{
    struct SCase {
        std::deque<QString> presses;
        size_t questions;
        QStringList left;
    } const cases[] = {
        {{kRemove, kRemoveAll}, 2, {}},
        {{kRemove, kCancel}, 2, {"2", "3"}},
        {{kRemoveAll}, 1, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.presses.front().toStdString());
        Write("d/1", "x");
        Write("d/2/inside", "x");
        Write("d/3", "x");
        CDialogScript script(c.presses);
        Disk().DeletePaths({Path("d/1"), Path("d/2"), Path("d/3")}, true);
        EXPECT_EQ(Names("d"), c.left);
        ASSERT_EQ(script.Shown().size(), c.questions);
        EXPECT_TRUE(script.Shown()[0].enabledButtons.contains("Remove All"));
        // Presses left over would mean that fewer questions came than the case expects.
        EXPECT_EQ(script.Remaining(), 0u);
    }
}

TEST_F(Delete, ALinkGoesAsALinkOnly)
{
    // A delete that followed one of the links would empty this folder. The inner link tests the
    // recursive descent into holder, and the broken one tests a path for which a plain existence
    // check says no.
    Write("target/keep.txt", "x");
    Write("target/sub/keep.txt", "x");
    MakeDir("work/holder");
    Link(QPath("target"), "work/folder-link");
    Link(QPath("target/keep.txt"), "work/file-link");
    Link(QPath("nowhere"), "work/broken-link");
    Link(QPath("target"), "work/holder/inner-link");
    CDialogScript script({kRemoveAll});
    Disk().DeletePaths(
        {Path("work/folder-link"), Path("work/file-link"), Path("work/broken-link"), Path("work/holder")}, true);
    EXPECT_TRUE(Names("work").isEmpty()) << Names("work").join(",").toStdString();
    EXPECT_EQ(Names("target"), (QStringList{"keep.txt", "sub"}));
    EXPECT_EQ(Names("target/sub"), QStringList{"keep.txt"});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].text.contains("file")) << "a link to a folder is asked about as a file";
}

TEST_F(Delete, WithoutConfirmationNothingIsAskedAndMissingPathsAreSkipped)
{
    Write("a/b/c.txt", "x");
    CDialogScript script;
    // The missing path stands first to show that it does not stop the deletion of those after it.
    Disk().DeletePaths({Path("missing"), Path("a")}, false);
    EXPECT_FALSE(Exists("a"));
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(Delete, NestedPathsAreDroppedOnlyBelowAnEarlierOne)
{
    struct SCase {
        std::vector<std::wstring> paths;
        std::vector<std::wstring> left;
    } const cases[] = {
        {{L"/w/a", L"/w/a/b", L"/w/a/c/d", L"/w/ab"}, {L"/w/a", L"/w/ab"}},
        {{L"/w/a/b", L"/w/a"}, {L"/w/a/b", L"/w/a"}},
        {{L"/w/a", L"/w/a", L"/w/a/x"}, {L"/w/a", L"/w/a"}},
        {{}, {}},
    };
    // Each case is copied because the call shortens the vector in place; it returns the number of
    // paths left.
    for (SCase c : cases) {
        const int count = Disk().RemoveNestedPaths(c.paths);
        EXPECT_EQ(c.paths, c.left);
        EXPECT_EQ(count, static_cast<int>(c.left.size()));
    }
}

TEST_F(Delete, TheDriveRulesOfThisSystem)
{
    const std::wstring drive = ToWString(QDir::drives().first().absoluteFilePath());
    EXPECT_TRUE(Disk().IsDriveRoot(drive));
    EXPECT_FALSE(Disk().IsDriveRoot(Path("a")));
    EXPECT_FALSE(Disk().IsDriveRoot(L""));
}

TEST_F(Delete, TheCopyFileDialogAnswersByItsButtons)
{
    const std::pair<QString, int> cases[] = {
        {"Do not copy", CCopyFileDlg::DontCopy},
        {"Save both files", CCopyFileDlg::SaveBoth},
        {"Replace file", CCopyFileDlg::Replace},
    };
    for (const auto& [caption, result] : cases) {
        CCopyFileDlg dialog("a.txt", nullptr);
        EXPECT_EQ(dialog.GetResult(), CCopyFileDlg::DontCopy);
        dialog.show();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == caption)
                QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.GetResult(), result);
        // Every button accepts the dialog, even "Do not copy", so a caller has to read
        // GetResult(). For that button this is also the only proof of the click, since DontCopy is
        // the initial answer.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

} // namespace
