#include "ConnectionFixture.h"

#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"
#include "tests/support/main/TestFiles.h"

#include <QDir>
#include <QDirIterator>

/// A server whose every listing holds names that are no single segment, besides one plain file; the names that a
/// download would climb out with are real files on its disk.
class CUnsafeNamesTest : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.listingFile = m_local.filePath("listing.txt");
        EXPECT_TRUE(WriteFile(faults.listingFile, "type=file;size=2; ok.txt\r\n"
                                                  "type=file;size=4; ../evil.txt\r\n"
                                                  "type=file;size=4; a/b\r\n"
                                                  "type=file;size=4; \r\n"));
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }

    /// Every file below the test's folder, less the listing, by its path below it.
    QStringList LocalFiles() const
    {
        QStringList files;
        QDirIterator entries(m_local.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext())
            files << QDir(m_local.path()).relativeFilePath(entries.next());
        files.removeAll("listing.txt");
        files.sort();
        return files;
    }
};

TEST_F(CUnsafeNamesTest, NamesThatAreNoSingleSegmentGetNoNodeAndWriteNothingOutsideTheTarget)
{
    ASSERT_TRUE(m_server->Write("ok.txt", "ok"));
    ASSERT_TRUE(m_server->Write("evil.txt", "evil"));
    ASSERT_TRUE(m_server->Write("a/b", "a/b!"));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    CFSTreeItem* root = ConnectionRoot();
    ASSERT_TRUE(Expand(root));
    std::vector<std::wstring> names;
    for (QB::Explorer::ITreeItem* child : root->GetChildren())
        names.push_back(child->GetName());
    EXPECT_EQ(names, std::vector<std::wstring>{L"ok.txt"});

    // Whatever is there is opened for editing and downloaded into a folder of its own.
    const std::wstring downloads = ToWString(m_local.filePath("downloads"));
    ASSERT_TRUE(QDir().mkpath(m_local.filePath("downloads")));
    for (QB::Explorer::ITreeItem* child : root->GetChildren()) {
        auto* node = dynamic_cast<CFSTreeItem*>(child);
        ASSERT_NE(node, nullptr);
        node->Open();
        ConnectionManager()->DownloadTo(node, downloads, 1);
    }
    CDocumentManager& documents = CHostApplication::Instance()->Documents();
    ASSERT_TRUE(WaitFor([&] { return !documents.Documents().empty() && !root->IsPendingInSubtree(); }));
    EXPECT_EQ(LocalFiles().join(", ").toStdString(), "downloads/ok.txt, mirror/ok.txt");
}
