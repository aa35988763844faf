/*
 * Drives the permission rows of the property grid for a remote file and compares what the grid
 * shows with the mode on the server's disk. SetUp writes page.html with mode 644, starts the
 * component on the one stored connection and leaves the file selected with its properties shown;
 * the tests then type into a row or click a box. A change travels to the server and back while the
 * test goes on, so an applied change is polled with WaitFor, while a refused input is checked at
 * once.
 */
#include "tests/core/questions/DialogDriver.h"
#include "tests/properties/manager/GridRows.h"
#include "tests/remote/connection/ConnectionFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "SDK/Application.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// The FTP file set of a real connection to a real server, edited through the host's grid; the modes are read back
// from the server's disk.

namespace {

// The old value is selected first, so that the typed keys replace it, and Return commits the row.
// A failed ASSERT leaves only this helper: the calling test goes on, already marked as failed.
void Type(const std::wstring& key, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(Grid().EditorOf(key));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class RemotePermissions : public CConnectionTest {
protected:
    // The base SetUp comes first, because it creates and starts m_server. The file gets its size
    // and mode before the component starts, so that the first listing already carries both.
    void SetUp() override
    {
        CConnectionTest::SetUp();
        ASSERT_TRUE(m_server->Write("page.html", QByteArray(1536, 'x')));
        // Set explicitly, so that the 644 the tests start from does not depend on the mode that
        // Write left.
        ASSERT_TRUE(QFile::setPermissions(m_server->DiskPath("page.html"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        StartComponent(m_server->Record());
        Grid().show();
        ASSERT_TRUE(Expand(ConnectionRoot()));
        ShowFile();
    }

    void ShowFile()
    {
        CFSTreeItem* file = Child(ConnectionRoot(), L"page.html");
        ASSERT_NE(file, nullptr);
        // Selected, as a person's click leaves it, so that the views show it again after each change.
        Component().GetFBView()->SelectItem(file, 0);
        file->ShowProperties();
        // Proves that the grid is on this file before a test edits a row; otherwise an edit could
        // go to whatever was shown before.
        ASSERT_EQ(Shown(L"ftpfile:name"), L"page.html");
    }

    // Adds a decimal weight for each bit that is set, so the int reads like the octal code: owner
    // read and write, group read and others read give 400 + 200 + 40 + 4 = 644. Compare it with
    // plain decimal literals, not with octal ones such as 0644. Bits outside the table, such as
    // setuid, do not show in the result.
    int DiskMode() const
    {
        const QFile::Permissions permissions = QFile::permissions(m_server->DiskPath("page.html"));
        int mode = 0;
        const std::pair<QFile::Permission, int> bits[] = {
            {QFile::ReadOwner, 400}, {QFile::WriteOwner, 200}, {QFile::ExeOwner, 100},
            {QFile::ReadGroup, 40},  {QFile::WriteGroup, 20},  {QFile::ExeGroup, 10},
            {QFile::ReadOther, 4},   {QFile::WriteOther, 2},   {QFile::ExeOther, 1},
        };
        for (const auto& [bit, weight] : bits)
            if (permissions & bit)
                mode += weight;
        return mode;
    }
};

} // namespace

TEST_F(RemotePermissions, ARemoteFileShowsItsRecordAndItsPermissionBoxes)
{
    EXPECT_EQ(Shown(L"ftpfile:type"), L"File");
    // SetUp wrote 1536 bytes, which is 1.5 times 1024.
    EXPECT_EQ(Shown(L"ftpfile:size"), L"1.50 Kb (1 536 bytes)");
    EXPECT_EQ(Shown(L"ftpfile:string_code"), L"-rw-r--r--");
    EXPECT_EQ(Shown(L"ftpfile:num_code"), L"644");
    EXPECT_EQ(Shown(L"ftpfile:con_name"), m_server->Name().toStdWString());
    const wchar_t* const boxes[] = {L"ftpfile:read_by_owner",  L"ftpfile:write_by_owner",  L"ftpfile:exec_by_owner",
                                    L"ftpfile:read_by_group",  L"ftpfile:write_by_group",  L"ftpfile:exec_by_group",
                                    L"ftpfile:read_by_others", L"ftpfile:write_by_others", L"ftpfile:exec_by_others"};
    // In the order of boxes: rw- for the owner, r-- for the group, r-- for the others.
    const bool checked[] = {true, true, false, true, false, false, true, false, false};
    for (size_t index = 0; index < std::size(boxes); ++index) {
        auto* box = qobject_cast<QCheckBox*>(Grid().EditorOf(boxes[index]));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), checked[index]) << index;
    }
    // Only an SFTP folder offers a recursive change.
    EXPECT_FALSE(Grid().EditorOf(L"ftpfile:recursive")->isEnabled());
}

TEST_F(RemotePermissions, ANumericCodeChangesTheModeOnTheServer)
{
    Type(L"ftpfile:num_code", "600");
    ASSERT_TRUE(WaitFor([&] { return DiskMode() == 600; }));
    // Waited for on its own, since the grid may catch up later than the disk.
    EXPECT_TRUE(WaitFor([&] { return Shown(L"ftpfile:string_code") == L"-rw-------"; }));
}

TEST_F(RemotePermissions, ACodeThatIsNoModeUpTo7777PutsTheShownValueBack)
{
    // 999 and 8 hold digits that are not octal; 77777 and 10644 are octal but above 7777. The 0
    // has to stay last, because it really changes the file and the other entries expect to find
    // 644.
    for (const char* typed : {"999", "8", "77777", "10644", "0"}) {
        SCOPED_TRACE(typed);
        Type(L"ftpfile:num_code", typed);
        if (QString(typed) == "0") {
            // 0 is a mode, and is applied.
            ASSERT_TRUE(WaitFor([&] { return DiskMode() == 0; }));
            continue;
        }
        // Read without a wait: the row has to be put back by the time Return has been handled.
        EXPECT_EQ(Shown(L"ftpfile:num_code"), L"644");
        EXPECT_EQ(DiskMode(), 644);
    }
}

TEST_F(RemotePermissions, ACheckBoxChangesItsOwnBit)
{
    auto* write = qobject_cast<QCheckBox*>(Grid().EditorOf(L"ftpfile:write_by_owner"));
    ASSERT_NE(write, nullptr);
    // Aims near the left edge, at the box itself. A QCheckBox reacts only on its indicator and
    // label, so the middle of a wide editor could miss both.
    QTest::mouseClick(write, Qt::LeftButton, {}, QPoint(5, write->height() / 2));
    // 644 less the 200 of the owner's write bit; the other bits have to stay as they were.
    ASSERT_TRUE(WaitFor([&] { return DiskMode() == 444; }));
    EXPECT_TRUE(WaitFor([&] { return Shown(L"ftpfile:string_code") == L"-r--r--r--"; }));
}

TEST_F(RemotePermissions, AStringWithoutModeIsRefusedWithoutAskingTheServer)
{
    // The first string has no bit at all, the second only the execute bit of the others. Both have
    // to give way to the old string.
    for (const char* typed : {"----------", "---------x"}) {
        SCOPED_TRACE(typed);
        Type(L"ftpfile:string_code", typed);
        EXPECT_EQ(Shown(L"ftpfile:string_code"), L"-rw-r--r--");
        EXPECT_EQ(DiskMode(), 644);
    }
    // An accepted string after the refused ones shows that the row still takes input: 700 + 50 + 0
    // = 750.
    Type(L"ftpfile:string_code", "-rwxr-x---");
    ASSERT_TRUE(WaitFor([&] { return DiskMode() == 750; }));
}

TEST_F(RemotePermissions, AnFtpFolderOffersNoRecursiveChange)
{
    ASSERT_TRUE(m_server->Write("docs/page.html", "p"));
    // SetUp listed the root before docs was written, so the root has to be listed again before the
    // folder has a node.
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"docs", true));
    CFSTreeItem* folder = Child(ConnectionRoot(), L"docs");
    ASSERT_NE(folder, nullptr);
    Component().GetFBView()->SelectItem(folder, 0);
    folder->ShowProperties();
    EXPECT_EQ(Shown(L"ftpfile:type"), L"Folder");
    EXPECT_FALSE(Grid().EditorOf(L"ftpfile:recursive")->isEnabled());
}

TEST_F(RemotePermissions, AModificationTimeOfMidnightShowsOnlyTheDate)
{
    // The noon row has seconds that are not zero, to show that the time is given in full; the
    // midnight row differs from it only in the time and has to lose that part.
    const struct {
        const char* name;
        QTime time;
        const wchar_t* shown;
    } cases[] = {
        {"noon.txt", QTime(12, 0, 5), L"15.06.2021, 12:00:05"},
        {"midnight.txt", QTime(0, 0), L"15.06.2021"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_server->Write(row.name, "x"));
        QFile file(m_server->DiskPath(row.name));
        // QFile sets a file time only on an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // MLSD gives the time in UTC, and the listing keeps it as it comes.
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2021, 6, 15), row.time, Qt::UTC), QFileDevice::FileModificationTime));
        file.close();
        const std::wstring name = QString(row.name).toStdWString();
        ASSERT_TRUE(WaitForChild(ConnectionRoot(), name, true));
        CFSTreeItem* entry = Child(ConnectionRoot(), name);
        Component().GetFBView()->SelectItem(entry, 0);
        entry->ShowProperties();
        EXPECT_EQ(Shown(L"ftpfile:modified_time"), row.shown);
    }
}
