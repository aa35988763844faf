#include "LocalFS/LocalCommands.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Strings.h"
#include "LocalFS/LocalFS.h"
#include "LocalFS/LocalViewCalls.h"
#include "SDK/Application.h"
#include "SDK/FileServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

#include <optional>

namespace {

/// The current item's entry, when there is one on the disk.
std::optional<QFileInfo> CurrentEntry(CPathView* component)
{
    QB::Explorer::ITreeItem* item = CurrentViewItem(component);
    if (!item)
        return std::nullopt;
    const std::wstring path = item->GetFullPath();
    const QFileInfo info(ToQString(path));
    if (path.empty() || !info.exists())
        return std::nullopt;
    return info;
}

void SetClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace

CCopyLocalFileNameCommand::CCopyLocalFileNameCommand(CPathView* component, const std::wstring& image)
    : CComponentCmd(component, L"Copy file name to clipboard", image)
{
}

void CCopyLocalFileNameCommand::OnCommand()
{
    if (const auto entry = CurrentEntry(Component()))
        SetClipboardText(entry->fileName());
}

CCopyLocalFilePathCommand::CCopyLocalFilePathCommand(CPathView* component, const std::wstring& image)
    : CComponentCmd(component, L"Copy file path to clipboard", image)
{
}

void CCopyLocalFilePathCommand::OnCommand()
{
    if (const auto entry = CurrentEntry(Component()))
        SetClipboardText(entry->canonicalPath());
}

CCopyLocalFileNameNPathCommand::CCopyLocalFileNameNPathCommand(CPathView* component, const std::wstring& image)
    : CComponentCmd(component, L"Copy file name and path to clipboard", image)
{
}

void CCopyLocalFileNameNPathCommand::OnCommand()
{
    if (const auto entry = CurrentEntry(Component()))
        SetClipboardText(entry->canonicalFilePath());
}

CShowLocalFileInExplorerCmd::CShowLocalFileInExplorerCmd(CPathView* component, const std::wstring& image)
    : CComponentCmd(component, L"Show in system explorer", image)
{
}

void CShowLocalFileInExplorerCmd::OnCommand()
{
    if (const auto entry = CurrentEntry(Component()))
        ShowInSystemExplorer(CurrentViewItem(Component())->GetFullPath());
}

CFindInLoclaFolderCmd::CFindInLoclaFolderCmd(CPathView* component, const std::wstring& image)
    : CComponentCmd(component, L"Find in folder", image)
{
}

void CFindInLoclaFolderCmd::OnCommand()
{
    QB::Explorer::ITreeItem* item = CurrentViewItem(Component());
    if (item && !item->IsFolder())
        item = item->GetParent();
    if (!item)
        return;
    const QFileInfo folder(ToQString(item->GetFullPath()));
    if (!item->GetFullPath().empty() && folder.exists())
        HostApplication().GetFindInFiles()->FindInFolder(ToWString(folder.absoluteFilePath()));
}

CLocalAddFileCmd::CLocalAddFileCmd(CLocalFS* fs, CPathView* component, const std::wstring& templateName,
                                   const std::wstring& image)
    : CComponentCmd(component, templateName, image), m_fs(fs), m_templateName(templateName)
{
}

void CLocalAddFileCmd::OnCommand()
{
    auto* node = dynamic_cast<CFSTreeItem*>(CurrentViewItem(Component()));
    if (!node)
        return;
    if (node->IsFolder())
        node->Expand();
    else
        node = node->GetParentNode();
    if (node)
        m_fs->CreateFileFromTemplate(node->GetData(), m_templateName);
}
