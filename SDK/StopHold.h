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

/// Holds the host while saved files are on their way back to their servers: one hold for each file. The answer
/// comes from the count alone, so a hold taken while another is let go in another thread is never lost.
class QB_EXPORT CFileTransferReason final : public IStopHoldReason {
public:
    int CanStop() override { return m_holds == 0 ? 1 : 0; }
    std::wstring GetReasonText() override { return L"FTP File Upload"; }

    /// Any thread.
    void AddHold() { ++m_holds; }
    /// Any thread; once for each AddHold.
    void ReleaseHold() { --m_holds; }
    /// The flag's form of the same count, for callers that think of one hold: 0 takes a hold, anything else lets one
    /// go. It never sets the answer itself, which two uploads of one connection would otherwise overwrite.
    void SetCanStop(int canStop)
    {
        if (canStop == 0)
            AddHold();
        else
            ReleaseHold();
    }

private:
    std::atomic<int> m_holds{0};
};

} // namespace QB::SDK
