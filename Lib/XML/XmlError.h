#pragma once

#include "SDK/Exception.h"

namespace QB::XML {

/// Raised by the XML reader. The message is "Xml exception: " and the text, in the local 8-bit encoding.
class CXmlError : public QB::Base::CWorkError {
public:
    CXmlError(const std::wstring& text, int line, const std::string& file);
};

} // namespace QB::XML
