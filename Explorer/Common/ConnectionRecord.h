#pragma once

#include "Lib/Strings.h"

#include <map>

/// The keys of a connection record.
namespace Key {
inline const std::wstring kConnectionName = L"Connection Name";
inline const std::wstring kConnectionType = L"Connection Type";
inline const std::wstring kFtpType = L"FTP Type";
inline const std::wstring kFullHostName = L"Full Host Name";
inline const std::wstring kHostName = L"Host Name";
inline const std::wstring kPrivateKey = L"Private Key";
inline const std::wstring kLocalFolder = L"Local Folder";
inline const std::wstring kPassiveMode = L"Passive Mode";
inline const std::wstring kPassword = L"Password";
inline const std::wstring kPortNumber = L"Port Number";
inline const std::wstring kRemoteFolder = L"Remote Folder";
inline const std::wstring kTransferType = L"Transfer Type";
inline const std::wstring kUserName = L"User Name";
} // namespace Key

/// The fixed values of a connection record.
namespace Value {
constexpr wchar_t kFtp[] = L"FTP";
constexpr wchar_t kSftp[] = L"SFTP";

constexpr wchar_t kStandard[] = L"Standard";
constexpr wchar_t kSslExplicit[] = L"SSL explicit mode";
constexpr wchar_t kTlsExplicit[] = L"TLS explicit mode";
constexpr wchar_t kSslImplicit[] = L"SSL implicit mode";

constexpr wchar_t kBinary[] = L"Binary";
constexpr wchar_t kAscii[] = L"ASCII";
constexpr wchar_t kAuto[] = L"Auto";

constexpr wchar_t kTrue[] = L"TRUE";
constexpr wchar_t kFalse[] = L"FALSE";
} // namespace Value

/// The settings of one FTP or SFTP connection. The stored records belong to the GUI thread; others work on a copy.
class CConnectionRecord {
public:
    using CProperties = std::map<std::wstring, std::wstring, SCodeUnitLess>;

    /// Empty for a key that was never set.
    std::wstring GetProperty(const std::wstring& key) const
    {
        const auto found = m_properties.find(key);
        return found == m_properties.end() ? std::wstring() : found->second;
    }
    void SetProperty(const std::wstring& key, const std::wstring& value) { m_properties[key] = value; }
    const CProperties& GetProperties() const { return m_properties; }

private:
    CProperties m_properties;
};

/// A connection name as every way of naming a connection makes it: trimmed, and with each "/" a blank, since the first
/// "/" of a document's link ends the connection's name.
inline std::wstring CleanConnectionName(const std::wstring& typed)
{
    return ToWString(ToQString(typed).replace('/', ' ').trimmed());
}
