#include "Components/Documents/FtpToDocLinker.h"

#include "Components/Documents/UploadConfirmDlg.h"
#include "Components/FTPFS/FTPFS.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/Document.h"
#include "SDK/DocumentManager.h"
#include "SDK/FileServices.h"
#include "SDK/Progress.h"

#include <QScopeGuard>

#include <boost/bind/bind.hpp>

using namespace QB::SDK;

namespace {

constexpr wchar_t kBlanks[] = L" \t\r\n";

} // namespace

CFtpToDocLinker::CFtpToDocLinker(CPathView* component) : m_component(component)
{
    HostApplication().sigDocumentOpened.connect(
        boost::bind(&CFtpToDocLinker::OnDocumentOpened, this, boost::placeholders::_1));
}

void CFtpToDocLinker::OnDocumentOpened(IDocument* document)
{
    document->sigSaved.connect(boost::bind(&CFtpToDocLinker::OnDocumentSaved, this, boost::placeholders::_1));
}

void CFtpToDocLinker::Link(QB::Explorer::ITreeItem* item, const std::wstring& localPath)
{
    try {
        std::wstring name = item->GetRootName();
        TrimLeft(name, kBlanks);
        TrimRight(name, kBlanks);
        if (!name.empty() && name.back() != L'/')
            name += L'/';
        // The remote path stays exactly as the server has it: "a.txt " is another file than "a.txt".
        std::wstring path = item->GetFullPath();
        path.erase(0, path.find_first_not_of(L'/'));
        if (IStandartDocument* document = HostApplication().GetDocumentManager()->FindDocument(localPath))
            document->SetRemoteLink(name + path);
    } catch (...) {
        // A document without a link is simply not uploaded on save.
    }
}

void CFtpToDocLinker::OnDocumentSaved(IDocument* saved)
{
    auto* document = dynamic_cast<IStandartDocument*>(saved);
    if (!document)
        return;
    const std::wstring link = document->GetRemoteLink();
    const size_t slash = link.find(L'/');
    if (link.empty() || slash == 0)
        return;
    const std::wstring connection = link.substr(0, slash);
    auto* node = dynamic_cast<CFSTreeItem*>(m_component->FindServerByName(connection));
    auto* fileSystem = node ? dynamic_cast<CFTPFS*>(node->GetFSManager()->GetFS()) : nullptr;
    if (!fileSystem)
        return;
    if (!fileSystem->IsConnected()) {
        fileSystem->ConnectDirect();
        if (!fileSystem->IsConnected())
            return;
    }

    const std::wstring local = document->GetPath();
    IFileMonitor* monitor = HostApplication().GetFileMonitor();
    monitor->BeginFileOperation(local);
    const auto end = qScopeGuard([&] { monitor->EndFileUpload(local); });
    if (!GetBoolPreference(Preference::kAutoUpload) && CUploadConfirmDlg(HostMainWindow()).exec() != 1)
        return;
    if (slash == std::wstring::npos)
        return;
    // A transfer that the person cancelled earlier must not silently drop this one: it starts afresh.
    HostProgress().Reset();
    fileSystem->UploadDocument(link.substr(slash), local);
}
