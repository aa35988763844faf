/*
 * Keeps one disk service and one change watcher for the whole process and hands out pointers that
 * callers do not own. The service exists from its first use until a release.
 */
#include "LocalFS/Disk/LocalFSFactory.h"

#include <memory>

namespace {

// Freed when the library is unloaded, should the component not have released it.
std::unique_ptr<CLocalFileSystem> g_localFileSystem;
CFakeSystemWatcher g_systemWatcher;

} // namespace

CLocalFSFactory& CLocalFSFactory::Instance()
{
    static CLocalFSFactory factory;
    return factory;
}

CLocalFileSystem* CLocalFSFactory::GetLocalFileSystem()
{
    if (!g_localFileSystem)
        g_localFileSystem = std::make_unique<CLocalFileSystem>();
    return g_localFileSystem.get();
}

QB::Explorer::ISystemWatcher* CLocalFSFactory::GetSystemWatcher()
{
    return &g_systemWatcher;
}

void CLocalFSFactory::ReleaseLocalFileSystem()
{
    // The global is empty before the service is destroyed, so the next request makes a new one.
    std::unique_ptr<CLocalFileSystem> released = std::move(g_localFileSystem);
}

QB::Explorer::ILocalFileSystem& LocalDisk()
{
    return *CLocalFSFactory::Instance().GetLocalFileSystem();
}
