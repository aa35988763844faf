#pragma once

#include "Explorer/Common/FileData.h"

#include <QString>

#include <functional>
#include <set>
#include <string>

// The three forms in which FTP servers list a folder. The parsers take whatever a server sends: a line that is no
// entry gives none, and no line makes them fail.

/// How a connection's server lists a folder; the values are those that the client keeps.
enum class EListingMode { Unknown = 0, Mlsd = 1, LongList = 2 };

/// False for an empty text, or when it does not begin with a digit and go on in digits and dots.
bool IsNumberText(const QString& text);

/// What a line of a listing turned out to be.
enum class ELineKind { Entry, Dropped, NotAnEntry };

/// A machine-readable line of MLSD: the facts, a blank and the name. isClosed, when given, tells whether the entry is a
/// folder whose permissions fact does not let it be entered.
ELineKind ParseMlsdLine(const QString& line, CFileData& entry, bool* isClosed = nullptr);
/// A line of a Windows server: date, time, size or <DIR>, name.
ELineKind ParseDosLine(const QString& line, CFileData& entry);
/// A line of "ls -l". A date without a year is taken from the last twelve months before now.
ELineKind ParseUnixLine(const QString& line, CFileData& entry, const QDateTime& now);

/// Adds the entries of a whole listing to out, each with the folder's path, "/" and its name. A long-listing line that
/// is no entry, such as the "total" line, is handed to reportLine. closedFolders, when given, receives the names of the
/// MLSD folders that may not be entered.
void ParseListing(const QString& text, EListingMode mode, const std::wstring& folder,
                  QB::Explorer::IFilesDataArray& out, const std::function<void(const std::wstring&)>& reportLine,
                  const QDateTime& now, std::set<std::wstring>* closedFolders = nullptr);
