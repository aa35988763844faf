#pragma once

#include <boost/signals2/trackable.hpp>

#include <string>

class CPathView;

namespace QB::SDK {
class IDocument;
}
namespace QB::Explorer {
class ITreeItem;
}

/// Remembers in a host document which connection and remote path its local copy belongs to, and uploads the copy to
/// that path when the document is saved. The link is the connection name, "/" and the remote path without its first
/// "/". GUI thread only; its connections to the host's signals end with it.
class CFtpToDocLinker : public boost::signals2::trackable {
public:
    explicit CFtpToDocLinker(CPathView* component);

    void OnDocumentOpened(QB::SDK::IDocument* document);
    /// Stores the remote item's link in the open document of the local path; nothing when there is none.
    void Link(QB::Explorer::ITreeItem* item, const std::wstring& localPath);
    void OnDocumentSaved(QB::SDK::IDocument* document);

private:
    CPathView* m_component;
};
