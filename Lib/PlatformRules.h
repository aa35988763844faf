#pragma once

#include <QDir>
#include <QStringList>

#include <string>

/// A program with its arguments, each as the program is to receive it.
struct SCommandLine {
    QString program;
    QStringList arguments;
};

/// Everything in which local paths differ between the systems. Remote paths never follow these rules.
struct SPlatformRules {
    /// The characters that separate segments; the first is the system's own.
    const wchar_t* separators;
    Qt::CaseSensitivity pathCase;
    bool hasDriveLetters;
    /// Whether hidden and system entries are left out of copies, uploads and the test for children.
    bool skipsHiddenEntries;
    /// Whether the system itself drops a dot at the end of a name.
    bool dropsTrailingDot;
    bool hasWindowsExplorer;
    /// Whether other users can write to the temporary folder.
    bool sharesTempFolder;

    bool IsSeparator(wchar_t character) const;
    /// The position of the last separator, or npos.
    size_t FindLastSeparator(const std::wstring& path) const;
    /// The text after the last separator, or all of it.
    std::wstring FileName(const std::wstring& path) const;
    /// Removes separators from the end, unless the path has nothing else.
    std::wstring WithoutTrailingSeparators(std::wstring path) const;
    /// Turns every separator into a slash, or into the system's own.
    std::wstring WithSlashes(std::wstring path) const;
    std::wstring WithNativeSeparators(std::wstring path) const;
    /// Puts exactly one slash between the two, also when the folder is a drive's root.
    std::wstring Join(const std::wstring& folder, const std::wstring& name) const;

    /// Compares the texts; links and ".." are not resolved.
    bool SamePath(const std::wstring& a, const std::wstring& b) const;
    /// Whether the path lies below the folder, by their texts.
    bool IsBelow(const std::wstring& path, const std::wstring& folder) const;
    bool IsDriveRoot(const std::wstring& path) const;
    /// Whether the path has a folder that it can be renamed in.
    bool CanRenameInFolder(const std::wstring& path) const;

    /// To be added to the filters of a listing that feeds a copy, an upload or the test for children.
    QDir::Filters HiddenEntriesFilter() const;
    /// "base(number).suffix", the name of a local copy.
    std::wstring NumberedName(const std::wstring& base, int number, const std::wstring& suffix) const;
    /// What shows the entry in the file manager.
    SCommandLine ShowInFileManager(const std::wstring& path) const;

    /// MakePath, with care below a temporary folder that others share: there, new folders are owner-only, and it fails
    /// on a link or another user's folder.
    bool MakePrivatePath(const std::wstring& path) const;
    /// Whether the entry lies in a shared temporary folder and is a link or another user's.
    bool IsPlantedInTempFolder(const std::wstring& path) const;
};

extern const SPlatformRules kWindowsRules;
extern const SPlatformRules kPosixRules;

/// The rules of the system that this was built for.
const SPlatformRules& Platform();

/// The entry's modification time as the disk keeps it, in milliseconds since 1970 UTC counted as Qt counts them, links
/// followed; false where it cannot be read so, and then QFileInfo tells. Unlike QFileInfo it makes no local time, for
/// which glibc looks at the time zone file again each time when TZ is unset.
bool ReadModifiedMSecs(const std::wstring& path, qint64& msecs);
