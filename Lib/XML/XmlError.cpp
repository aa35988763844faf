#include "Lib/XML/XmlError.h"

#include "Lib/Strings.h"

namespace QB::XML {

CXmlError::CXmlError(const std::wstring& text, int line, const std::string& file)
    : CWorkError(ToEncoded8Bit(L"Xml exception: " + text, kLocal8Bit), line, file)
{
}

} // namespace QB::XML
