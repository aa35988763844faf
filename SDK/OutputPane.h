#pragma once

#include "SDK/Export.h"

#include <string>

namespace QB::SDK {

/// The levels of IOutputPane::AddMessage.
enum EMessageLevel { LevelNote = -1, LevelError = 1, LevelProgress = 2, LevelSuccess = 3 };

class QB_EXPORT IOutputPane {
public:
    /// One line of plain text. Any thread, and never waits for the GUI thread.
    virtual void AddMessage(const std::wstring& text, int level) = 0;

protected:
    ~IOutputPane() = default;
};

} // namespace QB::SDK
