/*
 * Keeps the listing record behind a remote entry and validates it before it is read or changed,
 * and turns a typed permission code into a mode.
 */
#include "Components/FTPFS/FTPFSData.h"

#include "Explorer/Common/Exceptions.h"
#include "Lib/Strings.h"

CFTPFSData::CFTPFSData(const CFileData& record) : CAbstractData(record.name, record.isFolder)
{
    // Assignment, unlike construction, turns empty permissions into a row of dashes.
    m_record = record;
}

void CFTPFSData::Validate() const
{
    CAbstractData::Validate();
    if (m_record.name.empty() || m_record.permissions.empty())
        throw CEmptyStringException();
}

int CFTPFSData::HasChildren() const
{
    Validate();
    return 1;
}

void CFTPFSData::UpdateFrom(QB::Explorer::CAbstractData* fresh)
{
    Validate();
    // GetFileData validates the fresh object too, so a record without name or permissions is
    // refused before this one is overwritten.
    m_record = NotNull(dynamic_cast<CFTPFSData*>(fresh))->GetFileData();
}

CFileData CFTPFSData::GetFileData() const
{
    Validate();
    return m_record;
}

void CFTPFSData::SetPermissions(const std::wstring& permissions)
{
    Validate();
    m_record.permissions = permissions;
}

int ModeOfCode(const std::wstring& code)
{
    if (code.empty() || code.find_first_not_of(L"01234567") != std::wstring::npos)
        return -1;
    // Leading zeros change nothing; four octal digits are at most 7777.
    const size_t first = code.find_first_not_of(L'0');
    if (first == std::wstring::npos)
        return 0;
    // For "00755" first is 2, so "755" is converted; "10755" keeps five digits and gives -1.
    return code.size() - first <= 4 ? WStringToInt(code.substr(first), 10) : -1;
}
