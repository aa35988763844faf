#pragma once

namespace QB::Explorer {

/// A file system with a background thread of its own.
class IThreadCtrl {
public:
    virtual int QueryState() = 0;
    /// Asks the thread to end, without waiting for it. May be called in any thread.
    virtual void StopThread() = 0;

protected:
    ~IThreadCtrl() = default;
};

} // namespace QB::Explorer
