#include "LocalFS/LocalFSData.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"

#include <QFileInfo>

CLocalFSData::CLocalFSData(const CLocalFileItem& item) : CAbstractData(item.GetName(), item.IsDir()), m_item(item) {}

void CLocalFSData::Release()
{
    delete this;
}

void CLocalFSData::Validate() const
{
    if (m_item.GetPath().isEmpty())
        throw CNullException();
    if (m_item.GetName().empty())
        throw CEmptyStringException();
    CAbstractData::Validate();
}

int CLocalFSData::HasChildren() const
{
    try {
        Validate();
        return m_item.HasChildren();
    } catch (...) {
        return 0;
    }
}

int CLocalFSData::CanModify() const
{
    CFSTreeItem* node = GetTreeItem();
    const std::wstring path = node ? node->GetFullPath() : std::wstring();
    if (path.empty() || QFileInfo(ToQString(path)).isRoot())
        return 0;
    Validate();
    return m_item.IsWritable();
}

int CLocalFSData::IsLocal() const
{
    Validate();
    return 1;
}

int CLocalFSData::GetItemType() const
{
    Validate();
    return m_item.GetItemType() != 0 ? m_item.GetItemType() : CAbstractData::GetItemType();
}

void CLocalFSData::UpdateFrom(QB::Explorer::CAbstractData* fresh)
{
    Validate();
    m_item = NotNull(dynamic_cast<CLocalFSData*>(fresh))->m_item;
}

CLocalFileItem CLocalFSData::GetFileItem() const
{
    Validate();
    return m_item;
}

void CLocalFSData::MoveBelow(const std::wstring& oldFolder, const std::wstring& newFolder)
{
    const std::wstring path = ToWString(m_item.GetPath());
    if (Platform().IsBelow(path, oldFolder))
        m_item.SetPath(ToQString(newFolder + path.substr(Platform().WithoutTrailingSeparators(oldFolder).size())));
    else if (Platform().SamePath(path, oldFolder)) {
        m_item.SetPath(ToQString(newFolder));
        m_item.Refresh();
    }
}
