#pragma once

#include "SDK/Export.h"

#include <string>

namespace QB::SDK {

/// The host's one progress display. Any thread, and never waits for the GUI thread.
class QB_EXPORT IProgress {
public:
    virtual void Start(int total, int step, const std::wstring& text) = 0;
    virtual void End() = 0;
    virtual void SetPercent(int percent) = 0;
    virtual void SetPosition(int position) = 0;
    /// Moves on by that many steps.
    virtual void Update(int steps) = 0;
    virtual int IsRunning() = 0;
    /// Non-zero from the moment the user asks to stop until Reset; neither Start nor End clears it.
    virtual int IsCancelled() = 0;
    virtual void Reset() = 0;

protected:
    ~IProgress() = default;
};

} // namespace QB::SDK
