/*
 * Checks the permission change of an SFTP folder, with and without its content. SetUp starts an
 * SSH server holding the folder site with one file, stores a connection to it and leaves the
 * folder selected with its properties shown. The tests click boxes in the grid and then watch the
 * owner's write bit on the disk, for the folder and for the file separately. The last test runs
 * such a change beside a transfer in a second thread, to show that a Cancel meant for the transfer
 * stays with the transfer.
 */
#include "tests/properties/manager/GridRows.h"
#include "tests/remote/connection/ConnectionFixture.h"
#include "tests/support/ssh/SshServer.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Questions/ShownTransfer.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/Preferences.h"
#include "Host/Progress.h"
#include "Host/PropertyGrid.h"
#include "SDK/Application.h"
#include "SDK/Progress.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

// Only the SFTP client changes a folder's whole content, so only an SFTP folder offers it.

namespace {

// Asks for an enabled box first, since Qt drops a click on a disabled one and the test would then
// wait a full minute for a change that never started.
void Click(const std::wstring& key)
{
    auto* box = qobject_cast<QCheckBox*>(Grid().EditorOf(key));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    // Near the left edge, where the indicator is; the middle of a wide box may not react.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Looks at the one bit that these tests change, straight on the disk and not through the
// component.
bool OwnerMayWrite(const QString& path)
{
    return QFile::permissions(path) & QFile::WriteOwner;
}

class SftpPermissions : public CConnectionTest {
protected:
    // The base SetUp also starts its default FTP server, but the component gets no record of it:
    // the SFTP record built here is the only one stored.
    void SetUp() override
    {
        CConnectionTest::SetUp();
        ASSERT_TRUE(m_ssh.Start()) << m_ssh.Error().toStdString();
        m_ssh.MakeFolder("site");
        m_ssh.Write("site/index.html", "<p>home</p>");
        m_ssh.HandOver("site");
        m_ssh.HandOver("site/index.html");

        CConnectionRecord record;
        // The port comes from the server object, so this table is filled only after Start has
        // succeeded.
        const std::pair<std::wstring, std::wstring> values[] = {
            {Key::kConnectionName, L"Sftp site"},
            {Key::kConnectionType, Value::kSftp},
            {Key::kHostName, L"127.0.0.1"},
            {Key::kFullHostName, L"127.0.0.1"},
            {Key::kPortNumber, std::to_wstring(m_ssh.Port())},
            {Key::kUserName, CSshServer::User().toStdWString()},
            {Key::kPassword, CSshServer::Password().toStdWString()},
            {Key::kRemoteFolder, L""},
            {Key::kLocalFolder, m_local.path().toStdWString()},
            {Key::kTransferType, Value::kBinary},
        };
        for (const auto& [key, value] : values)
            record.SetProperty(key, value);
        StartComponent(record);
        Grid().show();
        ASSERT_TRUE(Expand(ConnectionRoot()));
        m_folder = Child(ConnectionRoot(), L"site");
        ASSERT_NE(m_folder, nullptr);
        Component().GetFBView()->SelectItem(m_folder, 0);
        m_folder->ShowProperties();
    }

    CSshServer m_ssh;
    // A node of the component's tree, not owned here. SetUp sets it once the root is listed.
    CFSTreeItem* m_folder = nullptr;
};

} // namespace

TEST_F(SftpPermissions, ARecursiveChangeReachesTheFolderAndItsContent)
{
    // Checked first, because the click on a permission box is what sends the change, and the
    // change takes the recursive choice as it stands then.
    Click(L"ftpfile:recursive");
    Click(L"ftpfile:write_by_owner");
    // Both bits are polled together, so the test does not depend on whether the folder or its
    // content changes first.
    EXPECT_TRUE(WaitFor(
        [&] { return !OwnerMayWrite(m_ssh.PathOf("site")) && !OwnerMayWrite(m_ssh.PathOf("site/index.html")); }));
}

TEST_F(SftpPermissions, WithoutTheRecursiveBoxOnlyTheFolderChanges)
{
    Click(L"ftpfile:write_by_owner");
    ASSERT_TRUE(WaitFor([&] { return !OwnerMayWrite(m_ssh.PathOf("site")); }));
    EXPECT_TRUE(OwnerMayWrite(m_ssh.PathOf("site/index.html")));
}

TEST_F(SftpPermissions, ShowingAFileClearsTheRecursiveChoice)
{
    Click(L"ftpfile:recursive");
    CFSTreeItem* file = Child(m_folder, L"index.html");
    // The file has a node only once its folder is listed, so the folder is expanded when the
    // lookup finds nothing.
    if (!file) {
        ASSERT_TRUE(Expand(m_folder));
        file = Child(m_folder, L"index.html");
    }
    ASSERT_NE(file, nullptr);
    Component().GetFBView()->SelectItem(file, 0);
    file->ShowProperties();
    // A file has the row too, but disabled.
    EXPECT_FALSE(Grid().EditorOf(L"ftpfile:recursive")->isEnabled());

    // Back on the folder the box is clear, and a change reaches the folder alone.
    Component().GetFBView()->SelectItem(m_folder, 0);
    m_folder->ShowProperties();
    auto* recursive = qobject_cast<QCheckBox*>(Grid().EditorOf(L"ftpfile:recursive"));
    ASSERT_NE(recursive, nullptr);
    EXPECT_FALSE(recursive->isChecked());
    Click(L"ftpfile:write_by_owner");
    ASSERT_TRUE(WaitFor([&] { return !OwnerMayWrite(m_ssh.PathOf("site")); }));
    EXPECT_TRUE(OwnerMayWrite(m_ssh.PathOf("site/index.html")));
}

TEST_F(SftpPermissions, AChangeNeitherTakesNorLosesTheCancelOfAnotherConnectionsTransfer)
{
    // Another connection's worker runs a transfer that the display shows. It stands in a thread of the test's own,
    // which looks for a Cancel only when the test says so: a real one looks every few milliseconds, and the change
    // would have to begin in between.
    std::promise<void> shown;
    // Holds the other thread inside its batch until letOtherLook sets it, so the whole permission
    // change falls between the Cancel and the moment the transfer looks for it.
    std::promise<void> look;
    // Both results are written by the other thread and read here only after it has been joined.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> batchEndedByCancel{false};
    // The thread signals shown only after the batch has begun, the progress has started and the
    // display has been reported, so the test never goes looking for a Cancel button before there
    // is a transfer to cancel. Its end follows the reverse order: the progress ends first, then
    // the batch.
    std::thread other([&] {
        using QB::Explorer::CShownTransfer;
        CShownTransfer::BeginBatch();
        HostProgress().Start(100, 1, L"another connection's download");
        CShownTransfer::OnDisplayStarted(nullptr);
        shown.set_value();
        look.get_future().wait();
        cancelled = CShownTransfer::IsCancelled(nullptr);
        HostProgress().End();
        batchEndedByCancel = CShownTransfer::EndBatch();
    });
    bool toldToLook = false;
    // Runs twice, once in the test and once from the scope guard. A promise takes its value only
    // once and throws on a second try, hence the flag; a thread that was already joined is skipped
    // in the same way.
    const auto letOtherLook = [&] {
        if (!std::exchange(toldToLook, true))
            look.set_value();
        if (other.joinable())
            other.join();
    };
    // Covers an ASSERT that returns early. Without it the thread would wait for look for ever, and
    // destroying a std::thread that is still joinable ends the whole process. It is declared after
    // the thread and the promises, so it runs before they are destroyed.
    const auto atEnd = qScopeGuard(letOtherLook);
    shown.get_future().wait();
    CProgress& progress = CHostApplication::Instance()->MainFrame().Progress();
    // WaitFor serves the events that bring the progress up; a click before the button is enabled
    // would be lost.
    ASSERT_TRUE(WaitFor([&] { return !progress.isHidden() && progress.CancelButton()->isEnabled(); }));
    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);

    // The change runs after the Cancel and is not cut by it.
    Click(L"ftpfile:write_by_owner");
    ASSERT_TRUE(WaitFor([&] { return !OwnerMayWrite(m_ssh.PathOf("site")); }));
    // The first character marks a folder and the next two are the owner's read and write, so dr-
    // means that read stayed and write is gone.
    ASSERT_TRUE(WaitFor([&] { return Shown(L"ftpfile:string_code").substr(0, 3) == L"dr-"; }))
        << QString::fromStdWString(Shown(L"ftpfile:string_code")).toStdString();

    // The transfer that the Cancel was meant for still finds it, and its end makes the Cancel ready again.
    letOtherLook();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(batchEndedByCancel);
    EXPECT_EQ(HostProgress().IsCancelled(), 0);
}
