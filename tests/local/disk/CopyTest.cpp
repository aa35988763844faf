/*
 * Runs copying, creating and moving against real files while a script answers the dialogs. A
 * CDialogScript must exist before the call that asks; it gets the captions to press in order, and
 * Shown() then tells which dialogs appeared. The batch variable starts as kNoAnswerYet and carries
 * an answer from one entry to the next, so most tests check the files, the number of questions and
 * the batch value together.
 */
#include "tests/local/common/DialogScript.h"
#include "tests/local/common/DiskFixture.h"

#include "Explorer/Questions/Answers.h"
#include "Lib/PlatformRules.h"

#include <sys/resource.h>

#include <csignal>

namespace {

using Copy = CDiskFixture;

// The captions to press include the mnemonic ampersand, while the button names recorded in Shown()
// are compared without it.
const QString kOverwrite = "&Overwrite";
const QString kOverwriteAll = "Overwrite &All";
const QString kSkip = "&Skip";
const QString kSkipAll = "Ski&p All";
const QString kMakeCopy = "Make &Copy";
const QString kCancel = "&Cancel";
const QString kMerge = "Merge &Folders";
const QString kOk = "OK";

/// Lowers the largest file size that this process may write, which stops root as well as anyone.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        // The old limits are read first because the hard limit is passed on unchanged. Only the
        // soft limit drops, so the destructor can raise it again without special rights.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails
        // with an error instead, which the copy code can then report.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~CFileSizeLimit()
    {
        // The limit goes back before the handler, so that no write can meet the low limit with the
        // signal active again.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

// With no conflict the batch value must stay untouched, so that a later conflict in the same batch
// would still be undecided.
TEST_F(Copy, AFileWithoutConflictIsCopiedWithoutAQuestion)
{
    Write("src/a.txt", "new");
    MakeDir("dst");
    CDialogScript script;
    int batch = kNoAnswerYet;
    EXPECT_TRUE(Disk().CopyPath(Path("src/a.txt"), Path("dst/a.txt"), true, &batch));
    EXPECT_EQ(Read("dst/a.txt"), "new");
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(batch, kNoAnswerYet);
}

TEST_F(Copy, EachAnswerToAnExistingFile)
{
    // Overwrite and Skip settle one file and leave AnswerMerge in batch, while the two "All"
    // answers leave themselves there. Skipping counts as success; only Cancel returns false. The
    // number of a copy goes before the first dot, so a.b.txt becomes a(1).b.txt, not a.b(1).txt.
    struct SCase {
        QString press;
        bool result;
        int batchAfter;
        QByteArray target;
        QString copyName;
    } const cases[] = {
        {kOverwrite, true, AnswerMerge, "new", ""},
        {kOverwriteAll, true, AnswerOverwriteAll, "new", ""},
        {kSkip, true, AnswerMerge, "old", ""},
        {kSkipAll, true, AnswerSkipAll, "old", ""},
        {kMakeCopy, true, AnswerCopyFile, "old", "a(1).b.txt"},
        {kCancel, false, kAnswerCancel, "old", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.press.toStdString());
        // A copy left from an earlier round would shift the numbering and the count of names
        // below.
        QDir(QPath("dst")).removeRecursively();
        Write("src/a.b.txt", "new");
        Write("dst/a.b.txt", "old");
        CDialogScript script({c.press});
        int batch = kNoAnswerYet;
        EXPECT_EQ(Disk().CopyPath(Path("src/a.b.txt"), Path("dst/a.b.txt"), true, &batch), c.result);
        EXPECT_EQ(batch, c.batchAfter);
        EXPECT_EQ(Read("dst/a.b.txt"), c.target);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_FALSE(script.Shown()[0].unexpected);
        EXPECT_TRUE(script.Shown()[0].text.contains(QPath("dst/a.b.txt")));
        if (!c.copyName.isEmpty()) {
            EXPECT_EQ(Read("dst/" + c.copyName), "new");
        }
        // Counting the names also catches temporary files left next to the target.
        EXPECT_EQ(Names("dst").size(), c.copyName.isEmpty() ? 1 : 2) << Names("dst").join(",").toStdString();
    }
}

TEST_F(Copy, CopiesOfAFileAreNumbered)
{
    // Two pastes are made for each name, so (1) is taken by the first and the table names the
    // result of the second: page.html gives page(1).html and then page(2).html.
    const std::pair<QString, QString> names[] = {
        {"page.html", "page(2).html"},
        {"a.b.c", "a(2).b.c"},
        // Windows drops the dot that would end the name itself; elsewhere it is left off.
        {"README", Platform().dropsTrailingDot ? "README(2)." : "README(2)"},
    };
    for (const auto& [name, second] : names) {
        SCOPED_TRACE(name.toStdString());
        Write("dir/" + name, "x");
        CDialogScript script({kMakeCopy, kMakeCopy});
        int batch = kNoAnswerYet;
        // A file pasted into its own folder may not overwrite itself.
        EXPECT_TRUE(Disk().CopyPath(Path("dir/" + name), Path("dir/" + name), true, &batch));
        // The first call has left its answer in batch; the second paste has to start undecided as
        // well.
        batch = kNoAnswerYet;
        EXPECT_TRUE(Disk().CopyPath(Path("dir/" + name), Path("dir/" + name), true, &batch));
        EXPECT_TRUE(Exists("dir/" + second)) << Names("dir").join(",").toStdString();
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_TRUE(script.Shown()[0].disabledButtons.contains("Overwrite"));
        EXPECT_TRUE(script.Shown()[0].disabledButtons.contains("Overwrite All"));
    }
}

TEST_F(Copy, OverwriteAllNeverOverwritesAFileWithItself)
{
    Write("src/a.txt", "new");
    Write("dst/a.txt", "old");
    Write("dst/b.txt", "self");
    CDialogScript script({kOverwriteAll});
    int batch = kNoAnswerYet;
    // The second source already lies in the target folder, so its target is the file itself. The
    // standing Overwrite All is given for a.txt and must not reach b.txt, which is neither asked
    // about, changed nor duplicated as b(1).txt.
    Disk().CopyPaths({Path("src/a.txt"), Path("dst/b.txt")}, Path("dst"), true, &batch);
    EXPECT_EQ(Read("dst/a.txt"), "new");
    EXPECT_EQ(Read("dst/b.txt"), "self");
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(Names("dst"), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(Copy, SkipAllAndCancelDecideTheRestOfTheBatch)
{
    // Both answers settle later conflicts without a question, but neither ends the loop over the
    // sources. With 1.txt and 3.txt in conflict, one dialog appears at 1.txt, 2.txt is copied, and
    // 3.txt stays old.
    for (const QString& press : {kSkipAll, kCancel}) {
        SCOPED_TRACE(press.toStdString());
        QDir(QPath("dst")).removeRecursively();
        for (const QString name : {"1.txt", "2.txt", "3.txt"}) {
            Write("src/" + name, "new");
        }
        Write("dst/1.txt", "old");
        Write("dst/3.txt", "old");
        CDialogScript script({press});
        int batch = kNoAnswerYet;
        Disk().CopyPaths({Path("src/1.txt"), Path("src/2.txt"), Path("src/3.txt")}, Path("dst"), true, &batch);
        EXPECT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(Read("dst/1.txt"), "old");
        EXPECT_EQ(Read("dst/2.txt"), "new") << "an entry without conflict is still copied";
        EXPECT_EQ(Read("dst/3.txt"), "old");
        // The batch value alone carries the decision into a further call: the stored Skip All
        // makes it return true, the stored Cancel false.
        int later = batch;
        EXPECT_EQ(Disk().CopyPath(Path("src/3.txt"), Path("dst/3.txt"), true, &later), press == kSkipAll);
    }
}

TEST_F(Copy, TheFolderQuestionIsAskedOncePerBatch)
{
    Write("src/x/a.txt", "new");
    Write("src/y/b.txt", "new");
    Write("dst/x/old.txt", "old");
    Write("dst/y/old.txt", "old");
    // Only one press is scripted for two conflicting folders. The answer for x stays in batch as
    // AnswerMerge and also covers y. Merging adds files and leaves those already in the target.
    CDialogScript script({kMerge});
    int batch = kNoAnswerYet;
    Disk().CopyPaths({Path("src/x"), Path("src/y")}, Path("dst"), true, &batch);
    EXPECT_EQ(batch, AnswerMerge);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(Names("dst/x"), (QStringList{"a.txt", "old.txt"}));
    EXPECT_EQ(Names("dst/y"), (QStringList{"b.txt", "old.txt"}));
}

TEST_F(Copy, MakeCopyOfAFolderTakesTheFirstFreeNumber)
{
    Write("src/x/a.txt", "new");
    // With x, x(1) and x(2) taken, the copy has to land in x(3), and the existing x must stay
    // empty.
    for (const QString name : {"x", "x(1)", "x(2)"})
        MakeDir("dst/" + name);
    CDialogScript script({kMakeCopy});
    int batch = kNoAnswerYet;
    EXPECT_TRUE(Disk().CopyPath(Path("src/x"), Path("dst/x"), true, &batch));
    EXPECT_EQ(Read("dst/x(3)/a.txt"), "new");
    EXPECT_TRUE(Names("dst/x").isEmpty());
}

TEST_F(Copy, CancellingTheFolderQuestionCopiesNothingOfIt)
{
    Write("src/x/a.txt", "new");
    MakeDir("dst/x");
    CDialogScript script({kCancel});
    int batch = kNoAnswerYet;
    EXPECT_FALSE(Disk().CopyPath(Path("src/x"), Path("dst/x"), true, &batch));
    EXPECT_TRUE(Names("dst/x").isEmpty());
    // Unlike Cancel on a file, which stores kAnswerCancel, Cancel on a folder leaves the batch
    // undecided. The next test depends on this.
    EXPECT_EQ(batch, kNoAnswerYet);
}

TEST_F(Copy, AfterACancelledFolderTheNextOneIsAskedAbout)
{
    Write("src/x/a.txt", "new");
    Write("src/y/b.txt", "new");
    Write("dst/x/old.txt", "old");
    Write("dst/y/old.txt", "old");
    // Cancel applies to x alone, so y brings up its own dialog and is merged by the second press.
    CDialogScript script({kCancel, kMerge});
    int batch = kNoAnswerYet;
    Disk().CopyPaths({Path("src/x"), Path("src/y")}, Path("dst"), true, &batch);
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(Names("dst/x"), QStringList{"old.txt"});
    EXPECT_EQ(Names("dst/y"), (QStringList{"b.txt", "old.txt"}));
}

TEST_F(Copy, AFolderIsCopiedWithoutItsLinks)
{
    Write("src/site/.htaccess", "deny");
    Write("src/site/css/main.css", "body");
    Write("outside/secret.txt", "s");
    // One link leads to a folder and one to a file, both outside the source. Neither the links nor
    // what they point to may appear in the copy, or a copy could pull in content from anywhere on
    // the disk.
    Link(QPath("outside"), "src/site/linked");
    Link(QPath("outside/secret.txt"), "src/site/file-link");
    int batch = kNoAnswerYet;
    EXPECT_TRUE(Disk().CopyPath(Path("src/site"), Path("dst/site"), true, &batch));
    QStringList expected{"css"};
    if (!Platform().skipsHiddenEntries)
        expected.prepend(".htaccess");
    EXPECT_EQ(Names("dst/site"), expected);
    EXPECT_EQ(Read("dst/site/css/main.css"), "body");
}

TEST_F(Copy, AFolderIsNeverCopiedIntoItsOwnSubtree)
{
    Write("site/page.html", "x");
    MakeDir("site/sub");
    // A second way into the same folder, as the tree has below Documents and below the drive.
    Link(QPath("site"), "alias");
    // Comparing the path texts would find nothing here, since "alias" does not begin with "site".
    // The folder that receives the copy has to be resolved first: alias is site itself, and
    // alias/sub is site/sub.
    const std::pair<QString, QString> targets[] = {
        {"alias/site", "into itself"},
        {"alias/sub/site", "into child directory"},
    };
    for (const auto& [target, words] : targets) {
        SCOPED_TRACE(target.toStdString());
        CDialogScript script({kOk});
        int batch = kNoAnswerYet;
        EXPECT_FALSE(Disk().CopyPath(Path("site"), Path(target), true, &batch));
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_TRUE(script.Shown()[0].text.contains("Cannot copy directory 'site' " + words))
            << script.AllTexts().toStdString();
        // The refusal has to come before anything is created, so the source folder looks as it
        // did.
        EXPECT_EQ(Names("site"), (QStringList{"page.html", "sub"}));
        EXPECT_TRUE(Names("site/sub").isEmpty());
    }
    // The function takes the receiving folder, not the full target path, and returns an empty text
    // when the copy is allowed. The test's root folder, the parent of site, is such a case.
    EXPECT_EQ(CopyIntoItselfWarning(Path("site"), Path("alias"), L"site"), L"Cannot copy directory 'site' into itself");
    EXPECT_EQ(CopyIntoItselfWarning(Path("site"), Path("alias/sub"), L"site"),
              L"Cannot copy directory 'site' into child directory");
    EXPECT_EQ(CopyIntoItselfWarning(Path("site"), Path(""), L"site"), L"");
    MakeDir("site2");
    EXPECT_EQ(CopyIntoItselfWarning(Path("site"), Path("site2"), L"site"), L"") << "a prefix is not a parent";
}

TEST_F(Copy, AFailedOverwriteKeepsTheOldFile)
{
    // The source has 1,048,576 bytes and the limit below is 65,536, so writing fails part of the
    // way through, after the user has agreed to overwrite. The new data must therefore not go
    // straight into the old file.
    Write("src/big.bin", QByteArray(1 << 20, 'n'));
    Write("dst/big.bin", "old content");
    CDialogScript script({kOverwrite, kOk});
    int batch = kNoAnswerYet;
    {
        const CFileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(Disk().CopyPath(Path("src/big.bin"), Path("dst/big.bin"), true, &batch));
    }
    EXPECT_EQ(Read("dst/big.bin"), "old content");
    EXPECT_EQ(Names("dst"), QStringList{"big.bin"}) << "nothing half-written is left behind";
    // The first dialog is the overwrite question, the second the error message.
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_TRUE(script.Shown()[1].text.contains("Cannot copy " + QPath("src/big.bin")))
        << script.AllTexts().toStdString();
}

TEST_F(Copy, AFolderCopyThatFailsHalfWayGoesOnWithTheRest)
{
    // In name order a.txt comes before the file that is too big and z after it, so the checks show
    // that entries on both sides of the failure arrive.
    Write("src/site/a.txt", "a");
    Write("src/site/big.bin", QByteArray(1 << 20, 'n'));
    Write("src/site/z/z.txt", "z");
    CDialogScript script({kOk});
    int batch = kNoAnswerYet;
    {
        const CFileSizeLimit limit(64 * 1024);
        // A failed file inside a folder is reported by a dialog, yet the call for the folder still
        // returns true. The result alone does not tell that everything was copied.
        EXPECT_TRUE(Disk().CopyPath(Path("src/site"), Path("dst/site"), true, &batch));
    }
    EXPECT_EQ(Read("dst/site/a.txt"), "a");
    EXPECT_EQ(Read("dst/site/z/z.txt"), "z");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].text.contains("Cannot copy " + QPath("src/site/big.bin")))
        << script.AllTexts().toStdString();
    EXPECT_FALSE(Exists("dst/site/big.bin")) << Names("dst/site").join(",").toStdString();
}

TEST_F(Copy, AFolderThatCannotBeMadeIsReported)
{
    Write("src/x/a.txt", "a");
    // A plain file where a parent folder is needed makes creating blocker/x impossible, even for
    // root. One message is expected, with none for a.txt inside.
    Write("blocker", "a file where the folder should go");
    CDialogScript script({kOk});
    int batch = kNoAnswerYet;
    EXPECT_FALSE(Disk().CopyPath(Path("src/x"), Path("blocker/x"), true, &batch));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].text.contains("Cannot create " + QPath("blocker/x")));
}

TEST_F(Copy, ALinkInTheTargetsPlaceIsReplacedNotWrittenThrough)
{
    Write("src/a.txt", "new");
    Write("elsewhere/victim.txt", "keep");
    MakeDir("dst");
    Link(QPath("elsewhere/victim.txt"), "dst/a.txt");
    CDialogScript script({kOverwrite});
    int batch = kNoAnswerYet;
    EXPECT_TRUE(Disk().CopyPath(Path("src/a.txt"), Path("dst/a.txt"), true, &batch));
    // Opening the target for writing would follow the link and change the victim. The link itself
    // has to give way to a regular file.
    EXPECT_EQ(Read("elsewhere/victim.txt"), "keep");
    EXPECT_FALSE(QFileInfo(QPath("dst/a.txt")).isSymLink());
    EXPECT_EQ(Read("dst/a.txt"), "new");
}

TEST_F(Copy, CreateAndMove)
{
    // The flag selects a folder (true) or a file (false). Folders get their missing parents.
    EXPECT_TRUE(Disk().CreatePath(Path("deep/er/folder"), true));
    EXPECT_TRUE(QFileInfo(QPath("deep/er/folder")).isDir());
    EXPECT_FALSE(Disk().CreatePath(L"", true));
    Write("deep/file", "content");
    // Creating a file that exists succeeds and empties it, so "content" becomes "". A file whose
    // parent folder does not exist is refused.
    EXPECT_TRUE(Disk().CreatePath(Path("deep/file"), false));
    EXPECT_EQ(Read("deep/file"), "");
    EXPECT_FALSE(Disk().CreatePath(Path("missing/file"), false));

    Write("m/a", "a");
    EXPECT_TRUE(Disk().MovePath(Path("m/a"), Path("m/b"), 0));
    EXPECT_EQ(Names("m"), QStringList{"b"});
    Write("m/c", "c");
    CDialogScript script({kOk});
    // Moving never replaces a file: m/b keeps "a", and the user is told why.
    EXPECT_FALSE(Disk().MovePath(Path("m/c"), Path("m/b"), 0));
    EXPECT_EQ(Read("m/b"), "a");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].text.contains("File " + QPath("m/b") + " already exists!"));
}

} // namespace
