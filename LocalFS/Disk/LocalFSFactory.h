#pragma once

#include "LocalFS/Disk/LocalFileSystem.h"
#include "LocalFS/Disk/SystemWatcher.h"

class CLocalFileSystem;

/// Hands out the process-wide disk service and change watcher.
class CLocalFSFactory {
public:
    static CLocalFSFactory& Instance();

    /// Made on the first call after the start or a release, which must come from the GUI thread.
    CLocalFileSystem* GetLocalFileSystem();
    QB::Explorer::ISystemWatcher* GetSystemWatcher();
    void ReleaseLocalFileSystem();
};

/// Short for the factory's disk service.
QB::Explorer::ILocalFileSystem& LocalDisk();
