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
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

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

namespace {

/// Bytes that no two offsets share in a row, so that a copy cut or changed anywhere tells.
QByteArray Numbered(int size, char mark = '.')
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += QByteArray::number(line).rightJustified(15, mark) + '\n';
    bytes.truncate(size);
    return bytes;
}

} // namespace

TEST_F(CStartupCheckTest, ACopyThatDiffersOnlyPastItsFirstBlocksIsOffered)
{
    // The copies agree in their first three blocks of 4 KiB, the size in which a file is read, and differ in the
    // fourth.
    const QByteArray local = Numbered(20000);
    QByteArray server = local;
    server[15000] = '!';
    ASSERT_TRUE(m_server->Write("long.txt", server));
    const QB::SDK::OpenFileRecord record = LastRun("long.txt", local);
    CDialogDriver no([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&No"), Qt::LeftButton); });
    Check({record});
    EXPECT_TRUE(no.HasShown());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), local);
    EXPECT_EQ(ReadFile(ToQString(record.localPath) + ".qbtest"), server);
}

TEST_F(CStartupCheckTest, AReplaceThatIsRefusedLeavesTheLocalCopy)
{
    ASSERT_TRUE(m_server->Write("page.txt", "server copy"));
    const QB::SDK::OpenFileRecord record = LastRun("page.txt", "local copy");
    const QString fetched = ToQString(record.localPath) + ".qbtest";
    // While the question is open the fetched copy becomes a folder, which no rename puts in a file's place.
    CDialogDriver yes([&](QDialog& dialog) {
        EXPECT_EQ(ReadFile(fetched), "server copy");
        EXPECT_TRUE(QFile::remove(fetched));
        EXPECT_TRUE(WriteFile(fetched + "/inside.txt", "in a folder"));
        QTest::mouseClick(FindButton(dialog, "&Yes"), Qt::LeftButton);
    });
    Check({record});
    EXPECT_TRUE(yes.HasShown());
    EXPECT_TRUE(QFileInfo(ToQString(record.localPath)).isFile());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), "local copy");
}

/// A server that cuts every download after its first bytes, and the connection with it, and sends those bytes
/// slowly, so that the cut comes seconds after the download began.
class CStartupCheckCutTest : public CStartupCheckTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.cutAfter = 3000;
        faults.throttle = 1000;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
};

TEST_F(CStartupCheckCutTest, ADownloadCutHalfWayAsksNothingAndLeavesTheLocalCopy)
{
    const QByteArray server = Numbered(40000, '-');
    ASSERT_TRUE(m_server->Write("page.txt", server));
    const QB::SDK::OpenFileRecord record = LastRun("page.txt", "local copy");
    // Another instance of the host, checking the same file at the same time, puts its own download under the name
    // while this one's is under way: it is no copy that this check fetched.
    const QString fetched = ToQString(record.localPath) + ".qbtest";
    bool planted = false;
    QTimer plant;
    QObject::connect(&plant, &QTimer::timeout, [&] {
        if (!planted && !m_server->ReceivedCommands().filter(QRegularExpression("^RETR ")).isEmpty())
            planted = WriteFile(fetched, "another instance's copy");
    });
    plant.start(10);
    CDialogDriver unasked([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "&No"), Qt::LeftButton); });
    Check({record});
    // The server was asked for the file: the check saw a download that began and was cut, not a missing file.
    ASSERT_TRUE(planted);
    EXPECT_FALSE(unasked.HasShown());
    EXPECT_EQ(ReadFile(ToQString(record.localPath)), "local copy");
}
