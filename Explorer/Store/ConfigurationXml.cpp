#include "Explorer/Store/ConfigurationXml.h"

#include "Explorer/Common/XmlText.h"
#include "Lib/XML/TextFileWrite.h"
#include "Lib/XML/XMLParser.h"
#include "Lib/XML/XmlError.h"

namespace {

// A parser turns a literal tab or line break in an attribute into a blank, so only a character reference keeps it.
std::wstring AttributeText(const std::wstring& text)
{
    std::wstring escaped;
    for (const wchar_t character : EscapeXmlText(text)) {
        if (character == L'\t')
            escaped += L"&#9;";
        else if (character == L'\n')
            escaped += L"&#10;";
        else if (character == L'\r')
            escaped += L"&#13;";
        else
            escaped += character;
    }
    return escaped;
}

// The writer escapes with the HTML names of the property lists, which the query engine does not know by itself.
std::map<QString, QChar> EntityNames()
{
    std::map<QString, QChar> names;
    for (const SXmlEntity& entity : GetXmlEntityTable())
        names.emplace(QString::fromStdWString(entity.text.substr(1, entity.text.size() - 2)), QChar(entity.character));
    return names;
}

std::vector<std::wstring> Query(CXMLParser& parser, const std::wstring& xquery)
{
    std::vector<std::wstring> results;
    parser.Query(results, xquery, 1);
    return results;
}

} // namespace

bool SaveConfigurationXml(const std::wstring& path, const CConfigurations::CEntries& entries)
{
    CTextFileWrite file(path.c_str(), CTextFileWrite::kBigEndianUtf16);
    if (!file.IsOpen())
        return false;
    bool written = true;
    const auto write = [&](const std::wstring& text) { written = file.Write(text.c_str()) && written; };
    write(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Configurations>\r\n");
    for (const auto& [name, record] : entries) {
        write(L"<Config Name=\"" + AttributeText(name) + L"\">\r\n");
        for (const auto& [key, value] : record->GetProperties())
            write(L"<Parameter Name=\"" + AttributeText(key) + L"\" Value=\"" + AttributeText(value) + L"\"/>\r\n");
        write(L"</Config>\r\n");
    }
    write(L"</Configurations>");
    return file.Close() && written;
}

int ReadConfigurationXml(const std::wstring& path, CConfigurations::CEntries& out)
{
    out.clear();
    try {
        CXMLParser parser;
        parser.SetEntities(EntityNames());
        parser.Open(path, 1);
        const std::vector<std::wstring> names = Query(parser, L"/Configurations/Config/@Name");
        for (const std::wstring& name : names)
            out[name] = std::make_unique<CConnectionRecord>();
        // The name is bound, not spliced into the query, so that no character of it can change what the query does.
        // Keys and values come from the same complete Parameter elements, so that they pair up by position.
        const std::wstring parameters = L"/Configurations/Config[@Name = $name]/Parameter[@Name][@Value]";
        for (const std::wstring& name : names) {
            parser.BindVariable(L"name", name);
            const std::vector<std::wstring> keys = Query(parser, parameters + L"/@Name");
            const std::vector<std::wstring> values = Query(parser, parameters + L"/@Value");
            for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
                out[name]->SetProperty(keys[i], values[i]);
        }
    } catch (const QB::XML::CXmlError&) {
        out.clear();
        return 0;
    }
    return 1;
}
