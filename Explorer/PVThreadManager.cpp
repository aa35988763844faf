/*
 * Keeps a list of thread controls and calls StopThread on each when the host's stop signal fires.
 * The list and its mutex live in a shared block, which the signal's slot reaches without touching
 * the manager itself.
 */
#include "Explorer/PVThreadManager.h"

#include "Explorer/Common/HostServices.h"
#include "SDK/Application.h"

#include <algorithm>

namespace QB::Explorer {

CPVThreadManager::CPVThreadManager() : m_entries(std::make_shared<SEntries>())
{
    // A weak reference instead of this: a signal that comes after the manager is gone finds
    // nothing and returns.
    std::weak_ptr<SEntries> entries = m_entries;
    m_stopConnection = HostApplication().sigStopThreads.connect([entries] {
        if (const std::shared_ptr<SEntries> alive = entries.lock())
            StopAll(*alive);
    });
}

void CPVThreadManager::Register(IThreadCtrl* ctrl)
{
    const std::lock_guard<std::mutex> lock(m_entries->mutex);
    auto& entries = m_entries->entries;
    if (std::find(entries.begin(), entries.end(), ctrl) == entries.end())
        entries.push_back(ctrl);
}

void CPVThreadManager::Unregister(IThreadCtrl* ctrl)
{
    // Waits for a StopAll under way, so once this returns the entry gets no further call from it.
    const std::lock_guard<std::mutex> lock(m_entries->mutex);
    auto& entries = m_entries->entries;
    entries.erase(std::remove(entries.begin(), entries.end(), ctrl), entries.end());
}

void CPVThreadManager::Release()
{
    // Disconnected first, so no new signal starts a pass while the list is cleared and the manager
    // deleted.
    m_stopConnection.disconnect();
    Clear();
    delete this;
}

void CPVThreadManager::OnStopThreads()
{
    StopAll(*m_entries);
}

void CPVThreadManager::Clear()
{
    const std::lock_guard<std::mutex> lock(m_entries->mutex);
    m_entries->entries.clear();
}

void CPVThreadManager::StopAll(SEntries& entries)
{
    // Holding the lock keeps a release of the file systems from overtaking the calls; StopThread only queues work.
    const std::lock_guard<std::mutex> lock(entries.mutex);
    // The mutex is not recursive, so StopThread must not call back into Register, Unregister or
    // Clear on this thread.
    for (size_t index = 0; index < entries.entries.size(); ++index)
        if (IThreadCtrl* entry = entries.entries[index])
            entry->StopThread();
}

} // namespace QB::Explorer
