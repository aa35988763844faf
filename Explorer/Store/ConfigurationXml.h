#pragma once

#include "Explorer/Store/Configurations.h"

#include <string>

// The connection list as an XML file: UTF-16 big-endian with a byte-order mark, one Config element per connection in
// the store's order and one Parameter element per key. The file holds the passwords as they are, so it is made
// readable by its owner alone. Calling thread only.

/// False when the file could not be made or any part of it could not be written.
bool SaveConfigurationXml(const std::wstring& path, const CConfigurations::CEntries& entries);

/// Replaces out by the connections of the file; 0, with out empty, when the file cannot be read or is no well-formed
/// XML. A Parameter without a Name or a Value is left out.
int ReadConfigurationXml(const std::wstring& path, CConfigurations::CEntries& out);

/// As ReadConfigurationXml, into the holder, under the names that the file gives its connections.
inline int LoadConfigurationXml(const std::wstring& path, CConfigurations* holder)
{
    holder->ClearConfigurations();
    CConfigurations::CEntries entries;
    const int result = ReadConfigurationXml(path, entries);
    for (const auto& [name, record] : entries) {
        holder->AddEmptyConfig(name);
        for (const auto& [key, value] : record->GetProperties())
            holder->SetConfigParam(name, key, value);
    }
    return result;
}
