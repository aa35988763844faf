#include "../../core/questions/DialogDriver.h"
#include "../../remote/connection/ConnectionFixture.h"
#include "tests/support/main/TestFiles.h"

#include "Components/Documents/FTPUpdateManager.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QFile>
#include <QTest>

/// The check that the component starts for the files of the last run, with those files given directly.
class CStartupCheckTest : public CConnectionTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        StartComponent(m_server->Record());
    }

    /// The record of a local copy of the server's file, as the host keeps it from the last run.
    QB::SDK::OpenFileRecord LastRun(const QString& relative, const QByteArray& localContent,
                                    const std::wstring& connection = {})
    {
        const QString local = m_local.filePath("mirror/" + relative);
        EXPECT_TRUE(WriteFile(local, localContent));
        std::wstring link = m_server->RemotePath(relative);
        link.erase(0, link.find_first_not_of(L'/'));
        QB::SDK::OpenFileRecord record;
        record.localPath = ToWString(local);
        record.link = (connection.empty() ? ToWString(m_server->Name()) : connection) + L"/" + link;
        return record;
    }

    /// Runs the check over the records and waits until every document is open again.
    void Check(const std::vector<QB::SDK::OpenFileRecord>& records)
    {
        CFTPUpdateManager check;
        check.Init(&Component(), records);
        check.Start();
        CDocumentManager& documents = CHostApplication::Instance()->Documents();
        ASSERT_TRUE(WaitFor([&] {
            for (const QB::SDK::OpenFileRecord& record : records)
                if (!documents.FindDocument(record.localPath))
                    return false;
            return true;
        }));
    }
};

TEST_F(CStartupCheckTest, AChangedServerCopyIsOfferedAndYesReplacesTheLocalOne)
{
    ASSERT_TRUE(m_server->Write("page.txt", "server copy"));
    const QB::SDK::OpenFileRecord record = LastRun("page.txt", "local copy");
    CDialogDriver yes([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Download");
        QTest::mouseClick(FindButton(dialog, "&Yes"), Qt::LeftButton);
    });
    Check({record});
    EXPECT_TRUE(yes.HasShown());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), "server copy");
    EXPECT_FALSE(QFile::exists(ToQString(record.localPath) + ".qbtest"));
    QB::SDK::IStandartDocument* document = CHostApplication::Instance()->Documents().FindDocument(record.localPath);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetRemoteLink(), record.link);
}

TEST_F(CStartupCheckTest, NoKeepsTheLocalCopyAndTheDownloadBesideIt)
{
    ASSERT_TRUE(m_server->Write("page.txt", "server copy"));
    const QB::SDK::OpenFileRecord record = LastRun("page.txt", "local copy");
    CDialogDriver no([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&No"), Qt::LeftButton); });
    Check({record});
    EXPECT_TRUE(no.HasShown());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), "local copy");
    EXPECT_EQ(ReadFile(ToQString(record.localPath) + ".qbtest"), "server copy");
}

TEST_F(CStartupCheckTest, UnchangedMissingOrUnknownFilesReopenWithoutAQuestion)
{
    ASSERT_TRUE(m_server->Write("same.txt", "same"));
    const std::vector<QB::SDK::OpenFileRecord> records = {
        LastRun("same.txt", "same"),
        // A download that fails leaves nothing worth offering, whatever a partial file holds.
        LastRun("missing.txt", "local only"),
        LastRun("other.txt", "elsewhere", L"no such connection"),
    };
    CDialogDriver unasked([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&No"), Qt::LeftButton); });
    Check(records);
    EXPECT_FALSE(unasked.HasShown());
    EXPECT_EQ(ReadFile(ToQString(records[0].localPath)), "same");
    EXPECT_EQ(ReadFile(ToQString(records[1].localPath)), "local only");
    EXPECT_EQ(ReadFile(ToQString(records[2].localPath)), "elsewhere");
}

TEST_F(CStartupCheckTest, SwitchedOffNothingIsHeldOrChecked)
{
    ASSERT_TRUE(m_server->Write("page.txt", "server copy"));
    const QB::SDK::OpenFileRecord record = LastRun("page.txt", "local copy");
    SetBoolPreference(Preference::kAskForRedownload, false);
    CDialogDriver unasked([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&No"), Qt::LeftButton); });
    CFTPUpdateManager check;
    check.Init(&Component(), {record});
    check.Start();
    // A check holds its documents before its thread starts: none held, none started.
    EXPECT_TRUE(CHostApplication::Instance()->Documents().HeldFiles().empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(unasked.HasShown());
    EXPECT_EQ(CHostApplication::Instance()->Documents().FindDocument(record.localPath), nullptr);
}
