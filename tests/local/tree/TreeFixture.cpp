/*
 * Sets up a local tree over an empty Documents folder and offers lookups in the tree beside direct
 * reads and writes on the disk. Tests compare the two sides, so the disk helpers go past the tree
 * and do not refresh it.
 */
#include "tests/local/tree/TreeFixture.h"

#include "LocalFS/Disk/LocalFSFactory.h"

#include <QFile>
#include <QStandardPaths>

// Expands the folder to have it listed, but a folder listed earlier is not read again, so a newer
// file stays unfound until a refresh. Null in gives null out, which lets the path lookups chain
// calls.
CFSTreeItem* FindChild(CFSTreeItem* folder, const std::wstring& name)
{
    if (!folder)
        return nullptr;
    folder->Expand();
    for (QB::Explorer::ITreeItem* child : folder->GetChildren())
        if (child->GetName() == name)
            return dynamic_cast<CFSTreeItem*>(child);
    return nullptr;
}

void CTreeFixture::SetUp()
{
    m_documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    // Both checks stand before the removal, because a failed ASSERT leaves SetUp and so keeps a
    // wrong folder from being emptied.
    ASSERT_FALSE(m_documents.isEmpty());
    ASSERT_TRUE(m_documents.startsWith(QDir::homePath())) << "Documents must lie in the test's own home";
    QDir(m_documents).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_documents));
    m_fs = new CLocalFS(std::wstring());
    m_manager = new CFSManager(&m_hub, m_fs, L"");
}

void CTreeFixture::TearDown()
{
    // The root is reached through the manager, so it has to be released first.
    m_manager->GetRoot()->Release();
    m_manager->Release();
    CLocalFSFactory::Instance().ReleaseLocalFileSystem();
    QDir(m_documents).removeRecursively();
}

CFSTreeItem* CTreeFixture::Documents()
{
    CFSTreeItem* root = m_manager->GetRoot();
    root->Expand();
    return dynamic_cast<CFSTreeItem*>(root->GetChildren().at(0));
}

CFSTreeItem* CTreeFixture::Drive()
{
    CFSTreeItem* root = m_manager->GetRoot();
    root->Expand();
    return dynamic_cast<CFSTreeItem*>(root->GetChildren().at(1));
}

CFSTreeItem* CTreeFixture::Node(const QString& relative)
{
    CFSTreeItem* node = Documents();
    for (const QString& segment : relative.split('/', Qt::SkipEmptyParts))
        node = FindChild(node, segment.toStdWString());
    return node;
}

CFSTreeItem* CTreeFixture::NodeFromDrive(const QString& relative)
{
    CFSTreeItem* node = Drive();
    // Splits the absolute path and skips the empty part before the first slash:
    // /home/me/Documents/w is walked as home, me, Documents, w.
    for (const QString& segment : QPath(relative).split('/', Qt::SkipEmptyParts))
        node = FindChild(node, segment.toStdWString());
    return node;
}

QStringList CTreeFixture::ChildNames(CFSTreeItem* node)
{
    // Does not expand the node, so the result shows what the tree has loaded by itself.
    QStringList names;
    for (QB::Explorer::ITreeItem* child : node->GetChildren())
        names.append(QString::fromStdWString(child->GetName()));
    names.sort();
    return names;
}

void CTreeFixture::Write(const QString& relative, const QByteArray& content) const
{
    QDir().mkpath(QFileInfo(QPath(relative)).absolutePath());
    QFile file(QPath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray CTreeFixture::Read(const QString& relative) const
{
    QFile file(QPath(relative));
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList CTreeFixture::Names(const QString& relative) const
{
    // Hidden and system entries are included so that leftovers such as dot files or broken links
    // show up.
    return QDir(QPath(relative))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
