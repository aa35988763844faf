#include "ConnectionFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"
#include "SDK/OutputPane.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <string>

/// A copy from a server that cuts every download after 50000 bytes to a ProFTPD that holds an older copy of the file.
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

    /// Pastes the source's entry into the target's root and waits until the copy has reported that the download of
    /// the file at failedPath failed and both trees have ended their work.
    void CopyAndWaitForItsFailure(const std::wstring& entry, const std::wstring& failedPath)
    {
        // Staging folders go to the temporary folder, which tests running beside this one use too: this one gets its
        // own.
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

        ConnectionManager(L"to")->Paste({Child(ConnectionRoot(L"from"), entry)}, ConnectionRoot(L"to"));
        const auto failureShown = [&] {
            for (const SOutputLine& line : CHostApplication::Instance()->MainFrame().OutputPane().Lines())
                if (line.level == QB::SDK::LevelError && line.text.find(failedPath) != std::wstring::npos)
                    return true;
            return false;
        };
        ASSERT_TRUE(WaitFor(failureShown));
        // The copy, the listing behind it and any upload have ended once neither tree waits for anything.
        ASSERT_TRUE(WaitFor([&] {
            return !ConnectionRoot(L"from")->IsPendingInSubtree() && !ConnectionRoot(L"to")->IsPendingInSubtree();
        }));
        ASSERT_TRUE(WaitFor([&] { return QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty(); }));
    }

    /// Every entry below the target's folder, by its path below it.
    std::string TargetEntries() const
    {
        QStringList entries;
        QDirIterator all(m_target->Folder(), QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            entries << QDir(m_target->Folder()).relativeFilePath(all.next());
        entries.sort();
        return entries.join(", ").toStdString();
    }

    /// A page far longer than the cut, whose lines all differ.
    static QByteArray LongPage()
    {
        QByteArray page;
        for (int line = 0; page.size() < 200000; ++line)
            page += QByteArray::number(line).rightJustified(31, '+') + '\n';
        return page;
    }

    std::unique_ptr<CFtpTestServer> m_target;
};

TEST_F(CCutCopyTest, ACopyWhoseDownloadWasCutUploadsNothingAndSaysSo)
{
    ASSERT_TRUE(m_server->Write("page.html", LongPage()));
    ASSERT_TRUE(m_target->Write("page.html", "the older page\n"));
    ASSERT_NO_FATAL_FAILURE(CopyAndWaitForItsFailure(L"page.html", L"/page.html"));
    EXPECT_EQ(m_target->Read("page.html"), "the older page\n");
    EXPECT_EQ(TargetEntries(), "page.html");
}

TEST_F(CCutCopyTest, AFolderCopyOfWhichOneFileWasCutUploadsNoneOfTheOthers)
{
    // The short file arrives whole before the long one is cut: what did arrive is no copy of the folder either.
    ASSERT_TRUE(m_server->Write("pages/a.txt", "the newer a\n"));
    ASSERT_TRUE(m_server->Write("pages/page.html", LongPage()));
    ASSERT_TRUE(m_server->Write("pages/z.txt", "the newer z\n"));
    ASSERT_TRUE(m_target->Write("pages/a.txt", "the older a\n"));
    ASSERT_TRUE(m_target->Write("pages/page.html", "the older page\n"));
    ASSERT_NO_FATAL_FAILURE(CopyAndWaitForItsFailure(L"pages", L"/pages/page.html"));
    EXPECT_EQ(m_target->Read("pages/a.txt"), "the older a\n");
    EXPECT_EQ(m_target->Read("pages/page.html"), "the older page\n");
    EXPECT_EQ(TargetEntries(), "pages, pages/a.txt, pages/page.html");
}

/// A source that sends 50,000 bytes a second, so that a copy of a large file is still under way when the person acts.
class CCancelledCopyTest : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.throttle = 50000;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
};

// Two pastes from one connection, the second made while the first copies: a Cancel of the first ends it alone, and the
// second, queued before the Cancel, still arrives.
TEST_F(CCancelledCopyTest, ACancelOfOnePasteLeavesTheNextPasteFromTheSameConnection)
{
    CFtpTestServer target(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(target.Start()) << target.Error().toStdString();
    ASSERT_TRUE(m_server->Write("big.bin", QByteArray(1000000, 'b')));
    ASSERT_TRUE(m_server->Write("small.txt", "small"));
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    CConnectionRecord from = m_server->Record();
    from.SetProperty(Key::kConnectionName, L"from");
    CConnectionRecord to = target.Record();
    to.SetProperty(Key::kConnectionName, L"to");
    StartComponent({from, to});
    ASSERT_TRUE(Expand(ConnectionRoot(L"from")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"to")));

    ConnectionManager(L"to")->Paste({Child(ConnectionRoot(L"from"), L"big.bin")}, ConnectionRoot(L"to"));
    CProgress& progress = CHostApplication::Instance()->MainFrame().Progress();
    ASSERT_TRUE(WaitFor([&] { return !progress.isHidden() && progress.CancelButton()->isEnabled(); }));
    ConnectionManager(L"to")->Paste({Child(ConnectionRoot(L"from"), L"small.txt")}, ConnectionRoot(L"to"));
    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);

    EXPECT_TRUE(WaitFor([&] { return target.Read("small.txt") == "small"; }));
    EXPECT_TRUE(WaitFor([&] {
        return !ConnectionRoot(L"from")->IsPendingInSubtree() && !ConnectionRoot(L"to")->IsPendingInSubtree();
    }));
    EXPECT_FALSE(QFileInfo::exists(target.DiskPath("big.bin")));
}
