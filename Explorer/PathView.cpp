#include "Explorer/PathView.h"

#include "Components/Documents/FTPUpdateManager.h"
#include "Components/Documents/FtpToDocLinker.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Commands/ComponentCommands.h"
#include "Explorer/Commands/SortByCmd.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PVThreadManager.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Lib/Calls.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "SDK/Application.h"
#include "SDK/DockManager.h"
#include "SDK/DocumentManager.h"
#include "SDK/EmptyCmd.h"
#include "SDK/MainFrame.h"
#include "SDK/Menu.h"
#include "SDK/SettingsStore.h"

#include <QMenu>
#include <QRect>

using namespace QB::Explorer;
using namespace QB::SDK;

namespace {

constexpr wchar_t kSettingsSection[] = L"PathView";
constexpr wchar_t kSortOrderName[] = L"SortOrder";

struct SSortEntry {
    const wchar_t* caption;
    unsigned id;
};

struct SSortDropDown {
    const wchar_t* caption;
    const wchar_t* image;
    SSortEntry entries[4];
};

constexpr SSortDropDown kSortDropDowns[] = {
    {L"Sort By...",
     L"pathview_04",
     {{L"Name", CmdSortByName}, {L"Type", CmdSortByType}, {L"Size", CmdSortBySize}, {L"Date", CmdSortByDate}}},
    {L"Sort By...(Desc)",
     L"pathview_06",
     {{L"Name Desc", CmdSortByNameDesc},
      {L"Type Desc", CmdSortByTypeDesc},
      {L"Size Desc", CmdSortBySizeDesc},
      {L"Date Desc", CmdSortByDateDesc}}},
};

template <class Command>
ICommand* MakeCommand(CPathView* component, const wchar_t* caption, const wchar_t* image)
{
    return new Command(component, caption, image);
}

struct SToolButton {
    const wchar_t* caption;
    const wchar_t* image;
    ICommand* (*make)(CPathView*, const wchar_t*, const wchar_t*);
};

constexpr SToolButton kToolButtons[] = {
    {L"Refresh", L"pathview_03", &MakeCommand<CExplRefreshCmd>},
    {L"Properties", L"pathview_02", &MakeCommand<CExplPropertiesCmd>},
    {L"New FTP Connection", L"pathview_05", &MakeCommand<CNewConnectionCmd>},
    {L"Modify FTP Connection", L"pathview_07", &MakeCommand<CFTPModifyCmd>},
    {L"Table View", L"pathview_08", &MakeCommand<CSetFBViewToTreeCmd>},
};

// A handler of a host signal runs inside the host's own code, which is no place for the component's exceptions.
template <class... Arguments>
auto Guarded(void (CPathView::*handler)(Arguments...), CPathView* component)
{
    return
        [handler, component](Arguments... arguments) { RunUserAction([&] { (component->*handler)(arguments...); }); };
}

} // namespace

CPathView::CPathView(const SFileSystems& fileSystems)
    : m_linker(std::make_unique<CFtpToDocLinker>(this)), m_updateManager(std::make_unique<CFTPUpdateManager>())
{
    m_threadManager = new CPVThreadManager();
    try {
        BuildManagers(fileSystems);
    } catch (const CBaseException& error) {
        ShowWarning(*error.GetMessage());
    }
}

void CPathView::BuildManagers(const SFileSystems& fileSystems)
{
    if (fileSystems.servers) {
        AddRootManager(fileSystems.servers(this));
        m_serversManager = m_managers.back();
    }
    if (fileSystems.local)
        AddRootManager(fileSystems.local(this));
    if (m_serversManager)
        m_serversManager->LoadChildren(m_serversManager->GetRoot(), 1, 0);
}

void CPathView::AddRootManager(CAbstractFS* fileSystem)
{
    std::unique_ptr<CAbstractFS, SReleases> owned(NotNull(fileSystem));
    m_managers.push_back(new CFSManager(static_cast<IModelHub*>(this), owned.get(), std::wstring()));
    // The manager owns the file system from here on.
    static_cast<void>(owned.release());
}

CPathView::~CPathView()
{
    m_frameConnections.clear();
    m_updateManager->Stop();
    try {
        if (m_threadManager)
            std::exchange(m_threadManager, nullptr)->Release();
        if (m_serversManager)
            m_serversManager->SaveConnections();
        Free();
        CLocalFSFactory::Instance().ReleaseLocalFileSystem();
    } catch (...) {
        // A destructor may not throw, and nothing is left to tell at this point: the host is closing.
    }
}

void CPathView::Destroy()
{
    // The start-up check uses the connections, so it ends before them.
    m_updateManager->Stop();
    delete std::exchange(m_viewHolder, nullptr);
    Free();
}

void CPathView::Free()
{
    // The views go first, so that no row outlives the node it shows.
    delete std::exchange(m_viewHolder, nullptr);
    if (m_threadManager)
        m_threadManager->Clear();
    for (CFSManager* manager : m_managers) {
        NotNull(manager)->GetRoot()->Release();
        manager->Release();
    }
    m_managers.clear();
    m_serversManager = nullptr;
}

void CPathView::InitComponent(IApplication* application)
{
    NotNull(application);
    m_application = application;
    for (CFSManager* manager : m_managers)
        NotNull(manager)->Initialize();

    IMainFrame* frame = application->GetMainFrame();
    m_frameConnections.emplace_back(frame->sigMainFrameCreated.connect(Guarded(&CPathView::OnMainFrameCreated, this)));
    m_frameConnections.emplace_back(frame->sigFillMainMenu.connect(Guarded(&CPathView::OnFillMainFrameMenu, this)));
    m_frameConnections.emplace_back(
        frame->sigFillMDITabContextMenu.connect(Guarded(&CPathView::OnFillMDITabCtxMenu, this)));
    m_frameConnections.emplace_back(frame->sigFillDSMenu.connect(Guarded(&CPathView::FillDSMenu, this)));
}

std::wstring CPathView::GetComponentName()
{
    return L"IExplorer";
}

void CPathView::OnMainFrameCreated(IMainFrame* frame)
{
    OnCreate(frame);
    if (m_propertyManager.IsUpdateOnStart())
        m_updateManager->Start();
}

void CPathView::OnCreate(IMainFrame*)
{
    m_viewHolder = new CFileBrowserViewCtrl(this);
    m_propertyManager.RegisterPreferences();
    m_panel = HostMainFrame().GetDockManager()->AddPanel(L"Explorer", m_viewHolder, 0, 5);
    if (!m_panel) {
        // Without a panel the start-up check runs with no files of the last run.
        m_updateManager->Init(this, {});
        return;
    }
    m_viewHolder->FillViews();
    FillToolBar();
    m_updateManager->Init(this, HostApplication().GetSettingsStore()->GetWorkspaceState()->GetOpenFiles());
}

void CPathView::FillToolBar()
{
    IToolBar* toolBar = m_panel->GetToolBar(3);
    if (!toolBar)
        return;
    for (const SSortDropDown& dropDown : kSortDropDowns) {
        IMenu* menu = toolBar->AddDropDown(new CEmptyCmd(dropDown.caption, dropDown.image, 0), kAppend);
        if (!menu)
            continue;
        for (const SSortEntry& entry : dropDown.entries)
            menu->AddCommand(new CSortByCmd(this, entry.caption, entry.id, std::wstring()), kAppend, 0, 0);
    }
    for (const SToolButton& button : kToolButtons)
        toolBar->AddButton(button.make(this, button.caption, button.image), kAppend, QRect(0, 0, 0, 0), 0);
}

void CPathView::OnFillMainFrameMenu(IMenu* menu)
{
    IMenu* mainMenu = menu->GetSubMenu({});
    if (!mainMenu)
        return;
    IMenu* tools = nullptr;
    mainMenu->AddSubMenu(&tools, new CEmptyCmd(L"&Tools", std::wstring(), 0), 4);
    if (!tools)
        return;
    tools->AddSeparator(kAppend);
    tools->AddCommand(new CShowFTPServersCmd(this), 10, 0, 0);
}

void CPathView::FillDSMenu(IMenu* menu)
{
    if (IMenu* file = menu->GetSubMenu({L"&File"}))
        file->AddCommand(new CShowFileInExplorerTreeCmd(this), 12, 0, 0);
}

void CPathView::OnFillMDITabCtxMenu(IContextMenu* menu)
{
    if (IMenu* self = menu->GetSubMenu({}))
        self->AddCommand(new CShowFileInExplorerTreeCmd(this), kAppend, 0, 0);
}

void CPathView::LoadSettings()
{
    m_sortOrder = 0;
    ISettingsStore* store = (m_application ? m_application : &HostApplication())->GetSettingsStore();
    const std::wstring text = store->ReadString(kSettingsSection, kSortOrderName);
    if (!text.empty())
        m_sortOrder = ToQString(text).toInt(nullptr, 10);
    OnChangeSortOrder();
}

void CPathView::SaveSettings()
{
    ISettingsStore* store = (m_application ? m_application : &HostApplication())->GetSettingsStore();
    store->WriteString(kSettingsSection, kSortOrderName, IntToWString(m_sortOrder));
}

void CPathView::StopThreadComponent()
{
    // A saved document that is on its way to its server arrives before the connections stop.
    m_linker->FinishUploads();
    StopThreads();
}

void CPathView::OnConnectionRenamed(const std::wstring& oldName, const std::wstring& newName)
{
    if (oldName == newName)
        return;
    m_linker->RenameConnection(oldName, newName);
    m_updateManager->RenameConnection(oldName, newName);
}

void CPathView::StopThreads()
{
    for (CFSManager* manager : m_managers)
        NotNull(manager)->StopThreads();
}

void CPathView::AddExplorerManager(IFSManager*)
{
    throw CFunctionCannotUseHereException();
}

void CPathView::SetPathView(IExplorer*)
{
    throw CFunctionCannotUseHereException();
}

IDocument* CPathView::AppOpenFile(const std::wstring& path)
{
    try {
        IApplication* application = m_application ? m_application : &HostApplication();
        return application->GetDocumentManager()->OpenDocument(path, 0, 1);
    } catch (...) {
        ShowWarning(QStringLiteral("Can't open document: ") + ToQString(path));
        return nullptr;
    }
}

void CPathView::DoPreview(const std::wstring&) {}

void CPathView::Refresh()
{
    // The host asks for this without saying what changed; the toolbar's Refresh is there for the user.
}

IPVPropertyManager* CPathView::GetPropertyManager()
{
    return &m_propertyManager;
}

IPVThreadManager* CPathView::GetThreadManager()
{
    return m_threadManager;
}

IApplication* CPathView::GetApplication()
{
    return m_application;
}

CFtpToDocLinker* CPathView::GetLinker()
{
    return m_linker.get();
}

void CPathView::LinkDocument(CFSTreeItem* node, IDocument*, const std::wstring& localPath)
{
    m_linker->Link(node, localPath);
}

void CPathView::LockPutThreads()
{
    m_putThreadsLocked = true;
}

void CPathView::UnlockPutThreads()
{
    m_putThreadsLocked = false;
}

int CPathView::IsPutThreadsLocked()
{
    return m_putThreadsLocked ? 1 : 0;
}

void CPathView::ProcessContextMenu(QMenu* menu, QWidget*, const QPoint& point)
{
    if (menu)
        menu->exec(point);
}
