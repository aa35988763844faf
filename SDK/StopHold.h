#pragma once

#include "SDK/Export.h"

#include <atomic>
#include <string>

namespace QB::SDK {

/// Something that the host asks, in the GUI thread, before it quits.
class QB_EXPORT IStopHoldReason {
public:
    virtual int CanStop() = 0;
    virtual std::wstring GetReasonText() = 0;

protected:
    ~IStopHoldReason() = default;
};

/// Does not own the reasons. GUI thread only.
class QB_EXPORT IStopHoldManager {
public:
    virtual void AddStopHoldReason(IStopHoldReason* reason) = 0;
    virtual void RemoveStopHoldReason(IStopHoldReason* reason) = 0;

protected:
    ~IStopHoldManager() = default;
};

/// Holds the host while a saved file is on its way back to its server.
class QB_EXPORT CFileTransferReason final : public IStopHoldReason {
public:
    int CanStop() override { return m_canStop; }
    std::wstring GetReasonText() override { return L"FTP File Upload"; }

    /// Any thread.
    void SetCanStop(int canStop) { m_canStop = canStop; }

private:
    std::atomic<int> m_canStop{1};
};

} // namespace QB::SDK
