#include "Clients/LogLine.h"

#include "Explorer/Common/HostServices.h"
#include "Lib/Strings.h"

#include <QTime>

using namespace QB::SDK;

std::wstring ComposeLogText(const std::wstring& message, EMessageLevel level, const std::wstring& path)
{
    return level == LevelError && !path.empty() ? message + L" Path: " + path : message;
}

void WriteLogLine(const std::wstring& text, EMessageLevel level)
{
    HostOutputPane().AddMessage(text + L"  TIME - " + ToWString(QTime::currentTime().toString("hh:mm:ss")), level);
}
