#pragma once

#include "SDK/OutputPane.h"

#include <string>

/// The message, followed by the path when it is an error that has one.
std::wstring ComposeLogText(const std::wstring& message, QB::SDK::EMessageLevel level, const std::wstring& path);
/// Writes the text and the time of day to the host's output pane. Any thread.
void WriteLogLine(const std::wstring& text, QB::SDK::EMessageLevel level);
