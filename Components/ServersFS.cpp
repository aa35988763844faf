#include "Components/ServersFS.h"

#include "Components/FTPEditConnectionDlg.h"
#include "Components/FTPFS/FTPFS.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Common/PropertyListWriter.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "SDK/Application.h"
#include "SDK/PropertyGrid.h"

#include <QIcon>

using namespace QB::Explorer;

namespace {

constexpr int kPseudoEntryType = 0;

} // namespace

int CServersFSData::HasChildren() const
{
    Validate();
    return 1;
}

int CServersFSData::CanModify() const
{
    Validate();
    return 0;
}

int CServersFSData::GetItemType() const
{
    Validate();
    return kPseudoEntryType;
}

void CServersFSData::UpdateFrom(CAbstractData* /*fresh*/)
{
    Validate();
}

int CCreateNewServersFSData::HasChildren() const
{
    Validate();
    return 0;
}

int CCreateNewServersFSData::CanModify() const
{
    Validate();
    return 0;
}

int CCreateNewServersFSData::GetItemType() const
{
    Validate();
    return kPseudoEntryType;
}

void CCreateNewServersFSData::UpdateFrom(CAbstractData* /*fresh*/)
{
    Validate();
}

CServersFS::CServersFS() : CAbstractFS(nullptr), m_configurations(nullptr)
{
    m_configurations.LoadConfigurations(ConfigurationFile());
}

std::wstring CServersFS::ConfigurationFile()
{
    return HostApplication().GetSettingsFolder() + L"FTPConfiguration.xml";
}

void CServersFS::GetIcon(QIcon& out, CAbstractData* item)
{
    ValidateItem(item);
    out = HostIcon(L"connectiontype_03");
}

CAbstractData* CServersFS::CreateData(const std::wstring& /*path*/)
{
    return new CServersFSData();
}

std::wstring CServersFS::GetFullPath(CAbstractData* /*item*/)
{
    return {};
}

void CServersFS::RefreshItems(CAbstractData* folder, int /*recursive*/)
{
    if (m_listed)
        return;
    m_listed = 1;
    CFSManager& manager = Manager();
    CFSTreeItem* entry = CFSTreeItem::Create(&manager, manager.GetRoot(), new CCreateNewServersFSData());
    manager.GetExplorer()->OnAddItem(entry);
    ValidateItem(folder);

    std::vector<std::wstring> names;
    m_configurations.GetConfigNames(names);
    for (const std::wstring& name : names) {
        // A connection that cannot be shown, say of an unknown type, stays stored and keeps no other from the tree.
        try {
            OnAddConnection(folder, m_configurations.FindConfig(name));
        } catch (const CBaseException& error) {
            ShowWarning(*error.GetMessage() + L": " + name);
        }
    }
}

void CServersFS::CreateNewItem(CAbstractData* folder, int /*isFolder*/)
{
    CFTPEditConnectionDlg dialog(nullptr, HostMainWindow());
    if (dialog.exec() != 1)
        return;
    CConnectionRecord* edited = NotNull(dialog.GetConnectionRecord());
    NotNull(folder);
    auto* record = new CConnectionRecord(*edited);
    m_configurations.AddConfig(record);
    SaveConnections();
    OnAddConnection(folder, record);
}

int CServersFS::GetPropertiesXML(CAbstractData* /*item*/, std::wstring& out)
{
    CPropertyListWriter writer(out, QB::Explorer::kServersRootName);
    writer.Finish();
    return 1;
}

void CServersFS::ShowProperties(CAbstractData* item, IPVPropertyManager* /*propertyManager*/)
{
    ClearPropertyView(item);
}

void CServersFS::ClearPropertyView(CAbstractData* /*item*/)
{
    HostApplication().GetPropertyGrid()->ClearProperties();
}

void CServersFS::SaveConnections()
{
    m_configurations.SaveConfigurations(ConfigurationFile());
}

void CServersFS::RemoveConnection(ITreeItem* connectionRoot)
{
    NotNull(connectionRoot);
    // The record goes now, while the connection's worker may still be busy: it must not reach the record again.
    if (auto* node = dynamic_cast<CFSTreeItem*>(connectionRoot))
        if (auto* connection = dynamic_cast<CFTPFS*>(node->GetFSManager()->GetFS()))
            connection->Detach();
    m_configurations.RemoveConfig(connectionRoot->GetName());
    SaveConnections();
}

void CServersFS::RenameConnection(ITreeItem* connectionRoot)
{
    auto* node = dynamic_cast<CFSTreeItem*>(NotNull(connectionRoot));
    CConnectionRecord* record = NotNull(node)->GetFSManager()->GetConnection();
    const std::wstring oldName = m_configurations.GetConfigName(record);
    const std::wstring newName = node->GetName();
    m_configurations.RenameConfig(oldName, newName);
    m_configurations.SetConfigParam(newName, Key::kConnectionName, newName);
    SaveConnections();
    if (CPathView* explorer = Manager().GetExplorer())
        explorer->OnConnectionRenamed(oldName, newName);
}

int CServersFS::CanRenameRoot(const std::wstring& oldName, const std::wstring& newName)
{
    if (oldName == newName)
        return 1;
    return m_configurations.FindConfig(newName) ? 0 : 1;
}
