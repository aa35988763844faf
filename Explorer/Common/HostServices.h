#pragma once

#include <QIcon>
#include <QString>

#include <string>

namespace QB::SDK {
class IApplication;
class IMainFrame;
class IOutputPane;
class IProgress;
} // namespace QB::SDK

// Short ways to the host, reached through the Qt application instance.

QB::SDK::IApplication& HostApplication();
QB::SDK::IMainFrame& HostMainFrame();
QB::SDK::IOutputPane& HostOutputPane();
QB::SDK::IProgress& HostProgress();
QWidget* HostMainWindow();
QIcon HostIcon(const std::wstring& name);

/// The host's translation of an English text.
QString Localised(const char* english);

bool IsGuiThread();

/// The keys of the explorer's preferences.
namespace Preference {
/// Despite its name, set means: overwrite without asking.
constexpr wchar_t kUploadConfirm[] = L"FTPSET:UploadConfirm";
constexpr wchar_t kAutoUpload[] = L"FTPSET:AutoUpload";
constexpr wchar_t kOpenFilesOnStart[] = L"FTPSET:OpenFtpFilesOnStart";
constexpr wchar_t kAskForRedownload[] = L"FTPSET:AskForRedownload";
constexpr wchar_t kAsciiExtensions[] = L"FTPSET:AutpExts";
} // namespace Preference

/// A preference that is not registered reads as false and cannot be set.
bool GetBoolPreference(const std::wstring& key);
void SetBoolPreference(const std::wstring& key, bool value);
