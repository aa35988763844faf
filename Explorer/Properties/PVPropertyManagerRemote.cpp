#include "Explorer/Properties/PVPropertyManager.h"

#include "Components/FTPFS/FTPFSData.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/FSTreeItem.h"

void CPVPropertyManager::FillFTPFileSet(QB::Explorer::CAbstractData* data, CConnectionRecord* record,
                                        QB::Explorer::IInetClient* client, CFTPFS* fileSystem)
{
    const CBusy busy(*this);
    Remember(data, record, client, fileSystem);
    ValidateItem(data);
    const CFileData file = NotNull(dynamic_cast<CFTPFSData*>(data))->GetFileData();
    CFSTreeItem* node = data->GetTreeItem();
    const bool belowRoot = node && node->GetParentNode() && !node->IsRoot();
    const std::wstring path = belowRoot ? node->GetParentNode()->GetFullPath() + L"/" + data->GetName()
                                        : NotNull(record)->GetProperty(Key::kRemoteFolder);
    ShowRemoteEntry({data->GetName(), data->IsFolder() != 0, path, file}, *NotNull(record));
}
