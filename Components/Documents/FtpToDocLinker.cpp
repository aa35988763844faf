#include "Components/Documents/FtpToDocLinker.h"

#include "Clients/LogLine.h"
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

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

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
    // Forgets the documents that are gone, so that the list does not grow with every file opened.
    m_documents.erase(std::remove_if(m_documents.begin(), m_documents.end(),
                                     [](const auto& known) { return !known.second.connected(); }),
                      m_documents.end());
    m_documents.emplace_back(document, document->sigSaved.connect(boost::bind(&CFtpToDocLinker::OnDocumentSaved, this,
                                                                              boost::placeholders::_1)));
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
    if (link.empty())
        return;
    const std::wstring local = document->GetPath();
    const size_t slash = link.find(L'/');
    if (slash == 0 || slash == std::wstring::npos) {
        ReportNotUploaded(local, link, L"its link names no connection and path");
        return;
    }
    const std::wstring connection = link.substr(0, slash);
    if (m_finishing) {
        ReportNotUploaded(local, link, L"the connections are stopping");
        return;
    }
    // Looked up again after every call that may run the event loop, which may take the connection away.
    const auto findConnection = [&]() -> CFTPFS* {
        auto* node = dynamic_cast<CFSTreeItem*>(m_component->FindServerByName(connection));
        auto* found = node ? dynamic_cast<CFTPFS*>(node->GetFSManager()->GetFS()) : nullptr;
        if (!found)
            ReportNotUploaded(local, link, L"the connection \"" + connection + L"\" was not found");
        return found;
    };
    CFTPFS* fileSystem = findConnection();
    if (!fileSystem)
        return;
    // Until an upload of this save has ended well, the local copy holds what the server lacks.
    fileSystem->MarkUnsent(local);
    if (!fileSystem->IsConnected()) {
        // A worker that holds the client, connecting or listing, connects before it runs the upload, whose outcome is
        // then told as that of any upload. Only a connect that was tried here and failed ends the save now.
        bool busy = false;
        fileSystem->ConnectDirect(&busy);
        fileSystem = findConnection();
        if (!fileSystem)
            return;
        if (!busy && !fileSystem->IsConnected()) {
            ReportNotUploaded(local, link, L"the connection \"" + connection + L"\" could not be made");
            return;
        }
    }

    IFileMonitor* monitor = HostApplication().GetFileMonitor();
    monitor->BeginFileOperation(local);
    const auto end = qScopeGuard([&] { monitor->EndFileUpload(local); });
    if (!GetBoolPreference(Preference::kAutoUpload) && CUploadConfirmDlg(HostMainWindow()).exec() != 1)
        return;
    fileSystem = findConnection();
    if (!fileSystem)
        return;
    m_uploads.erase(std::remove_if(m_uploads.begin(), m_uploads.end(),
                                   [](const std::weak_ptr<void>& upload) { return upload.expired(); }),
                    m_uploads.end());
    m_uploads.push_back(fileSystem->UploadDocument(link.substr(slash), local));
}

void CFtpToDocLinker::RenameConnection(const std::wstring& oldName, const std::wstring& newName)
{
    for (const auto& [opened, saved] : m_documents) {
        if (!saved.connected())
            continue;
        if (auto* document = dynamic_cast<IStandartDocument*>(opened)) {
            const std::wstring link = document->GetRemoteLink();
            const std::wstring renamed = RenamedLink(link, oldName, newName);
            if (renamed != link)
                document->SetRemoteLink(renamed);
        }
    }
}

void CFtpToDocLinker::FinishUploads()
{
    m_finishing = true;
    const auto underWay = [this] {
        return std::any_of(m_uploads.begin(), m_uploads.end(),
                           [](const std::weak_ptr<void>& upload) { return !upload.expired(); });
    };
    if (!underWay())
        return;
    // The uploads' workers may need the GUI thread on their way, and the person may go on working meanwhile.
    QEventLoop loop;
    QTimer check;
    constexpr int kCheckMs = 20;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!underWay())
            loop.quit();
    });
    check.start(kCheckMs);
    loop.exec();
}

void CFtpToDocLinker::ReportNotUploaded(const std::wstring& local, const std::wstring& link, const std::wstring& reason)
{
    WriteLogLine(L"The saved file " + local + L" was not uploaded to " + link + L": " + reason +
                     L". The server's copy is left as it was.",
                 QB::SDK::LevelError);
}

std::wstring RenamedLink(const std::wstring& link, const std::wstring& oldName, const std::wstring& newName)
{
    // Connection names hold no "/", so the first one ends the name.
    if (link.size() <= oldName.size() || link.compare(0, oldName.size(), oldName) != 0 || link[oldName.size()] != L'/')
        return link;
    return newName + link.substr(oldName.size());
}
