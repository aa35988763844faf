#pragma once

#include <string>

namespace QB::SDK {

/// A file that was open when the host was last closed.
struct OpenFileRecord {
    std::wstring localPath;
    std::wstring link;
    int cursorPosition = 0;
    bool isActive = false;
};

} // namespace QB::SDK
