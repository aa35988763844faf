#pragma once

#include <string>

// A mode is decimal-coded octal: the int 755 stands for rwxr-xr-x, and 4755 adds set-user-id.

constexpr wchar_t kNoPermissions[] = L"----------";
/// Added to a mode, asks for the change to reach everything below a folder.
constexpr int kRecursiveMode = 10000;

/// 1 or 0 for a place of a text such as drwxr-xr-x; -1 when the text does not have ten characters.
int PermissionBit(const std::wstring& permissions, int index);
/// kNoPermissions for a number that is no mode. The radix is 10 for a decimal-coded mode and 8 for a true one.
std::wstring ModeToPermissions(int mode, int isFolder, int radix);
/// -1 for a text that is not valid for that kind of entry.
int PermissionsToMode(const std::wstring& permissions, int isFolder);
