#include "../common/DocumentServers.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {

CHostApplication& Host()
{
    return *CHostApplication::Instance();
}

QByteArray ReadLocal(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Eight megabytes in lines.
QByteArray Page()
{
    QByteArray page;
    for (int line = 0; line < 80000; ++line)
        page += QByteArray::number(line).rightJustified(99, '.') + '\n';
    return page;
}

bool Logged(const QString& text, int level)
{
    for (const SOutputLine& line : Host().MainFrame().OutputPane().Lines())
        if (line.level == level && QString::fromStdWString(line.text).contains(text))
            return true;
    return false;
}

/// Clicks the host's Cancel as a person does, once the progress display shows it.
void PressCancel()
{
    CProgress& progress = Host().MainFrame().Progress();
    QPushButton* cancel = progress.CancelButton();
    ASSERT_TRUE(WaitFor([&] { return !progress.isHidden() && cancel->isEnabled(); }));
    QTest::mouseClick(cancel, Qt::LeftButton);
}

} // namespace

/// Two connections to one server that carries a megabyte a second, with pages larger than what the system buffers on
/// the way, so that a transfer lasts long enough for a Cancel and one that is cut ends short on the server.
class CCancelTest : public CDocumentServerTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.throttle = 1 << 20;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }

    void StartWithTwoConnections()
    {
        CConnectionRecord one = m_remote->Record(m_local.filePath("one"));
        one.SetProperty(Key::kConnectionName, L"one");
        CConnectionRecord two = m_remote->Record(m_local.filePath("two"));
        two.SetProperty(Key::kConnectionName, L"two");
        StartComponent({one, two});
        SetBoolPreference(Preference::kAutoUpload, true);
        ASSERT_TRUE(Expand(ConnectionRoot(L"one")));
        ASSERT_TRUE(Expand(ConnectionRoot(L"two")));
    }
};

INSTANTIATE_TEST_SUITE_P(Ftp, CCancelTest, testing::Values(EDocumentServer::Ftp), DocumentServerName);

TEST_P(CCancelTest, ACancelEndsTheDownloadShownAndNotTheSaveOfAnotherConnection)
{
    const QByteArray big(64 << 20, 'b');
    ASSERT_TRUE(m_remote->Write("big.bin", big));
    ASSERT_TRUE(m_remote->Write("page.txt", Page()));
    StartWithTwoConnections();
    CTextDocument* document = OpenRemote(ConnectionRoot(L"two"), L"page.txt");
    ASSERT_NE(document, nullptr);

    // Connection one's download shows on the host's display; then connection two's save goes up beside it.
    const QString downloads = m_local.filePath("downloads");
    ASSERT_TRUE(QDir().mkpath(downloads));
    ConnectionManager(L"one")->DownloadTo(Child(ConnectionRoot(L"one"), L"big.bin"), ToWString(downloads), 0);
    // It is written under a name of its own beside its target until it is whole.
    ASSERT_TRUE(WaitFor([&] {
        const QFileInfoList parts = QDir(downloads).entryInfoList({"*.part"}, QDir::Files | QDir::Hidden);
        return !parts.isEmpty() && parts.front().size() > 0;
    }));
    TypeAndSave(document, "saved");
    const QByteArray saved = ReadLocal(document->Path());
    ASSERT_TRUE(WaitFor([&] { return Logged("Starting upload of " + document->Path(), QB::SDK::LevelProgress); }));

    PressCancel();
    ASSERT_TRUE(WaitFor([&] { return Logged("Download file was canceled by user", QB::SDK::LevelNote); }));
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("page.txt") == saved; })) << m_remote->Read("page.txt").size();
    EXPECT_FALSE(Logged(document->Path(), QB::SDK::LevelError));
    EXPECT_FALSE(QFileInfo::exists(downloads + "/big.bin"));

    // A save after the Cancel is not cut by it.
    TypeAndSave(document, " again");
    const QByteArray again = ReadLocal(document->Path());
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("page.txt") == again; })) << m_remote->Read("page.txt").size();
    EXPECT_FALSE(Logged(document->Path(), QB::SDK::LevelError));
}

TEST_P(CCancelTest, ASaveThatACancelEndsIsAnErrorLineThatNamesTheFile)
{
    ASSERT_TRUE(m_remote->Write("page.txt", Page()));
    StartWithTwoConnections();
    CTextDocument* document = OpenRemote(ConnectionRoot(L"two"), L"page.txt");
    ASSERT_NE(document, nullptr);

    TypeAndSave(document, "saved");
    ASSERT_TRUE(WaitFor([&] { return Logged("Starting upload of " + document->Path(), QB::SDK::LevelProgress); }));
    PressCancel();
    ASSERT_TRUE(WaitFor([&] { return Logged(document->Path(), QB::SDK::LevelError); }));
    EXPECT_NE(m_remote->Read("page.txt"), ReadLocal(document->Path()));
}
