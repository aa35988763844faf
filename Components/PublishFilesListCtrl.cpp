#include "Components/PublishFilesListCtrl.h"

#include "Explorer/Common/Formatting.h"
#include "Lib/Strings.h"

#include <QHeaderView>

#include <algorithm>
#include <string_view>

namespace {

enum EColumn { kFileColumn, kTypeColumn, kStatusColumn, kSizeColumn, kModifiedColumn, kColumnCount };

bool IsSeparator(wchar_t character)
{
    return character == L'/' || character == L'\\';
}

// Whether the path names an entry that lies directly in the folder, by their texts.
bool LiesDirectlyIn(const std::wstring& path, std::wstring folder)
{
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.pop_back();
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        !IsSeparator(path[folder.size()]))
        return false;
    const std::wstring_view name = std::wstring_view(path).substr(folder.size() + 1);
    return std::none_of(name.begin(), name.end(), IsSeparator);
}

} // namespace

SPublishFileInfo::SPublishFileInfo(const IPublishEntry& listed)
    : name(listed.GetName()),
      isFolder(listed.IsFolder()),
      size(listed.GetSize()),
      modified(listed.GetModified()),
      entry(&listed),
      icon(listed.GetIcon())
{
}

CPublishFileList::CPublishFileList(std::wstring rootPath, wchar_t separator)
    : m_rootPath(std::move(rootPath)), m_separator(separator)
{
}

void CPublishFileList::Add(std::unique_ptr<SPublishFileInfo> record)
{
    m_records.push_back(std::move(record));
}

SPublishFileInfo* CPublishFileList::Find(const std::wstring& name, bool isFolder) const
{
    std::wstring wanted = name;
    std::replace_if(wanted.begin(), wanted.end(), IsSeparator, m_separator);
    for (const auto& record : m_records) {
        if (record->isFolder != isFolder || record->name.size() < m_rootPath.size())
            continue;
        if (CompareNoCase(record->name.substr(m_rootPath.size()), wanted) == 0)
            return record.get();
    }
    return nullptr;
}

CPublishFilesListCtrl::CPublishFilesListCtrl(QWidget* parent) : QTableWidget(0, kColumnCount, parent)
{
    setHorizontalHeaderLabels({"File", "Type", "Status", "Size", "Last modified"});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    // No column is sorted until the user asks for one, so that rows stay in the order in which they came.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

QString CPublishFilesListCtrl::StatusText(int status)
{
    switch (status) {
    case kPublishAdded:
        return QStringLiteral("Added");
    case kPublishChanged:
        return QStringLiteral("Changed");
    case kPublishConflict:
        return QStringLiteral("Conflict");
    default:
        return {};
    }
}

QColor CPublishFilesListCtrl::StatusColor(int status)
{
    switch (status) {
    case kPublishAdded:
        return QColor(0, 0, 128);
    case kPublishChanged:
        return QColor(0, 128, 0);
    case kPublishConflict:
        return QColor(255, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

void CPublishFilesListCtrl::AddRow(SPublishFileInfo* record)
{
    // A sorted table would move the row while its cells are being set.
    setSortingEnabled(false);
    const int row = rowCount();
    insertRow(row);
    const QBrush colour(StatusColor(record->status));
    const auto put = [&](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setForeground(colour);
        setItem(row, column, item);
        return item;
    };
    QTableWidgetItem* file = put(kFileColumn, QString::fromStdWString(record->name));
    file->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(record)));
    file->setIcon(record->icon);
    file->setFlags(file->flags() | Qt::ItemIsUserCheckable);
    file->setCheckState(Qt::Unchecked);
    put(kTypeColumn, record->isFolder ? QStringLiteral("Folder") : QStringLiteral("File"));
    if (!record->isFolder) {
        put(kStatusColumn, StatusText(record->status));
        put(kSizeColumn, FormatSize(record->size));
        put(kModifiedColumn, FormatShortDateTime(record->modified));
    }
    setSortingEnabled(true);
}

void CPublishFilesListCtrl::Fill(const CPublishFileList& list)
{
    setRowCount(0);
    for (const auto& record : list.GetRecords())
        AddRow(record.get());
}

SPublishFileInfo* CPublishFilesListCtrl::GetRecord(int row) const
{
    const QTableWidgetItem* file = item(row, kFileColumn);
    return file ? static_cast<SPublishFileInfo*>(file->data(Qt::UserRole).value<void*>()) : nullptr;
}

bool CPublishFilesListCtrl::IsRowChecked(int row) const
{
    const QTableWidgetItem* file = item(row, kFileColumn);
    return file && file->checkState() == Qt::Checked;
}

void CPublishFilesListCtrl::SetRowChecked(int row, Qt::CheckState state)
{
    if (QTableWidgetItem* file = item(row, kFileColumn))
        file->setCheckState(state);
}

std::vector<SPublishFileInfo*> CPublishFilesListCtrl::GetCheckedFiles() const
{
    std::vector<SPublishFileInfo*> checked;
    for (int row = 0; row < rowCount(); ++row) {
        SPublishFileInfo* record = GetRecord(row);
        if (record && !record->isFolder && IsRowChecked(row))
            checked.push_back(record);
    }
    return checked;
}

std::vector<const IPublishEntry*> CPublishFilesListCtrl::GetCheckedEntries() const
{
    std::vector<const IPublishEntry*> entries;
    for (SPublishFileInfo* record : GetCheckedFiles()) {
        if (record->entry)
            entries.push_back(record->entry);
    }
    return entries;
}

void CPublishFilesListCtrl::CheckFolderContents(int row, Qt::CheckState state)
{
    const SPublishFileInfo* folder = GetRecord(row);
    if (!folder || !folder->isFolder)
        return;
    for (int other = 0; other < rowCount(); ++other) {
        const SPublishFileInfo* record = GetRecord(other);
        if (!record || record == folder)
            continue;
        const bool inside = record->entry ? folder->entry && record->entry->GetParent() == folder->entry
                                          : LiesDirectlyIn(record->name, folder->name);
        if (inside)
            SetRowChecked(other, state);
    }
}
