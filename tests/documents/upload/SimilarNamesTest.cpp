#include "../common/DocumentServers.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"

#include <QDir>

#include <memory>
#include <string>
#include <vector>

/// Two connections, one of whose names holds the other's: "new site" and "site", each to a server of its own that
/// shows its folder as its root, so that the same path names a file on each and only the right one may change.
class CSimilarNamesTest : public CDocumentServerTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard);
    }
    void SetUp() override
    {
        CDocumentServerTest::SetUp();
        m_other = MakeServer();
        ASSERT_TRUE(m_other->Start()) << m_other->Error().toStdString();
    }
    void TearDown() override
    {
        CDocumentServerTest::TearDown();
        m_other.reset();
    }

    CConnectionRecord Named(const CFtpTestServer& server, const std::wstring& name, const QString& mirror) const
    {
        CConnectionRecord record = server.Record();
        record.SetProperty(Key::kConnectionName, name);
        record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath(mirror)));
        return record;
    }

    std::vector<std::wstring> ConnectionNames()
    {
        std::vector<std::wstring> names;
        for (QB::Explorer::ITreeItem* child : ServersRoot()->GetChildren())
            if (!child->GetConnectionName().empty())
                names.push_back(child->GetConnectionName());
        return names;
    }

    /// Opens the connection's page, types into it and saves it; true once the server holds the edit.
    bool SaveThrough(const std::wstring& connection, const CFtpTestServer& server, const QString& edit)
    {
        CTextDocument* document = OpenRemote(ConnectionRoot(connection), L"page.txt");
        if (!document)
            return false;
        const QByteArray before = server.Read("page.txt");
        TypeAndSave(document, edit);
        const bool arrived = WaitFor([&] { return server.Read("page.txt") == before + edit.toUtf8(); });
        CHostApplication::Instance()->Documents().Close(document, false);
        return arrived;
    }

    std::unique_ptr<CFtpTestServer> m_other;
};

INSTANTIATE_TEST_SUITE_P(Ftp, CSimilarNamesTest, testing::Values(EDocumentServer::Ftp), DocumentServerName);

TEST_P(CSimilarNamesTest, ASaveGoesOnlyToTheConnectionOfExactlyItsName)
{
    CFtpTestServer& site = *m_server;
    CFtpTestServer& newSite = *m_other;
    struct SOrder {
        const char* what;
        bool siteFirst;
    } const orders[] = {{"stored", false}, {"renamed into place", true}};
    int round = 0;
    for (const SOrder& order : orders) {
        SCOPED_TRACE(order.what);
        ASSERT_TRUE(site.Write("page.txt", "site\n"));
        ASSERT_TRUE(newSite.Write("page.txt", "new site\n"));
        const QString mirrors = QString("round %1/").arg(++round);
        if (!order.siteFirst) {
            StartComponent({Named(newSite, L"new site", mirrors + "new"), Named(site, L"site", mirrors + "site")});
        } else {
            // Stored names are in order, so the other order is what a person gets by renaming a connection.
            StartComponent({Named(site, L"site", mirrors + "site"), Named(newSite, L"temporary", mirrors + "new")});
            ConnectionRoot(L"temporary")->Rename(L"new site");
            ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"new site") != nullptr; }));
        }
        const std::vector<std::wstring> expected = order.siteFirst ? std::vector<std::wstring>{L"site", L"new site"}
                                                                   : std::vector<std::wstring>{L"new site", L"site"};
        ASSERT_EQ(ConnectionNames(), expected);
        SetBoolPreference(Preference::kAutoUpload, true);
        ASSERT_TRUE(Expand(ConnectionRoot(L"site")));
        ASSERT_TRUE(Expand(ConnectionRoot(L"new site")));

        EXPECT_TRUE(SaveThrough(L"site", site, "edited"));
        EXPECT_EQ(newSite.Read("page.txt"), "new site\n");
        EXPECT_TRUE(SaveThrough(L"new site", newSite, "edited"));
        EXPECT_EQ(site.Read("page.txt"), "site\nedited");
        // Nothing else arrived on either server.
        EXPECT_EQ(QDir(site.Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"page.txt"});
        EXPECT_EQ(QDir(newSite.Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"page.txt"});
        StopComponent();
    }
}
