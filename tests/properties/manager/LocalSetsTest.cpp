#include "LocalTree.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/Formatting.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "SDK/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

CPropertyGrid& Grid()
{
    return dynamic_cast<CPropertyGrid&>(*HostApplication().GetPropertyGrid());
}

CPropertySet* ShownSet()
{
    return dynamic_cast<CPropertySet*>(Grid().GetActivePropertySet());
}

std::wstring Shown(const std::wstring& key)
{
    for (const CPropertySet::SRow& row : NotNull(ShownSet())->Rows())
        if (row.variable->GetKey() == key)
            return row.variable->GetString();
    ADD_FAILURE() << "no row " << QString::fromStdWString(key).toStdString();
    return {};
}

class LocalSets : public testing::Test {
protected:
    LocalSets()
    {
        m_manager.RegisterPreferences();
        QFile file(m_folder.path() + "/page.html");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
    }

    QTemporaryDir m_folder;
    const QString m_file = m_folder.path() + "/page.html";
    CLocalTree m_tree;
    CPVPropertyManager m_manager;
};

} // namespace

TEST_F(LocalSets, AFileShowsItsNamePathSizeAndTimes)
{
    m_manager.FillLocalFileSet(m_tree.Node(m_file)->GetData());
    ASSERT_NE(ShownSet(), nullptr);
    EXPECT_EQ(ShownSet()->Name(), "Local File");
    const QFileInfo info(m_file);
    EXPECT_EQ(Shown(L"ls:file:name"), L"page.html");
    EXPECT_EQ(Shown(L"ls:file:path"), info.absoluteFilePath().toStdWString());
    EXPECT_FALSE(Shown(L"ls:file:type").empty());
    EXPECT_EQ(Shown(L"ls:file:size"), L"1.50 Kb (1 536 bytes)");
    EXPECT_EQ(Shown(L"ls:file:write_time"), FormatDateTime(info.lastModified()).toStdWString());
    EXPECT_EQ(Shown(L"ls:file:access_time"), FormatDateTime(info.lastRead()).toStdWString());
    EXPECT_FALSE(Shown(L"ls:file:creation_time").empty());
    for (const CPropertySet::SRow& row : ShownSet()->Rows())
        EXPECT_TRUE(row.variable->IsReadOnly());
}

TEST_F(LocalSets, AFolderShownAfterAFileKeepsNoneOfItsSizeAndTimes)
{
    m_manager.FillLocalFileSet(m_tree.Node(m_file)->GetData());
    m_manager.FillLocalFileSet(m_tree.Node(m_folder.path())->GetData());
    EXPECT_EQ(Shown(L"ls:file:name"), QFileInfo(m_folder.path()).fileName().toStdWString());
    EXPECT_EQ(Shown(L"ls:file:size"), L"");
    EXPECT_EQ(Shown(L"ls:file:write_time"), L"");
    EXPECT_EQ(Shown(L"ls:file:access_time"), L"");
    EXPECT_FALSE(Shown(L"ls:file:creation_time").empty());
}

TEST_F(LocalSets, AnEntryThatIsGoneClearsTheGrid)
{
    CFSTreeItem* node = m_tree.Node(m_file);
    m_manager.FillLocalFileSet(node->GetData());
    ASSERT_TRUE(QFile::remove(m_file));
    m_manager.FillLocalFileSet(node->GetData());
    EXPECT_EQ(Grid().GetActivePropertySet(), nullptr);
}

TEST_F(LocalSets, ADriveShowsItsSpace)
{
    m_manager.FillDriveSet(m_tree.Node("/")->GetData());
    ASSERT_NE(ShownSet(), nullptr);
    EXPECT_EQ(ShownSet()->Name(), "Local Drive");
    EXPECT_EQ(Shown(L"fs:drive:full_path"), L"/");
    qint64 available = 0, free = 0, used = 0, total = 0;
    ASSERT_TRUE(LocalDisk().GetDiskSpace(L"/", available, free, used, total));
    EXPECT_EQ(Shown(L"fs:drive:total_space"), FormatSize(total).toStdWString());
    EXPECT_NE(Shown(L"fs:drive:total_space"), L"0 bytes");
    EXPECT_FALSE(Shown(L"fs:drive:free_space").empty());
    EXPECT_FALSE(Shown(L"fs:drive:used_space").empty());
}

TEST_F(LocalSets, AnEditAfterTheShownNodeLeftTheTreeChangesNothing)
{
    CConnectionRecord record;
    record.SetProperty(Key::kConnectionName, L"site");
    record.SetProperty(Key::kHostName, L"example.org");
    CFSTreeItem* node = m_tree.Node(m_folder.path());
    m_manager.FillConnectionSet(node->GetData(), &record);
    node->GetParentNode()->GetChildren().clear();
    node->Release();

    auto* host = qobject_cast<QLineEdit*>(Grid().EditorOf(L"ftp:host"));
    ASSERT_NE(host, nullptr);
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, "elsewhere.example");
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_EQ(record.GetProperty(Key::kHostName), L"example.org");
    EXPECT_EQ(record.GetProperty(Key::kFullHostName), L"");
}

TEST_F(LocalSets, TheLocalTreeShowsADriveInTheDriveSetAndAnythingElseInTheFileSet)
{
    const struct {
        QString path;
        const char* set;
    } cases[] = {{"/", "Local Drive"}, {m_file, "Local File"}, {m_folder.path(), "Local File"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        CFSTreeItem* node = m_tree.Node(row.path);
        node->GetFSManager()->GetFS()->ShowProperties(node->GetData(), &m_manager);
        ASSERT_NE(ShownSet(), nullptr);
        EXPECT_EQ(ShownSet()->Name(), row.set);
    }
}
