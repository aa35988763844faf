#include "ConnectionFixture.h"

#include "../../core/questions/DialogDriver.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Store/Configurations.h"
#include "Explorer/Store/ConfigureLoadSave.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Lib/Strings.h"

#include <QFile>
#include <QMessageBox>
#include <QTest>

namespace {

bool HasOutputLine(const std::wstring& text)
{
    for (const SOutputLine& line : CHostApplication::Instance()->MainFrame().OutputPane().Lines())
        if (line.text.find(text) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

TEST_F(CConnectionTest, AConnectionOfAnUnknownTypeIsNamedAndKeepsNoOtherFromTheTree)
{
    CConnectionRecord first = m_server->Record();
    first.SetProperty(Key::kConnectionName, L"a first");
    CConnectionRecord unknown = m_server->Record();
    unknown.SetProperty(Key::kConnectionName, L"b unknown");
    unknown.SetProperty(Key::kConnectionType, L"ftp");
    CConnectionRecord last = m_server->Record();
    last.SetProperty(Key::kConnectionName, L"c last");

    QString warning;
    CDialogDriver ok([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            warning = box->text();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    StartComponent({first, unknown, last});
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"c last") != nullptr; }));
    EXPECT_TRUE(ok.HasShown());
    EXPECT_TRUE(warning.contains("b unknown")) << warning.toStdString();

    std::vector<std::wstring> names;
    for (QB::Explorer::ITreeItem* child : ServersRoot()->GetChildren())
        names.push_back(child->GetName());
    const std::vector<std::wstring> expected = {L"<Create new>", L"a first", L"c last"};
    EXPECT_EQ(names, expected);
    ASSERT_TRUE(Expand(ConnectionRoot(L"c last")));

    // It stays stored, for a later version that knows the type or for the person to mend.
    StopComponent();
    CConfigurations stored(nullptr);
    stored.LoadConfigurations({});
    ASSERT_NE(stored.FindConfig(L"b unknown"), nullptr);
    EXPECT_EQ(stored.FindConfig(L"b unknown")->GetProperty(Key::kConnectionType), L"ftp");
}

TEST_F(CConnectionTest, AMissingPathOfAnUploadIsLoggedAndTheOthersStillGoUp)
{
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    const QString missing = m_local.filePath("gone.txt");
    const QString present = m_local.filePath("here.txt");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("here"), 4);
    file.close();

    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(missing), ToWString(present)});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"here.txt", true));
    EXPECT_EQ(m_server->Read("here.txt"), "here");
    EXPECT_FALSE(m_server->Exists("gone.txt"));
    EXPECT_TRUE(WaitFor([&] { return HasOutputLine(L"file not found " + ToWString(missing)); }));
}
