#pragma once

#include "Explorer/Common/ConnectionRecord.h"

/// What a client keeps of a connection record.
class CServerParams {
public:
    CServerParams() = default;
    CServerParams(std::wstring host, const CConnectionRecord& record)
        : host(std::move(host)),
          port(WStringToInt(record.GetProperty(Key::kPortNumber), 10)),
          user(record.GetProperty(Key::kUserName)),
          password(record.GetProperty(Key::kPassword)),
          passive(record.GetProperty(Key::kPassiveMode) == Value::kTrue)
    {
    }

    /// The base URL for FTP, the host's name for SFTP.
    std::wstring host;
    int port = 0;
    std::wstring user;
    std::wstring password;
    bool passive = false;
};
