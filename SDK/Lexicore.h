#pragma once

#include <string>

namespace QB::Lexicore {

class CLexicore {
public:
    /// The text to display for an English one: what the host's translators give in the context "Lexicore".
    static std::wstring LoadStr(const std::string& english);
};

} // namespace QB::Lexicore
