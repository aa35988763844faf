#include "Explorer/Model/AbstractFS.h"

#include "Explorer/Common/Exceptions.h"
#include "Lib/Strings.h"
#include "SDK/Base.h"

#include <QDateTime>

#include <limits>

namespace QB::Explorer {

namespace {

// Names are compared by UTF-16 code unit, whatever the width of wchar_t, so that two entries differing only in case
// stay two entries.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && CompareCaseSensitive(a, b) == 0;
}

} // namespace

CAbstractFS::CAbstractFS(CFSManager* manager)
    : m_alive(QB::Base::kAlive), m_manager(manager), m_life(std::make_shared<int>(0))
{
}

CAbstractFS::~CAbstractFS()
{
    m_alive = QB::Base::kDestroyed;
}

void CAbstractFS::AddEventsHandler(IFSEvents* handler)
{
    m_handlers.Add(handler);
}

bool CAbstractFS::RemoveEventsHandler(IFSEvents* handler)
{
    return m_handlers.Remove(handler);
}

void CAbstractFS::Initialize() {}

void CAbstractFS::Stop() {}

int CAbstractFS::FindItemByName(CAbstractItems& items, const std::wstring& name, int isFolder)
{
    CheckNotEmpty(name);
    for (size_t index = 0; index < items.size(); ++index) {
        CAbstractData* entry = NotNull(items[index]);
        entry->Validate();
        if (entry->IsFolder() == isFolder && SameName(entry->GetName(), name))
            return static_cast<int>(index);
    }
    return -1;
}

int CAbstractFS::FindItem(CAbstractItems& items, CAbstractData* item)
{
    ValidateItem(item);
    const int isFolder = item->IsFolder();
    const std::wstring name = item->GetName();
    for (size_t index = 0; index < items.size(); ++index) {
        CAbstractData* entry = NotNull(items[index]);
        entry->Validate();
        if (entry->IsFolder() == isFolder && SameName(entry->GetName(), name))
            return static_cast<int>(index);
    }
    return -1;
}

qint64 CAbstractFS::GetSize(CAbstractData* item)
{
    ValidateItem(item);
    return -1;
}

void CAbstractFS::GetCreated(QDateTime& out, CAbstractData* item)
{
    ValidateItem(item);
    out = QDateTime();
}

void CAbstractFS::GetModified(QDateTime& out, CAbstractData* item)
{
    ValidateItem(item);
    out = QDateTime();
}

void CAbstractFS::UploadFile(CAbstractData*, const std::wstring&) {}

void CAbstractFS::CopyToLocal(CAbstractData*, CAbstractData*) {}

void CAbstractFS::CopyToRemote(CAbstractData*, CAbstractData*) {}

void CAbstractFS::QueueRefresh(CAbstractData*) {}

void CAbstractFS::UploadFiles(CAbstractData*, const std::vector<std::wstring>&, int) {}

void CAbstractFS::DownloadTo(CAbstractData*, const std::wstring&, int) {}

void CAbstractFS::DownloadFile(const std::wstring&, const std::wstring&, int) {}

void CAbstractFS::AssignPath(const std::wstring&, CAbstractData*) {}

std::wstring CAbstractFS::GetDocumentURL(CAbstractData*)
{
    return {};
}

void CAbstractFS::Connect() {}

void CAbstractFS::Disconnect() {}

void CAbstractFS::SaveConnections() {}

void CAbstractFS::RemoveConnection(ITreeItem*) {}

void CAbstractFS::RenameConnection(ITreeItem*) {}

CConnectionRecord* CAbstractFS::GetConnection()
{
    return nullptr;
}

void CAbstractFS::ResetBatchAnswer() {}

qint64 CAbstractFS::GetModifiedMSecs(CAbstractData* item)
{
    QDateTime modified;
    GetModified(modified, item);
    return modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

void CAbstractFS::SetManager(CFSManager* manager)
{
    m_manager = NotNull(manager);
}

CFSManager& CAbstractFS::Manager() const
{
    return *NotNull(m_manager);
}

void CAbstractFS::OnItemsRefresh(CAbstractData* folder, CAbstractItems& fresh, int recursive)
{
    // The listing is handed over in any case: without a handler to adopt it, it goes here.
    if (m_handlers.Handlers().empty()) {
        for (CAbstractData* item : fresh) {
            if (item)
                item->Release();
        }
        fresh.clear();
        return;
    }
    m_handlers.Notify(&IFSEvents::OnItemsRefresh, folder, fresh, recursive);
}

void CAbstractFS::OnItemRenamed(CAbstractData* item, std::wstring newName, int relist)
{
    m_handlers.Notify(&IFSEvents::OnItemRenamed, item, newName, relist);
}

void CAbstractFS::OnItemsDeleted(CAbstractItems& items)
{
    for (CAbstractData* item : items)
        ValidateItem(item);
    if (!items.empty())
        m_handlers.Notify(&IFSEvents::OnItemsDeleted, items);
}

void CAbstractFS::OnItemCreateNew(CAbstractData* folder, std::wstring name, int isFolder)
{
    ValidateItem(folder);
    CheckNotEmpty(name);
    m_handlers.Notify(&IFSEvents::OnItemCreateNew, folder, name, isFolder);
}

void CAbstractFS::OnOpenFile(CAbstractData* item, std::wstring localPath)
{
    ValidateItem(item);
    CheckNotEmpty(localPath);
    // A handler may release this file system, and with it the handler list; only the weak copy of the life token is
    // read after each call.
    const std::weak_ptr<int> life = m_life;
    const std::vector<IFSEvents*> handlers = m_handlers.Handlers();
    for (IFSEvents* handler : handlers) {
        handler->OnOpenFile(item, localPath);
        if (life.expired())
            return;
    }
}

void CAbstractFS::OnAddConnection(CAbstractData* serversRoot, CConnectionRecord* record)
{
    ValidateItem(serversRoot);
    NotNull(record);
    m_handlers.Notify(&IFSEvents::OnAddConnection, serversRoot, record);
}

void CAbstractFS::OnConnectionStateChanged(int connected)
{
    m_handlers.Notify(&IFSEvents::OnConnectionStateChanged, connected);
}

void CAbstractFS::OnItemPropertyChanged(CAbstractData* item)
{
    ValidateItem(item);
    m_handlers.Notify(&IFSEvents::OnItemPropertyChanged, item);
}

void CAbstractFS::UploadList(const std::list<STransferItem>&) {}

void CAbstractFS::FillFolderTree(const std::wstring&, CFolderTree*, int) {}

void CAbstractFS::DownloadList(const std::list<STransferItem>&) {}

} // namespace QB::Explorer
