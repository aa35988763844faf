#pragma once

#include "SDK/Export.h"

#include <QString>

#include <exception>
#include <string>

namespace QB::Base {

/// The root of the host's exceptions. Its text is read with GetMessage; what() is not set.
class QB_EXPORT CException : public std::exception {
public:
    /// The message is UTF-8.
    CException(std::string message, int line, std::string file);

    virtual std::wstring GetMessage() const;
    virtual std::wstring GetDescription() const { return GetMessage(); }
    virtual std::wstring GetDisplayText() const { return GetMessage(); }

    const std::string& GetMessage8Bit() const { return m_message; }
    const std::string& GetFile() const { return m_file; }
    int GetLine() const { return m_line; }

private:
    std::string m_message;
    std::string m_file;
    QString m_text;
    int m_line;
};

class QB_EXPORT CCriticalError : public CException {
public:
    CCriticalError(const std::wstring& message, int line, const std::string& file);
    CCriticalError(const std::string& message, int line, const std::string& file);
};

class QB_EXPORT CWorkError : public CException {
public:
    using CException::CException;
};

} // namespace QB::Base
