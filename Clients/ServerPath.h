#pragma once

#include <list>
#include <string>

/// A path on a server in one of the styles that servers write. A value type; any thread.
///
/// The style holds the family in its bits 0xf000 and the kind in its bits 0xff. Kinds of the slash family that are not
/// named below behave as kSlashStyle; a style outside both families holds no segments.
class CServerPath {
public:
    enum EStyle : int {
        kFamilyBits = 0xf000,
        kKindBits = 0xff,
        kSlashFamily = 0x1000,
        kBackslashFamily = 0x2000,
        /// /a/b; a backslash counts as a slash.
        kSlashStyle = 0x1000,
        /// DISK:[A.B], the volume being the prefix.
        kBracketStyle = 0x1001,
        /// C:/a or C:\a, the drive being the first segment.
        kDriveStyle = 0x1004,
        /// a.b.
        kDotStyle = 0x1008,
        /// 'A.B', open for further segments while the text ends with a dot.
        kQuotedStyle = 0x1010,
        kQuotedStyle2 = 0x1020,
        /// VOL\a\b, the volume being the prefix.
        kBackslashStyle = 0x2000,
    };

    CServerPath() = default;
    explicit CServerPath(int style);
    /// Detects the style of the text, then parses it.
    explicit CServerPath(const std::wstring& text);
    CServerPath(const std::wstring& text, int style);
    /// The path that the text leads to from the given one; see ChangePath.
    CServerPath(const CServerPath& path, const std::wstring& text);
    CServerPath(const CServerPath&) = default;
    CServerPath& operator=(const CServerPath&) = default;
    virtual ~CServerPath() = default;

    /// Detects the style only while it is kSlashStyle; otherwise parses in the present style. False for the empty path.
    bool SetPath(const std::wstring& text);
    /// The path written in its style; "" for the empty path.
    std::wstring GetPath() const;
    /// The file in this folder written in the path's style. fileOnly asks for the name alone, which the quoted styles
    /// honour only while the path is open.
    std::wstring FormatFilename(const std::wstring& name, bool fileOnly = false) const;

    /// The path as lengths and texts, which keeps any character; "" for the empty path.
    std::wstring GetSafePath() const;
    /// Reads GetSafePath's form. A text that is not that form, whatever its lengths claim, gives the empty path.
    bool SetSafePath(const std::wstring& text);
    /// The segments below the containing path as lengths and texts; "" when it does not contain this one.
    std::wstring GetRelativeSafePath(const CServerPath& containing) const;
    /// Appends the segments of GetRelativeSafePath's form. A text that is not that form gives the empty path.
    bool AppendSafeSegments(const std::wstring& text);

    /// Blanks around the segment do not count. Refuses an empty segment, and any while a quoted path is closed.
    bool AddSegment(const std::wstring& segment);
    /// Moves to the path that the text names: absolute, or relative to this one, with "." and ".." resolved. A text
    /// without a drive or a volume stays on this one's.
    bool ChangePath(const std::wstring& text);

    bool operator==(const CServerPath& other) const;
    bool operator!=(const CServerPath& other) const { return !(*this == other); }
    bool operator==(const std::wstring& text) const { return *this == CServerPath(text); }
    bool operator!=(const std::wstring& text) const { return !(*this == text); }
    /// As ==, but the segments are compared without regard to letter case.
    bool EqualsNoCase(const CServerPath& other) const;
    /// Whether this path lies below the other one, at any depth.
    bool IsSubdirOf(const CServerPath& other, bool ignoreCase) const;

    CServerPath GetParent() const;
    std::wstring GetLastSegment() const;
    bool HasSegments() const { return !m_segments.empty(); }
    bool IsEmpty() const { return m_empty; }
    int GetStyle() const { return m_style; }
    const std::wstring& GetPrefix() const { return m_prefix; }
    const std::list<std::wstring>& GetSegments() const { return m_segments; }

private:
    int Kind() const { return m_style & kKindBits; }
    int Family() const { return m_style & kFamilyBits; }
    /// Whether the path has the family and the kind of the style; the bits between them do not count.
    bool IsKind(int style) const;
    bool IsQuoted() const;
    void Parse(std::wstring text);
    void ParseQuoted(std::wstring text);
    void ResolveDots();

    bool m_empty = true;
    std::list<std::wstring> m_segments;
    std::wstring m_prefix;
    int m_style = 0;
};
