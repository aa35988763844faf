#include "Explorer/Model/AbstractData.h"

#include "Explorer/Common/Exceptions.h"

namespace QB::Explorer {

CAbstractData::CAbstractData(std::wstring name, int isFolder) : m_name(std::move(name)), m_isFolder(isFolder)
{
    CheckNotEmpty(m_name);
}

CAbstractData::~CAbstractData() = default;

void CAbstractData::Validate() const
{
    CheckNotEmpty(m_name);
}

std::wstring CAbstractData::GetName() const
{
    Validate();
    return m_name;
}

void CAbstractData::SetName(const std::wstring& name)
{
    Validate();
    CheckNotEmpty(name);
    m_name = name;
}

int CAbstractData::IsFolder() const
{
    Validate();
    return m_isFolder;
}

int CAbstractData::IsLocal() const
{
    return 0;
}

int CAbstractData::GetItemType() const
{
    Validate();
    return m_isFolder ? 1 : 2;
}

} // namespace QB::Explorer

void ValidateItem(const QB::Explorer::CAbstractData* item)
{
    NotNull(item)->Validate();
}
