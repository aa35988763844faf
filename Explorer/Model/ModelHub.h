#pragma once

#include <string>

class CConnectionRecord;
class CFSManager;
class CFSTreeItem;
class CFtpToDocLinker;
class CPathView;

namespace QB::SDK {
class IDocument;
}

namespace QB::Explorer {

class CAbstractFS;
class IExplorerEvents;
class IPVPropertyManager;

/// What the tree model needs of the component. CPathView implements it; the model knows neither the component nor any
/// concrete file system beyond this. The operations that IExplorer has as well carry the same names and types, so one
/// override serves both. GUI thread only.
class IModelHub {
public:
    /// Where the managers report the changes of the tree.
    virtual IExplorerEvents& GetTreeEvents() = 0;
    /// The component itself, for the file systems that reach it through their manager.
    virtual CPathView* GetPathView() = 0;
    /// Opens the file in the host's editor; null, after a warning, when the host cannot.
    virtual QB::SDK::IDocument* AppOpenFile(const std::wstring& path) = 0;
    virtual IPVPropertyManager* GetPropertyManager() = 0;
    virtual CFtpToDocLinker* GetLinker() = 0;
    /// Has the linker record the node's connection and remote path in the document whose local file is at the path.
    virtual void LinkDocument(CFSTreeItem* node, QB::SDK::IDocument* document, const std::wstring& localPath) = 0;
    virtual void UnlockPutThreads() = 0;
    virtual void LockPutThreads() = 0;
    virtual int IsPutThreadsLocked() = 0;
    /// The file system of one server connection, made for the manager and owned by it from then on; it starts the
    /// connection's worker.
    virtual CAbstractFS* CreateConnectionFS(CFSManager* manager, CConnectionRecord* record) = 0;

protected:
    ~IModelHub() = default;
};

} // namespace QB::Explorer
