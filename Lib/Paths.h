#pragma once

#include <string>

// The three functions on texts take a slash and a backslash alike for a separator. To cut a path that is then used on
// the local disk, see SPlatformRules.

/// The text before the last separator; empty when there is none.
std::wstring GetParentPath(const std::wstring& path);
/// The text after the last separator, or all of it.
std::wstring GetFileNamePart(const std::wstring& path);
/// The text after the last dot of the last segment; empty when there is none.
std::wstring ExtractExtension(const std::wstring& path);

/// Whether a name that came from a server can serve as exactly one segment of a path, here and there.
bool IsSafeEntryName(const std::wstring& name);

bool FileExists(const std::wstring& path);
bool DirExists(const std::wstring& path);
/// Makes the folder and its missing parents; true when it exists afterwards.
bool MakePath(const std::wstring& path);
/// Moves a file over another on the same volume in one step. After a failure both are as they were.
bool MoveOverFile(const std::wstring& source, const std::wstring& target);
