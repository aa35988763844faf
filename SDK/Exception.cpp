#include "SDK/Exception.h"

namespace QB::Base {

CException::CException(std::string message, int line, std::string file)
    : m_message(std::move(message)), m_file(std::move(file)), m_text(QString::fromStdString(m_message)), m_line(line)
{
}

std::wstring CException::GetMessage() const
{
    return m_text.toStdWString();
}

CCriticalError::CCriticalError(const std::wstring& message, int line, const std::string& file)
    : CCriticalError(QString::fromStdWString(message).toStdString(), line, file)
{
}

CCriticalError::CCriticalError(const std::string& message, int line, const std::string& file)
    : CException("Critical error: " + message, line, file)
{
}

} // namespace QB::Base
