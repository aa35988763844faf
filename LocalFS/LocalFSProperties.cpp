// The property list of a local drive, folder or file for the host's grid, and the hand-over to the property pages.

#include "LocalFS/LocalFS.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/Formatting.h"
#include "Explorer/Common/PropertyListWriter.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/LocalFSData.h"

#include <QFileInfo>

using QB::Explorer::CAbstractData;
using EFlag = CPropertyListWriter::EFlag;

namespace {

std::wstring SizeText(qint64 bytes)
{
    return ToWString(FormatSize(bytes));
}

std::wstring TimeText(const QDateTime& time)
{
    return ToWString(FormatDateTime(time));
}

} // namespace

int CLocalFS::GetPropertiesXML(CAbstractData* item, std::wstring& out)
{
    const CLocalFileItem file = Local(item).GetFileItem();
    const std::wstring path = GetFullPath(item);
    const bool isDrive = LocalDisk().IsDriveRoot(path);
    const std::wstring kind = isDrive ? L"Drive" : item->IsFolder() ? L"Folder" : L"File";
    const QFileInfo info(ToQString(path));
    const bool exists = !path.empty() && info.exists();
    const bool isFile = !item->IsFolder() && !isDrive && exists;

    CPropertyListWriter list(out, L"Local File");
    list.BeginGroup(L"Group");
    list.AddEdit(kind + L" name", item->GetName(), EFlag::ReadOnly);
    list.AddEdit(L"Type", isDrive ? std::wstring() : file.GetTypeText(), EFlag::ReadOnly);
    list.AddEdit(L"Full Path", path, EFlag::ReadOnly);
    if (isDrive) {
        qint64 available = 0, free = 0, used = 0, total = 0;
        if (!LocalDisk().GetDiskSpace(path, available, free, used, total))
            available = free = used = total = 0;
        list.AddEdit(kind + L" Free space", SizeText(free), EFlag::ReadOnly);
        list.AddEdit(kind + L" Used space", SizeText(total - free), EFlag::ReadOnly);
        list.AddEdit(kind + L" Total space", SizeText(total), EFlag::ReadOnly);
    }
    if (!isDrive && exists)
        list.AddEdit(kind + L" creation time", TimeText(CreationTime(info)), EFlag::ReadOnly);
    if (isFile) {
        list.AddEdit(kind + L" last access time", TimeText(info.lastRead()), EFlag::ReadOnly);
        list.AddEdit(kind + L" last write time", TimeText(info.lastModified()), EFlag::ReadOnly);
        list.AddEdit(L"File size", SizeText(info.size()), EFlag::ReadOnly);
    }
    if (!isDrive && exists) {
        list.AddCheckBox(L"Read Only", !info.isWritable());
        list.AddCheckBox(L"Hidden", info.isHidden());
    }
    list.EndGroup();
    list.Finish();
    return 1;
}
void CLocalFS::ShowProperties(CAbstractData* item, QB::Explorer::IPVPropertyManager* propertyManager)
{
    ValidateItem(item);
    // Without a property manager there is no page to fill.
    auto* pages = dynamic_cast<CPVPropertyManager*>(propertyManager);
    if (!pages)
        return;
    CPVPropertyManager& manager = *pages;
    if (LocalDisk().IsDriveRoot(GetFullPath(item)))
        manager.FillDriveSet(item);
    else
        manager.FillLocalFileSet(item);
}
