/*
 * Describes one entry of the local tree by its path and asks the disk and the system for the rest.
 * A refresh reads the name, suffix and folder flag at once but only marks the icon and the type
 * text as pending. The const getters fetch these on their first read and keep them in mutable
 * members, while the setters store a value and clear the mark, so that no later read replaces it.
 */
#include "LocalFS/Disk/LocalFileItem.h"

#include "Explorer/Common/MessageBoxes.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>

namespace {

QIcon GenericIcon(const QFileIconProvider& provider, bool isDir)
{
    return provider.icon(isDir ? QFileIconProvider::Folder : QFileIconProvider::File);
}

} // namespace

void CLocalFileItem::Refresh()
{
    if (m_path.isEmpty())
        return;
    FillFrom(QFileInfo(m_path));
}

void CLocalFileItem::FillFrom(const QFileInfo& info)
{
    m_isDir = info.isDir();
    if (!m_isDir)
        m_suffix = ToWString(info.suffix());
    m_name = ToWString(info.fileName());
    // A root such as "/" has no file name, so the path itself serves as the name.
    if (m_name.empty())
        m_name = ToWString(m_path);
    m_icon = QIcon();
    // The marks make the next read ask the system again; what was fetched or set before is
    // dropped, a text from SetTypeText included.
    m_iconPending = true;
    m_typePending = true;
}

QIcon CLocalFileItem::RefreshedIcon() const
{
    QFileIconProvider provider;
    QIcon icon = provider.icon(QFileInfo(m_path));
    if (icon.isNull())
        return GenericIcon(provider, m_isDir);
    // A folder icon can be non-null and still hold nothing to draw at 16 pixels, so the pixmap
    // itself is tested.
    if (m_isDir && icon.pixmap(16, 16, QIcon::Normal, QIcon::Off).isNull())
        return GenericIcon(provider, true);
    return icon;
}

QIcon CLocalFileItem::GetCurrentIcon() const
{
    if (m_iconPending) {
        m_icon = RefreshedIcon();
        m_iconPending = false;
    }
    return m_icon;
}

QIcon CLocalFileItem::GetIcon()
{
    if (!GetCurrentIcon().isNull())
        return m_icon;
    QFileIconProvider provider;
    m_icon = provider.icon(QFileInfo(m_path));
    if (m_icon.isNull()) {
        ShowTitledWarning("Icon", "Empty Icon for " + m_path);
        m_icon = GenericIcon(provider, m_isDir);
    }
    return m_icon;
}

std::wstring CLocalFileItem::GetTypeText() const
{
    if (m_typePending) {
        m_typeText = ToWString(QFileIconProvider().type(QFileInfo(m_path)));
        m_typePending = false;
    }
    return m_typeText;
}

bool CLocalFileItem::IsLocalRoot() const
{
    // The marker arrives through SetTypeText, which clears the mark. A pending text is therefore
    // not the root's, and the slow system query is avoided here.
    return !m_typePending && m_typeText == kLocalRootMarker;
}

void CLocalFileItem::SetTypeText(const std::wstring& text)
{
    m_typeText = text;
    m_typePending = false;
}

void CLocalFileItem::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    m_iconPending = false;
}

bool CLocalFileItem::HasChildren() const
{
    if (IsLocalRoot())
        return true;
    // An empty path would name the current folder.
    if (m_path.isEmpty() || !QDir(m_path).exists())
        return false;
    // Qt counts a broken link, a socket or a pipe as a system entry; where nothing is hidden, each is a child like any
    // other, which the listing shows as well.
    const QDir::Filters shown =
        Platform().skipsHiddenEntries ? Platform().HiddenEntriesFilter() : QDir::Hidden | QDir::System;
    QDirIterator entries(m_path, QDir::AllEntries | QDir::NoDotAndDotDot | shown);
    // Stops at the first entry found, so a large folder is not listed in full.
    return entries.hasNext();
}

bool CLocalFileItem::IsWritable() const
{
    return !m_path.isEmpty() && QFileInfo(m_path).isWritable();
}

std::wstring CLocalFileItem::GetAbsolutePath() const
{
    return m_path.isEmpty() ? std::wstring() : ToWString(QFileInfo(m_path).absoluteFilePath());
}

std::wstring CLocalFileItem::GetParentPath() const
{
    return m_path.isEmpty() ? std::wstring() : ToWString(QFileInfo(m_path).dir().absolutePath());
}

void CLocalFileItemList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_items.erase(m_items.begin() + index);
}

int CLocalFileItemList::IndexOf(const std::wstring& name, bool isDir) const
{
    const QString wanted = ToQString(name);
    for (int index = 0; index < GetCount(); ++index) {
        const CLocalFileItem& item = m_items[static_cast<size_t>(index)];
        if (item.IsDir() == isDir && QString::compare(ToQString(item.GetName()), wanted, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}
