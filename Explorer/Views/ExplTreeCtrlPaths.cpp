#include "Explorer/Views/ExplTreeCtrl.h"

#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/Views/ExplTreeCtrlItem.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

using QB::Explorer::ITreeItem;
using QB::Explorer::kLocalRootName;
using QB::Explorer::kServersRootName;

namespace {

QTreeWidgetItem* TopLevelRowNamed(QTreeWidget& view, const wchar_t* name)
{
    const QString text = QString::fromWCharArray(name);
    for (int index = 0; index < view.topLevelItemCount(); ++index)
        if (view.topLevelItem(index)->text(0) == text)
            return view.topLevelItem(index);
    return nullptr;
}

ITreeItem* NodeOf(QTreeWidgetItem* row)
{
    SRowData* record = row ? RowRecord(row) : nullptr;
    return record ? record->node : nullptr;
}

} // namespace

void CExplTreeCtrl::ShowPathInTree(const std::wstring& localPath, const std::wstring& remotePath)
{
    try {
        QTreeWidgetItem* row = remotePath.empty() ? WalkLocalPath(localPath) : WalkRemotePath(remotePath);
        if (!row)
            return;
        scrollToItem(row);
        SelectRow(row);
    } catch (...) {
        // Finding the file is a convenience; when it fails the selection stays as it was.
    }
}

ITreeItem* CExplTreeCtrl::FindPathNode(const std::wstring& localPath, const std::wstring& remotePath)
{
    try {
        return NodeOf(remotePath.empty() ? WalkLocalPath(localPath) : WalkRemotePath(remotePath));
    } catch (...) {
        return nullptr;
    }
}

QTreeWidgetItem* CExplTreeCtrl::WalkRemotePath(std::wstring remotePath)
{
    // The link is the connection's name, a slash and the path on the server without its leading slash.
    std::replace(remotePath.begin(), remotePath.end(), L'\\', L'/');
    const size_t slash = remotePath.find(L'/');
    if (slash == std::wstring::npos)
        return nullptr;
    const std::wstring connection = remotePath.substr(0, slash);
    const QString serverPath = QStringLiteral("/") + ToQString(remotePath.substr(slash + 1));

    QTreeWidgetItem* serversRow = TopLevelRowNamed(*this, kServersRootName);
    if (!serversRow)
        return nullptr;
    serversRow->setExpanded(true);
    QTreeWidgetItem* row = nullptr;
    for (int index = 0; index < serversRow->childCount() && !row; ++index) {
        ITreeItem* node = NodeOf(serversRow->child(index));
        if (node && node->GetConnectionName() == connection)
            row = serversRow->child(index);
    }
    if (!row)
        return nullptr;

    // The connection's root shows its remote folder, so the walk starts below that folder.
    QString base = ToQString(NodeOf(row)->GetFullPath());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!serverPath.startsWith(base + QLatin1Char('/')))
        return nullptr;
    const QStringList parts = serverPath.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    for (const QString& part : parts) {
        ITreeItem* node = NodeOf(row);
        row->setExpanded(true);
        // A listing of a connection arrives later; until then the row has no rows below it.
        row = FindRow(node);
        if (!row)
            return nullptr;
        QTreeWidgetItem* next = nullptr;
        for (int index = 0; index < row->childCount() && !next; ++index)
            if (row->child(index)->text(0) == part)
                next = row->child(index);
        if (!next)
            return nullptr;
        row = next;
    }
    return row;
}

QTreeWidgetItem* CExplTreeCtrl::WalkLocalPath(const std::wstring& localPath)
{
    const SPlatformRules& rules = Platform();
    const std::wstring wanted = rules.WithSlashes(localPath);
    if (wanted.empty())
        return nullptr;
    QTreeWidgetItem* localRow = TopLevelRowNamed(*this, kLocalRootName);
    if (!localRow)
        return nullptr;
    localRow->setExpanded(true);

    // Each step goes to the row below whose path is the wanted one or holds it: first a drive or Documents, then the
    // folders on the way.
    auto leadsTo = [&](QTreeWidgetItem* row) {
        ITreeItem* node = NodeOf(row);
        if (!node)
            return false;
        const std::wstring path = rules.WithSlashes(node->GetFullPath());
        return rules.SamePath(path, wanted) || rules.IsBelow(wanted, path);
    };
    QTreeWidgetItem* row = nullptr;
    for (int index = 0; index < localRow->childCount() && !row; ++index)
        if (leadsTo(localRow->child(index)))
            row = localRow->child(index);
    while (row && !rules.SamePath(rules.WithSlashes(NodeOf(row)->GetFullPath()), wanted)) {
        ITreeItem* node = NodeOf(row);
        row->setExpanded(true);
        row = FindRow(node);
        if (!row)
            return nullptr;
        QTreeWidgetItem* next = nullptr;
        for (int index = 0; index < row->childCount() && !next; ++index)
            if (leadsTo(row->child(index)))
                next = row->child(index);
        row = next;
    }
    return row;
}
