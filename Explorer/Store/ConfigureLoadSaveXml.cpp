#include "Explorer/Common/XmlText.h"
#include "Explorer/Store/ConfigureLoadSave.h"
#include "Lib/XML/TextFileWrite.h"
#include "Lib/XML/XMLParser.h"
#include "Lib/XML/XmlError.h"

// The file form of the stored connections: UTF-16 big-endian with its byte-order mark, one Config element for each
// connection and one Parameter element for each key of its record.

namespace {

/// The entity names that the escaping writes besides the five that every XML reader knows.
std::map<QString, QChar> EscapedEntities()
{
    std::map<QString, QChar> entities;
    for (const SXmlEntity& entity : GetXmlEntityTable()) {
        if (entity.character == L'&' || entity.character == L'\'' || entity.character == L'<' ||
            entity.character == L'>' || entity.character == L'"')
            continue;
        const QString text = QString::fromStdWString(entity.text);
        entities[text.mid(1, text.size() - 2)] = QChar(static_cast<ushort>(entity.character));
    }
    return entities;
}

std::wstring ConfigLine(const std::wstring& name)
{
    return L"<Config Name=\"" + EscapeXmlText(name) + L"\">\r\n";
}

std::wstring ParameterLine(const std::wstring& key, const std::wstring& value)
{
    return L"<Parameter Name=\"" + EscapeXmlText(key) + L"\" Value=\"" + EscapeXmlText(value) + L"\"/>\r\n";
}

} // namespace

bool CConfigureLoadSave::SaveXml(const CConfigurations::CEntries& entries)
{
    CTextFileWrite file(m_fileName.c_str(), CTextFileWrite::kBigEndianUtf16);
    if (!file.IsOpen())
        return false;
    file.Write(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
    file.Write(L"<Configurations>\r\n");
    for (const auto& [name, record] : entries) {
        file.Write(ConfigLine(name).c_str());
        for (const auto& [key, value] : record->GetProperties())
            file.Write(ParameterLine(key, value).c_str());
        file.Write(L"</Config>\r\n");
    }
    file.Write(L"</Configurations>");
    file.Close();
    return true;
}

int CConfigureLoadSave::LoadXml(CConfigurations* holder)
{
    holder->ClearConfigurations();
    CXMLParser parser;
    parser.SetEntities(EscapedEntities());
    try {
        parser.Open(m_fileName, 1);
    } catch (const QB::XML::CXmlError&) {
        return 0;
    }
    std::vector<std::wstring> names;
    parser.Query(names, L"/Configurations/Config/@Name", 1);
    for (const std::wstring& name : names)
        holder->AddEmptyConfig(name);
    for (const std::wstring& name : names) {
        // The name is bound as a value, so that no name can change what the query asks.
        parser.BindVariable(L"name", name);
        std::vector<std::wstring> keys;
        std::vector<std::wstring> values;
        parser.Query(keys, L"/Configurations/Config[@Name = $name]/Parameter/@Name", 1);
        parser.Query(values, L"/Configurations/Config[@Name = $name]/Parameter/@Value", 1);
        for (size_t index = 0; index < std::min(keys.size(), values.size()); ++index)
            holder->SetConfigParam(name, keys[index], values[index]);
    }
    return 1;
}
