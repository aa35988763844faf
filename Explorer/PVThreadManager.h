#pragma once

#include "Explorer/ThreadCtrl.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace QB::Explorer {

/// The background threads that the host's stop signal must reach.
class IPVThreadManager {
public:
    /// Adds the entry unless it is there already. GUI thread.
    virtual void Register(IThreadCtrl* ctrl) = 0;
    /// Destroys the manager.
    virtual void Release() = 0;

protected:
    ~IPVThreadManager() = default;
};

/// Passes the host's stop signal, which may fire in any thread, on to every registered entry.
class CPVThreadManager final : public IPVThreadManager {
public:
    CPVThreadManager();

    void Register(IThreadCtrl* ctrl) override;
    void Release() override;

    /// Forgets one entry: a connection that is being removed. Any thread.
    void Unregister(IThreadCtrl* ctrl);
    /// Calls StopThread on every entry, in the order of registration.
    void OnStopThreads();
    /// Forgets every entry. The owner calls it before it releases the file systems, so that a later stop signal
    /// reaches none of them.
    void Clear();

private:
    // The slot holds the entries too, so that a stop signal that is under way while the manager is released still
    // finds them.
    struct SEntries {
        std::mutex mutex;
        std::vector<IThreadCtrl*> entries;
    };

    ~CPVThreadManager() = default;
    static void StopAll(SEntries& entries);

    std::shared_ptr<SEntries> m_entries;
    boost::signals2::scoped_connection m_stopConnection;
};

} // namespace QB::Explorer
