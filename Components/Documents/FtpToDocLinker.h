#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPathView;

namespace QB::SDK {
class IDocument;
}
namespace QB::Explorer {
class ITreeItem;
}

/// Remembers in a host document which connection and remote path its local copy belongs to, and uploads the copy to
/// that path when the document is saved. The link is the connection name, "/" and the remote path without its first
/// "/". A save that does not reach the server, for any reason but the person's "No" or a document without a link,
/// leaves an error line that names the file. GUI thread only; its connections to the host's signals end with it.
class CFtpToDocLinker : public boost::signals2::trackable {
public:
    explicit CFtpToDocLinker(CPathView* component);

    void OnDocumentOpened(QB::SDK::IDocument* document);
    /// Stores the remote item's link in the open document of the local path; nothing when there is none.
    void Link(QB::Explorer::ITreeItem* item, const std::wstring& localPath);
    void OnDocumentSaved(QB::SDK::IDocument* document);

    /// The open documents of the connection link to it by its new name from now on.
    void RenameConnection(const std::wstring& oldName, const std::wstring& newName);
    /// Waits, with the window answering, until every upload of a saved document has ended; a save from now on is
    /// refused with an error line, since the connections are about to stop.
    void FinishUploads();

private:
    /// Writes the error line of a save that left the server's copy as it was.
    static void ReportNotUploaded(const std::wstring& local, const std::wstring& link, const std::wstring& reason);

    CPathView* m_component;
    /// The documents that the host opened, each with the connection to its saved signal, which the host's end of the
    /// document ends: a document whose connection is gone is gone too.
    std::vector<std::pair<QB::SDK::IDocument*, boost::signals2::connection>> m_documents;
    /// One for each upload that was queued; it expires when the upload has ended.
    std::vector<std::weak_ptr<void>> m_uploads;
    bool m_finishing = false;
};

/// The link with the connection's new name, when it belongs to the connection of the old one; else unchanged.
std::wstring RenamedLink(const std::wstring& link, const std::wstring& oldName, const std::wstring& newName);
