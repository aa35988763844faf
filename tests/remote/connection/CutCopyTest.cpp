#include "ConnectionFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Lib/Strings.h"
#include "SDK/OutputPane.h"

#include <QDir>
#include <QScopeGuard>

/// A copy from a server that cuts every download half-way to a ProFTPD that holds an older copy of the file.
class CCutCopyTest : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.cutAfter = 50000;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
    void SetUp() override
    {
        CConnectionTest::SetUp();
        m_target = std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kStandard);
        ASSERT_TRUE(m_target->Start()) << m_target->Error().toStdString();
    }
    void TearDown() override
    {
        CConnectionTest::TearDown();
        m_target.reset();
    }

    static CConnectionRecord Named(const CFtpTestServer& server, const std::wstring& name)
    {
        CConnectionRecord record = server.Record();
        record.SetProperty(Key::kConnectionName, name);
        return record;
    }

    std::unique_ptr<CFtpTestServer> m_target;
};

TEST_F(CCutCopyTest, ACopyWhoseDownloadWasCutUploadsNothingAndSaysSo)
{
    QByteArray newer;
    for (int line = 0; newer.size() < 200000; ++line)
        newer += QByteArray::number(line).rightJustified(31, '+') + '\n';
    ASSERT_TRUE(m_server->Write("page.html", newer));
    ASSERT_TRUE(m_target->Write("page.html", "the older page\n"));
    // Staging folders go to the temporary folder, which tests running beside this one use too: this one gets its own.
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    StartComponent({Named(*m_server, L"from"), Named(*m_target, L"to")});
    // The person lets uploads overwrite without asking, so that only the copy itself can keep the older file.
    SetBoolPreference(Preference::kUploadConfirm, true);
    ASSERT_TRUE(Expand(ConnectionRoot(L"from")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"to")));

    ConnectionManager(L"to")->Paste({Child(ConnectionRoot(L"from"), L"page.html")}, ConnectionRoot(L"to"));
    const auto failureShown = [] {
        for (const SOutputLine& line : CHostApplication::Instance()->MainFrame().OutputPane().Lines())
            if (line.level == QB::SDK::LevelError && line.text.find(L"/page.html") != std::wstring::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(failureShown));
    // The copy, the listing behind it and any upload have ended once neither tree waits for anything.
    ASSERT_TRUE(WaitFor([&] {
        return !ConnectionRoot(L"from")->IsPendingInSubtree() && !ConnectionRoot(L"to")->IsPendingInSubtree();
    }));
    EXPECT_EQ(m_target->Read("page.html"), "the older page\n");
    EXPECT_EQ(QDir(m_target->Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{"page.html"});
    ASSERT_TRUE(WaitFor([&] { return QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty(); }));
}
