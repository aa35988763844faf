#pragma once

#include "SDK/Export.h"

#include <string>

namespace QB::Lexicore {

class QB_EXPORT CLexicore {
public:
    /// The text to display for an English one: what the host's translators give in the context "Lexicore".
    static std::wstring LoadStr(const std::string& english);
};

} // namespace QB::Lexicore
