// The two context menus of the local tree, which the host shows and owns.

#include "LocalFS/LocalFS.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Commands/FTPCommand.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/LocalCommands.h"
#include "LocalFS/LocalFSData.h"
#include "SDK/FileServices.h"
#include "SDK/MainFrame.h"
#include "SDK/Menu.h"

#include <QPoint>

#include <vector>

using QB::Explorer::CAbstractData;

namespace {

enum class EEntry {
    Numbered,
    Separator,
    NewFileMenu,
    CopyName,
    CopyPath,
    CopyNameAndPath,
    ShowInExplorer,
    FindInFolder
};

struct SMenuEntry {
    EEntry kind;
    const wchar_t* caption = L"";
    unsigned id = 0;
    const wchar_t* image = L"";
    bool isDefault = false;
};

constexpr SMenuEntry kSeparator{EEntry::Separator};

constexpr SMenuEntry kItemMenu[] = {
    {EEntry::Numbered, L"Open", CmdOpen, L"explorericons_03", true},
    kSeparator,
    {EEntry::Numbered, L"New Folder", CmdNewFolder, L"explorericons_02"},
    {EEntry::NewFileMenu},
    kSeparator,
    {EEntry::Numbered, L"Copy", CmdCopy, L"explorericons_04"},
    {EEntry::Numbered, L"Paste", CmdPaste, L"explorericons_05"},
    {EEntry::Numbered, L"Delete", CmdDelete, L"explorericons_06"},
    {EEntry::Numbered, L"Rename", CmdRename, L""},
    kSeparator,
    {EEntry::CopyName},
    {EEntry::CopyPath},
    {EEntry::CopyNameAndPath},
    kSeparator,
    {EEntry::ShowInExplorer},
    {EEntry::FindInFolder, L"", 0, L"explorericons_07"},
};

constexpr SMenuEntry kBackgroundMenu[] = {
    {EEntry::Numbered, L"New Folder", CmdNewFolder, L"explorericons_02"},
    {EEntry::NewFileMenu},
    kSeparator,
    {EEntry::Numbered, L"Paste", CmdPaste, L"explorericons_05"},
    kSeparator,
    {EEntry::CopyName},
    {EEntry::CopyPath},
    {EEntry::CopyNameAndPath},
    kSeparator,
    {EEntry::ShowInExplorer},
    {EEntry::FindInFolder, L"", 0, L"explorericons_07"},
};

} // namespace

void CLocalFS::CreateContextMenus(QB::SDK::IContextMenuManager*)
{
    QB::SDK::IContextMenuManager& menus = *NotNull(HostMainFrame().GetContextMenuManager());
    m_itemMenu = menus.CreateContextMenu(0);
    FillMenu(NotNull(m_itemMenu->GetSubMenu({})), true);
    m_backgroundMenu = menus.CreateContextMenu(0);
    FillMenu(NotNull(m_backgroundMenu->GetSubMenu({})), false);
}

void CLocalFS::FillMenu(QB::SDK::IMenu* menu, bool forItems)
{
    // The local manager's component, which made this file system.
    CPathView* component = m_owner;
    const auto add = [menu](QB::SDK::ICommand* command, bool isDefault) {
        menu->AddCommand(command, QB::SDK::kAppend, isDefault, 0);
    };
    const SMenuEntry* begin = forItems ? std::begin(kItemMenu) : std::begin(kBackgroundMenu);
    const SMenuEntry* end = forItems ? std::end(kItemMenu) : std::end(kBackgroundMenu);
    for (const SMenuEntry& entry : std::vector<SMenuEntry>(begin, end)) {
        switch (entry.kind) {
        case EEntry::Numbered:
            add(new CFTPCommand(component, entry.caption, entry.id, entry.image), entry.isDefault);
            break;
        case EEntry::Separator:
            menu->AddSeparator(QB::SDK::kAppend);
            break;
        case EEntry::NewFileMenu: {
            QB::SDK::IMenu* subMenu = nullptr;
            menu->AddSubMenu(&subMenu, new QB::SDK::CEmptyCmd(L"New File", L"explorericons_01", 0), QB::SDK::kAppend);
            QB::SDK::IFileTemplates* templates = HostMainFrame().GetFileTemplates();
            if (subMenu && templates) {
                for (const QB::SDK::SFileTemplate& fileTemplate : templates->GetTemplates())
                    subMenu->AddCommand(new CLocalAddFileCmd(this, component, fileTemplate.name, fileTemplate.image),
                                        QB::SDK::kAppend, 0, 0);
            }
            break;
        }
        case EEntry::CopyName:
            add(new CCopyLocalFileNameCommand(component, entry.image), false);
            break;
        case EEntry::CopyPath:
            add(new CCopyLocalFilePathCommand(component, entry.image), false);
            break;
        case EEntry::CopyNameAndPath:
            add(new CCopyLocalFileNameNPathCommand(component, entry.image), false);
            break;
        case EEntry::ShowInExplorer:
            add(new CShowLocalFileInExplorerCmd(component, entry.image), false);
            break;
        case EEntry::FindInFolder:
            add(new CFindInLoclaFolderCmd(component, entry.image), false);
            break;
        }
    }
}

void CLocalFS::EnsureMenus()
{
    // A menu asked for before the host first had the menus built is built now.
    if (!m_itemMenu || !m_backgroundMenu)
        CreateContextMenus(nullptr);
}

void CLocalFS::ShowMenu(QB::SDK::IContextMenu* menu, const QPoint& point)
{
    if (menu)
        menu->TrackPopup(point.x(), point.y(), 0, -1);
}

QMenu* CLocalFS::ShowContextMenu(CAbstractItems& items, QWidget*, const QPoint& point)
{
    bool lastIsRoot = false;
    CLocalFileItemList entries;
    for (CAbstractData* item : items) {
        ValidateItem(item);
        CFSTreeItem* node = item->GetTreeItem();
        lastIsRoot = node && node->IsRoot();
        if (node && node->GetParentNode() && node->GetParentNode()->GetParentNode())
            entries.Add(Local(item).GetFileItem());
    }
    EnsureMenus();
    if (entries.GetCount() == 0) {
        if (!lastIsRoot)
            ShowMenu(m_backgroundMenu, point);
    } else if (LocalDisk().IsInOneFolder(entries)) {
        ShowMenu(m_itemMenu, point);
    }
    return nullptr;
}

QMenu* CLocalFS::ShowNoItemContextMenu(CAbstractData*, QWidget*, const QPoint& point)
{
    EnsureMenus();
    ShowMenu(m_backgroundMenu, point);
    return nullptr;
}

void CLocalFS::PopupMenu(const CLocalFileItemList& items, int x, int y)
{
    EnsureMenus();
    ShowMenu(items.GetCount() == 0 ? m_backgroundMenu : m_itemMenu, QPoint(x, y));
}
