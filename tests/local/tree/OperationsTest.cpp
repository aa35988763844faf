/*
 * Exercises the operations that change the disk through the local tree: deleting, pasting,
 * creating from templates, opening folders, listing properties and copying to the clipboard. Each
 * test prepares files with the fixture, calls the manager or the file system, and then compares
 * the disk with the loaded nodes, since both must agree. Where a question or warning is expected,
 * a dialog script with the buttons to press is created before the call, and the number of dialogs
 * shown is checked as well as their effect.
 */
#include "tests/local/common/DialogScript.h"
#include "tests/local/tree/TreeFixture.h"

#include "Explorer/Common/Exceptions.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/LocalFSData.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

namespace {

using LocalTreeOperations = CTreeFixture;

const QString kOk = "OK";

// The manager takes lists of the base item type, and a vector of derived pointers does not convert
// to one, so the pointers are copied over one by one.
std::vector<QB::Explorer::ITreeItem*> Items(std::initializer_list<CFSTreeItem*> nodes)
{
    return {nodes.begin(), nodes.end()};
}

/// The row names of a property list, in order.
QStringList RowNames(const std::wstring& xml)
{
    QStringList names;
    // Captures the name attribute of each prop element, with or without a type attribute before
    // it: <prop type = "x" name = "Hidden" gives Hidden. The text is taken as it stands in the
    // XML, with escapes left in place.
    auto rows = QRegularExpression("<prop (?:type ?= ?\"\\w+\" )?name = \"([^\"]*)\"")
                    .globalMatch(QString::fromStdWString(xml));
    while (rows.hasNext())
        names.append(rows.next().captured(1));
    return names;
}

TEST_F(LocalTreeOperations, DeletingAsksAndTheTreeFollowsTheDisk)
{
    for (const QString name : {"1.txt", "2.txt", "3.txt"})
        Write("d/" + name, "x");
    CFSTreeItem* folder = Node("d");
    {
        // Three files but two answers: the first removes 1.txt, and the cancel at 2.txt also ends
        // the run, so 3.txt is not asked about and two dialogs are shown.
        CDialogScript script({"&Remove", "&Cancel"});
        m_manager->Delete(
            Items({FindChild(folder, L"1.txt"), FindChild(folder, L"2.txt"), FindChild(folder, L"3.txt")}));
        EXPECT_EQ(script.Shown().size(), 2u);
    }
    EXPECT_EQ(Names("d"), (QStringList{"2.txt", "3.txt"}));
    EXPECT_EQ(ChildNames(folder), (QStringList{"2.txt", "3.txt"}));
    {
        CDialogScript script({"&Remove"});
        m_manager->Delete(Items({FindChild(folder, L"2.txt")}));
        ASSERT_EQ(script.Shown().size(), 1u);
        // With a single item there is nothing further to apply the answer to, so the button for
        // all is disabled.
        EXPECT_FALSE(script.Shown()[0].enabledButtons.contains("Remove All"));
    }
    EXPECT_EQ(ChildNames(folder), QStringList{"3.txt"});
    // An empty list is refused with an exception by the file system and not taken as nothing to
    // do.
    EXPECT_THROW(m_fs->DeleteItems(*std::make_unique<CAbstractItems>()), CListIsEmptyException);
}

// Only the link itself may go. If the deletion followed it, keep.txt would vanish from the target
// folder.
TEST_F(LocalTreeOperations, DeletingALinkToAFolderLeavesTheFolder)
{
    Write("target/keep.txt", "x");
    QFile::link(QPath("target"), QPath("link"));
    CDialogScript script({"&Remove"});
    m_manager->Delete(Items({Node("link")}));
    EXPECT_EQ(Names(""), QStringList{"target"});
    EXPECT_EQ(Names("target"), QStringList{"keep.txt"});
    EXPECT_EQ(ChildNames(Documents()), QStringList{"target"});
}

TEST_F(LocalTreeOperations, PastingCopiesWithOneBatchAndListsTheTarget)
{
    Write("src/a.txt", "new a");
    Write("src/b.txt", "new b");
    Write("dst/a.txt", "old a");
    CFSTreeItem* target = Node("dst");
    // Only a.txt exists in both folders, so a single answer is enough; b.txt is copied without a
    // question.
    CDialogScript script({"&Overwrite"});
    m_manager->Paste(Items({Node("src/a.txt"), Node("src/b.txt")}), target);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(Read("dst/a.txt"), "new a");
    EXPECT_EQ(Read("dst/b.txt"), "new b");
    // Node lists the folders above dst but not dst itself, and ChildNames does not expand, so
    // these names show that the paste listed the target.
    EXPECT_EQ(ChildNames(target), (QStringList{"a.txt", "b.txt"}));
}

// The check has to compare folders on the disk and not node pointers. Pasting "site" onto itself
// and into "site/sub" gives different warnings, and neither may leave a copy behind.
TEST_F(LocalTreeOperations, AFolderIsNotPastedIntoItselfThroughAnotherNode)
{
    Write("site/page.html", "x");
    Write("site/sub/x.txt", "x");
    const std::pair<QString, QString> targets[] = {
        {"site", "Cannot copy directory 'site' into itself"},
        {"site/sub", "Cannot copy directory 'site' into child directory"},
    };
    for (const auto& [target, warning] : targets) {
        SCOPED_TRACE(target.toStdString());
        CFSTreeItem* source = Node("site");
        // The same folder, reached from the drive: the tree cannot tell that it is the same.
        CFSTreeItem* otherNode = NodeFromDrive(target);
        // Makes sure that the two lookups really give different nodes; with the same node the case
        // would prove nothing.
        ASSERT_NE(otherNode, Node(target));
        CDialogScript script({kOk});
        m_manager->Paste(Items({source}), otherNode);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text, warning);
        EXPECT_EQ(Names("site"), (QStringList{"page.html", "sub"}));
        EXPECT_EQ(Names("site/sub"), QStringList{"x.txt"});
    }
}

TEST_F(LocalTreeOperations, ATemplateGivesANewFileWithItsText)
{
    // Takes the first name, so that the template must go to NewFile1.html and leave this file's
    // text alone.
    Write("t/NewFile.html", "mine");
    CFSTreeItem* folder = Node("t");
    m_fs->CreateFileFromTemplate(folder->GetData(), L"HTML Page");
    const QByteArray text = Read("t/NewFile1.html");
    EXPECT_TRUE(text.startsWith("<!DOCTYPE html>")) << text.toStdString();
    EXPECT_EQ(Read("t/NewFile.html"), "mine");
    EXPECT_EQ(m_hub.editorsOpened, std::vector<std::wstring>{L"NewFile1.html"});

    // Whatever the local encoding, the file lands in the folder that was chosen.
    const QString awkward = QString::fromUtf8("t/日本 é");
    QDir().mkpath(QPath(awkward));
    m_fs->CreateFileFromTemplate(Node(awkward)->GetData(), L"Style Sheet");
    EXPECT_EQ(Read(awkward + "/NewFile.css"), "body {\n}\n");
    // The full listing also shows that no extra entry with a garbled name was made beside the
    // chosen folder.
    EXPECT_EQ(Names("t"), (QStringList{"NewFile.html", "NewFile1.html", QString::fromUtf8("日本 é")}));
}

TEST_F(LocalTreeOperations, ATemplateThatCannotBeWrittenIsReported)
{
    QDir().mkpath(QPath("t"));
    CFSTreeItem* folder = Node("t");
    CDialogScript script({kOk});
    {
        // Makes the write fail partway: the soft limit allows files of 16 bytes, less than the
        // template needs. Going over the limit raises SIGXFSZ, which ends the process by default,
        // so the signal is ignored and the write reports an error instead. The hard limit is kept,
        // so the soft one can be raised again.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{16, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
        m_fs->CreateFileFromTemplate(folder->GetData(), L"HTML Page");
        // Limit and handler are put back before the checks, because a failed ASSERT leaves the
        // test at once and later tests need to write larger files.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Cannot create NewFile.html");
    EXPECT_TRUE(Names("t").isEmpty()) << "no file that only looks like the template is left";
    EXPECT_TRUE(m_hub.editorsOpened.empty());
}

TEST_F(LocalTreeOperations, OpeningAFolderShowsItInTheFileManager)
{
    // The file manager of this test writes down the arguments that it was given, one a line, and only then shows the
    // list under its final name.
    const QString bin = QPath("../bin");
    Write("../bin/xdg-open",
          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test's folder comes first in PATH, so its xdg-open is found before one installed on the
    // system.
    qputenv("PATH", (bin + ":" + qgetenv("PATH")).toLocal8Bit());
    QDir().mkpath(QPath("a b; $(touch pwned)"));
    Node("a b; $(touch pwned)")->Open();
    QDeadlineTimer deadline(30000);
    // Waits at most 30 seconds for the other program and keeps handling events meanwhile. The loop
    // ends early once the list of arguments is there.
    while (!QFileInfo::exists(bin + "/xdg-open.args") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QFile args(bin + "/xdg-open.args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), (m_documents + "\n").toUtf8()) << "the folder that holds the entry, as one argument";
    EXPECT_FALSE(QFileInfo::exists(QPath("pwned")));
    EXPECT_TRUE(m_hub.openedFiles.empty());
}

TEST_F(LocalTreeOperations, ThePropertyListNamesWhatEachKindOfEntryHas)
{
    Write("p/a&b<c.txt", "1234");
    Write("p/gone.txt", "x");
    CFSTreeItem* folder = Node("p");
    CFSTreeItem* file = FindChild(folder, L"a&b<c.txt");
    CFSTreeItem* gone = FindChild(folder, L"gone.txt");
    // The node was loaded while the file existed and outlives it. Its list then holds only what
    // the node itself knows, without times, size or attributes, and the call still returns 1.
    QFile::remove(QPath("p/gone.txt"));
    struct SCase {
        CFSTreeItem* node;
        QStringList rows;
    } const cases[] = {
        {folder, {"Group", "Folder name", "Type", "Full Path", "Folder creation time", "Read Only", "Hidden"}},
        {file,
         {"Group", "File name", "Type", "Full Path", "File creation time", "File last access time",
          "File last write time", "File size", "Read Only", "Hidden"}},
        {gone, {"Group", "File name", "Type", "Full Path"}},
        {Drive(),
         {"Group", "Drive name", "Type", "Full Path", "Drive Free space", "Drive Used space", "Drive Total space"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.node->GetName());
        std::wstring xml;
        EXPECT_EQ(m_fs->GetPropertiesXML(c.node->GetData(), xml), 1);
        EXPECT_EQ(RowNames(xml), c.rows);
        EXPECT_NE(xml.find(L"Local File"), std::wstring::npos);
    }
    std::wstring xml = L"before";
    m_fs->GetPropertiesXML(file->GetData(), xml);
    EXPECT_EQ(xml.rfind(L"before", 0), 0u) << "the list is appended";
    // The name a&b<c.txt is escaped so that the list stays well-formed XML.
    EXPECT_NE(xml.find(L"a&amp;b&lt;c.txt"), std::wstring::npos);
    EXPECT_NE(xml.find(L"4 bytes"), std::wstring::npos);
    const size_t once = xml.size();
    m_fs->GetPropertiesXML(file->GetData(), xml);
    // "before" has 6 characters and each call appends the same list. With a list of 100 characters
    // the sizes are 106 and then 206, which is 2 * 106 - 6.
    EXPECT_EQ(xml.size(), 2 * once - 6);
}

} // namespace

namespace {

TEST_F(LocalTreeOperations, TheClipboardKnowsTheNodesWhileTheyAreInTheTree)
{
    Write("c/a.txt", "x");
    Write("c/b.txt", "x");
    CFSTreeItem* a = Node("c/a.txt");
    CFSTreeItem* b = Node("c/b.txt");
    // Maps full paths to handles, not to node pointers, so that a node which is gone can be
    // noticed later. "/elsewhere" has no entry here and therefore comes back as a plain path.
    const std::map<std::wstring, CItemHandle> items{{a->GetFullPath(), a->GetHandle()},
                                                    {b->GetFullPath(), b->GetHandle()}};
    ASSERT_TRUE(LocalDisk().CopyToClipboard({b->GetFullPath(), a->GetFullPath(), L"/elsewhere"}, items));
    QFile::remove(QPath("c/b.txt"));
    // Refreshing the folder drops the node of b.txt, so the pointer b must not be used from here
    // on.
    Node("c")->RefreshItem();

    std::vector<std::wstring> others;
    std::vector<QB::Explorer::ITreeItem*> known;
    LocalDisk().GetClipboardFiles(others, known);
    EXPECT_EQ(others, std::vector<std::wstring>{L"/elsewhere"});
    // The nodes come back in the order of their paths, a before b, although b was passed first.
    EXPECT_EQ(known, (std::vector<QB::Explorer::ITreeItem*>{a, nullptr})) << "a node that left the tree is null";
}

} // namespace
