#pragma once

#include "Explorer/Model/AbstractData.h"

#include <string>

class CConnectionRecord;

namespace QB::Explorer {

/// How a file system reports its results. Every call arrives in the GUI thread: a file system that works in another
/// thread carries the result there first. Texts are passed as copies, since a handler may release the sender.
class IFSEvents {
public:
    /// A listing of the folder arrived. Fresh holds new objects, one per entry; the handler takes over every one of
    /// them, and afterwards the list holds exactly those that it adopted.
    virtual void OnItemsRefresh(CAbstractData* folder, CAbstractItems& fresh, int recursive) = 0;
    virtual void OnItemRenamed(CAbstractData* item, std::wstring newName, int relist) = 0;
    /// The objects are the tree's own.
    virtual void OnItemsDeleted(CAbstractItems& items) = 0;
    /// A new entry exists in the folder, is listed in the tree, and the user is to name it.
    virtual void OnItemCreateNew(CAbstractData* folder, std::wstring name, int isFolder) = 0;
    /// A local file (for a remote entry: its local copy) is to be opened in the host's editor.
    virtual void OnOpenFile(CAbstractData* item, std::wstring localPath) = 0;
    /// A stored or new connection needs a file system of its own.
    virtual void OnAddConnection(CAbstractData* serversRoot, CConnectionRecord* record) = 0;
    virtual void OnConnectionStateChanged(int connected) = 0;
    virtual void OnItemPropertyChanged(CAbstractData* item) = 0;

protected:
    ~IFSEvents() = default;
};

} // namespace QB::Explorer
