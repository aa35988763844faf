#pragma once

#include <string>

// On a server only "/" separates, whatever the local system: a backslash is part of a name.

/// The path with one leading "/", none at its end and no empty or "." segment. A ".." takes the segment before it away
/// and stays when there is none.
std::wstring CleanRemotePath(const std::wstring& path);
/// The cleaned path of the folder that holds the entry; "/" for the root itself.
std::wstring RemoteFolderOf(const std::wstring& path);
/// The last segment of the cleaned path; empty for the root.
std::wstring RemoteNameOf(const std::wstring& path);
/// The cleaned path of an entry of the folder.
std::wstring JoinRemotePath(const std::wstring& folder, const std::wstring& name);
