#pragma once

#include "Lib/EventsSender.h"

#include <string>
#include <vector>

namespace QB::Explorer {

/// Changes on the local disk, reported in the GUI thread.
class ISystemWatcherEvents {
public:
    virtual void OnPathModified(const std::wstring& path) = 0;
    virtual void OnPathAttributesChanged(const std::wstring& path) = 0;
    virtual void OnPathTimesChanged(const std::wstring& path) = 0;
    virtual void OnPathAdded(const std::wstring& path) = 0;
    virtual void OnPathRemoved(const std::wstring& path) = 0;
    virtual void OnPathRenamed(const std::wstring& oldPath, const std::wstring& newPath) = 0;
    virtual void OnPathAccessed(const std::wstring& path) = 0;

protected:
    ~ISystemWatcherEvents() = default;
};

/// The explorer suspends a path before it changes it itself and resumes it afterwards. GUI thread only.
class ISystemWatcher : public IEventsSender<ISystemWatcherEvents> {
public:
    virtual void WatchPath(const wchar_t* path) = 0;
    virtual void StopWatching() = 0;
    virtual void SuspendPaths(const std::vector<std::wstring>& paths) = 0;
    virtual void SuspendPath(const std::wstring& path) = 0;
    virtual void ResumePaths(const std::vector<std::wstring>& paths) = 0;
    virtual void ResumePath(const std::wstring& path) = 0;

protected:
    ~ISystemWatcher() = default;
};

} // namespace QB::Explorer

/// The watcher that watches nothing.
class CFakeSystemWatcher final : public QB::Explorer::ISystemWatcher {
public:
    void AddEventsHandler(QB::Explorer::ISystemWatcherEvents*) override {}
    bool RemoveEventsHandler(QB::Explorer::ISystemWatcherEvents*) override { return false; }
    void WatchPath(const wchar_t*) override {}
    void StopWatching() override {}
    void SuspendPaths(const std::vector<std::wstring>&) override {}
    void SuspendPath(const std::wstring&) override {}
    void ResumePaths(const std::vector<std::wstring>&) override {}
    void ResumePath(const std::wstring&) override {}
};
