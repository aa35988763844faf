#pragma once

#include "Clients/FolderTree.h"

#include <mutex>
#include <string>

class CConnectionRecord;

namespace QB::Explorer {

class IFilesDataArray;

class IClientOwner {
public:
    /// Called in the thread that connects or disconnects.
    virtual void OnConnectionStateChanged(int connected) = 0;

protected:
    ~IClientOwner() = default;
};

/// The way to one server. A client is made and destroyed in the GUI thread and throws nothing.
///
/// Remote paths use "/" and begin with it. A result is 1 for success and 0 for failure, whose reason the client has
/// logged; a cancel gives 0 without an error line. A batch answer is the caller's and lasts for its whole batch.
///
/// One operation runs at a time. A caller in the GUI thread that finds the client busy serves events while it waits,
/// and gets 0 when the running operation waits for a dialog that this very call keeps from closing. TryReserve avoids
/// the wait.
class IInetClient {
public:
    using CReservation = std::unique_lock<std::recursive_mutex>;

    virtual ~IInetClient() = default;

    /// Any thread; never waits.
    virtual int IsConnected(int unused) = 0;
    /// The record is not kept.
    virtual int Connect(CConnectionRecord* record) = 0;
    virtual void Disconnect() = 0;
    virtual int ListDir(IFilesDataArray* out, const std::wstring& folder) = 0;
    /// Appends, depth first, with the folders first in each folder.
    virtual int ListDirRecursive(IFilesDataArray* out, const std::wstring& folder) = 0;
    virtual int ListDirForTree(CFolderTree* tree, CFolderTree::sibling_iterator parent, const std::wstring& folder,
                               int recursive) = 0;
    virtual int RenameEntry(const std::wstring& oldPath, const std::wstring& newName) = 0;
    /// outName may be null. Otherwise the caller puts the wanted name in and finds the name that was made.
    virtual int MakeDir(const std::wstring& path, int createParents, int makeUnique, std::wstring* outName) = 0;
    virtual int MakeFile(const std::wstring& path, int makeUnique, std::wstring* outName) = 0;
    virtual int DeleteEntry(const std::wstring& path, int isFolder, int confirm, int* batchAnswer) = 0;
    /// The mode is decimal-coded octal.
    virtual int ChangeMode(const std::wstring& path, int mode, int transferType) = 0;
    /// Copies a file or a whole folder, its bytes unchanged. An entry that the user skips counts as done; an uploaded
    /// file counts as done only once the server reports as many bytes at its path as were sent.
    virtual int Transfer(const std::wstring& localPath, const std::wstring& remotePath, int isFolder, int download,
                         int askOverwrite, int showProgress, int* batchAnswer, int transferType) = 0;
    /// Does nothing.
    virtual int ReservedTransfer(const std::wstring& localPath, const std::wstring& remotePath, int isFolder,
                                 int download, int askOverwrite, int showProgress, int* batchAnswer,
                                 int transferType) = 0;
    /// Does not interrupt the running operation. Any thread; never waits.
    virtual void Abort() = 0;
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;

    /// Keeps other threads off the client for as long as the result owns its lock; it does not when the client is busy.
    virtual CReservation TryReserve() = 0;
    /// The owner is being released: the running operation gives up within a second or two, its question is answered
    /// with Cancel, and every later one fails at once. GUI thread; never waits. A caller that keeps the event loop from
    /// running repeats it until its worker has ended.
    virtual void Abandon() = 0;
};

} // namespace QB::Explorer
