/*
 * Holds a server path as a prefix and a list of segments, and converts it from and to the text
 * form that its style calls for: slashes, a drive, backslashes, brackets, dots or quotes. Parse
 * takes text apart, GetPath and FormatFilename put it together, and ChangePath applies a relative
 * or absolute text to a copy, resolves its dots and then replaces the path. Each of these branches
 * on the style, so a change to one form has to be made in all of them. A root has no segments but
 * is not empty; m_empty marks a path that holds nothing. The safe form stores lengths beside the
 * texts, so that no character needs escaping.
 */
#include "Clients/ServerPath.h"

#include "Lib/Strings.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

constexpr wchar_t kQuotedMark = L'\u00dc';

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The sizes are compared first, because the subtraction would wrap for a shorter text and
    // compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// Unlike TrimLeft and TrimRight, these leave nothing of a text made only of the characters.
std::wstring StripLeft(std::wstring text, const std::wstring& characters)
{
    // When no other character is found, npos is cut down to the size and the whole text goes.
    text.erase(0, std::min(text.find_first_not_of(characters), text.size()));
    return text;
}

std::wstring StripRight(std::wstring text, const std::wstring& characters)
{
    const size_t last = text.find_last_not_of(characters);
    text.erase(last == std::wstring::npos ? 0 : last + 1);
    return text;
}

std::wstring Strip(const std::wstring& text, const std::wstring& characters)
{
    return StripLeft(StripRight(text, characters), characters);
}

std::wstring TrimBlanks(std::wstring text)
{
    TrimLeft(text, L" ");
    TrimRight(text, L" ");
    return text;
}

// Until none is left, so that a run of any length becomes one.
void Collapse(std::wstring& text, const std::wstring& pair, const std::wstring& single)
{
    // The search goes on at the same place, so the new single character can pair with the one
    // behind it: "a///b" becomes "a//b", then "a/b". The replacement must not contain the pair, or
    // this would not end.
    for (size_t at = text.find(pair); at != std::wstring::npos; at = text.find(pair, at))
        text.replace(at, pair.size(), single);
}

// Every piece that a separator ends is a segment; what follows the last separator is one when it is not empty.
std::list<std::wstring> Split(const std::wstring& text, wchar_t separator, std::wstring* remainder = nullptr)
{
    // "a..b." split at dots gives "a", "" and "b" with an empty remainder. An empty remainder thus
    // tells that the text was empty or ended with the separator.
    std::list<std::wstring> pieces;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    const std::wstring rest = text.substr(from);
    if (!rest.empty())
        pieces.push_back(rest);
    if (remainder)
        *remainder = rest;
    return pieces;
}

std::wstring Join(const std::list<std::wstring>& segments, const std::wstring& separator)
{
    std::wstring joined;
    bool first = true;
    for (const std::wstring& segment : segments) {
        joined += (first ? L"" : separator) + segment;
        first = false;
    }
    return joined;
}

// Unlike Join, this also puts a separator behind the last segment; without segments both give an
// empty text.
std::wstring EachFollowedBy(const std::list<std::wstring>& segments, const std::wstring& separator)
{
    std::wstring text;
    for (const std::wstring& segment : segments)
        text += segment + separator;
    return text;
}

// The stored lengths count UTF-16 units, whatever the width of wchar_t, so the form reads the same everywhere.
QString LengthAndText(const std::wstring& text)
{
    const QString units = QString::fromStdWString(text);
    return QString::number(units.size()) + u' ' + units;
}

// Reads a decimal number that a blank ends, from *at on; false for anything else.
bool ReadNumber(const QString& text, int* at, int* number)
{
    const int blank = text.indexOf(u' ', *at);
    // Covers a missing blank, where indexOf gives -1, as well as a number without digits.
    if (blank <= *at)
        return false;
    bool ok = false;
    *number = text.midRef(*at, blank - *at).toInt(&ok);
    *at = blank + 1;
    return ok;
}

bool ReadLength(const QString& text, int* at, int* length)
{
    // Negative lengths are refused here, so the callers need only compare with what is left of the
    // text.
    return ReadNumber(text, at, length) && *length >= 0;
}

// Reads length and text pairs, one blank apart, to the end of the text.
bool ReadSegments(const QString& text, int at, std::list<std::wstring>* segments)
{
    while (at < text.size()) {
        int length = 0;
        // Compared with the rest of the text rather than added to at, so that a huge length cannot
        // overflow.
        if (!ReadLength(text, &at, &length) || length > text.size() - at)
            return false;
        segments->push_back(text.mid(at, length).toStdWString());
        at += length;
        // Steps over the blank between two pairs, as in "3 usr 3 lib". The last pair needs none,
        // though one behind it is accepted.
        if (at < text.size() && text.at(at++) != u' ')
            return false;
    }
    return true;
}

} // namespace

CServerPath::CServerPath(int style) : m_style(style) {}

CServerPath::CServerPath(const std::wstring& text) : m_style(kSlashStyle)
{
    const std::wstring trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return;
    const size_t size = trimmed.size();
    // The first shape that fits wins: "DISK:[A.B]" is a bracket path, "C:\x" a drive path, "'A.B'"
    // a quoted one and "A.B." a dotted one. The order matters: "C:\x." also ends with a dot but is
    // caught as a drive path before that test. Everything else, a bare "C:" included, keeps the
    // slash style.
    if (trimmed.find(L":[") != std::wstring::npos && EndsWith(trimmed, L"]"))
        m_style = kBracketStyle;
    else if (size >= 3 && QChar(trimmed[0]).isLetter() && trimmed[1] == L':' &&
             (trimmed[2] == L'\\' || trimmed[2] == L'/'))
        m_style = kDriveStyle;
    else if ((trimmed.front() == kQuotedMark && trimmed.back() == kQuotedMark) ||
             (size >= 3 && trimmed.front() == L'\'' && trimmed.back() == L'\'' &&
              trimmed.find_first_of(L"/\\") == std::wstring::npos))
        m_style = kQuotedStyle;
    else if (size >= 2 && trimmed.front() != L'/' && trimmed.back() == L'.')
        m_style = kDotStyle;
    Parse(trimmed);
}

CServerPath::CServerPath(const std::wstring& text, int style) : m_style(style)
{
    Parse(text);
}

CServerPath::CServerPath(const CServerPath& path, const std::wstring& text) : CServerPath(path)
{
    // The result is not looked at: if the text cannot be applied, the new object stays a plain
    // copy of path.
    ChangePath(text);
}

bool CServerPath::SetPath(const std::wstring& text)
{
    // A slash path takes its style anew from the text, so "C:\x" turns it into a drive path. Other
    // styles are kept and the text is read by their rules. The old path is gone even when this
    // returns false.
    if (IsKind(kSlashStyle))
        *this = CServerPath(text);
    else
        Parse(text);
    return !m_empty;
}

bool CServerPath::IsKind(int style) const
{
    return Family() == (style & kFamilyBits) && Kind() == (style & kKindBits);
}

bool CServerPath::IsQuoted() const
{
    return IsKind(kQuotedStyle) || IsKind(kQuotedStyle2);
}

void CServerPath::Parse(std::wstring text)
{
    m_segments.clear();
    m_prefix.clear();
    text = TrimBlanks(text);
    m_empty = text.empty();
    if (m_empty)
        return;
    if (Family() == kBackslashFamily) {
        text = StripRight(text, L"\\");
        Collapse(text, L"\\\\", L"\\");
        const size_t backslash = text.find(L'\\');
        // "X:\a\\b\" gives the prefix "X:" and the segments "a" and "b". Without a backslash the
        // whole text is the prefix.
        m_prefix = text.substr(0, backslash);
        if (backslash != std::wstring::npos)
            m_segments = Split(text.substr(backslash + 1), L'\\');
        return;
    }
    if (Family() != kSlashFamily)
        return;
    if (IsKind(kBracketStyle)) {
        const size_t bracket = text.find(L'[');
        // Without a bracket pair the text has no place in this style, and the path counts as
        // empty.
        if (bracket == std::wstring::npos || !EndsWith(text, L"]")) {
            m_empty = true;
            return;
        }
        text = StripRight(text, L"]");
        m_prefix = text.substr(0, bracket);
        // "DISK:[A.B]" gives the prefix "DISK:" and the segments "A" and "B".
        m_segments = Split(text.substr(bracket + 1), L'.');
        return;
    }
    if (IsQuoted()) {
        ParseQuoted(text);
        return;
    }
    if (IsKind(kDotStyle))
        std::replace(text.begin(), text.end(), L'.', L'/');
    // Both slashes separate here, and in the dotted style the dot as well. Outer slashes are
    // dropped, so "/usr/lib/" and "usr/lib" give the same segments. A drive gets no prefix: "C:\a"
    // becomes the segments "C:" and "a", and ChangePath and ResolveDots rely on the drive coming
    // first.
    std::replace(text.begin(), text.end(), L'\\', L'/');
    Collapse(text, L"//", L"/");
    m_segments = Split(Strip(text, L"/"), L'/');
}

void CServerPath::ParseQuoted(std::wstring text)
{
    // Only leading dots are stripped; one at the end has a meaning and must survive until Split.
    text = StripLeft(Strip(Strip(text, std::wstring(1, kQuotedMark)), L"'"), L".");
    Collapse(text, L"..", L".");
    std::wstring remainder;
    m_segments = Split(text, L'.', &remainder);
    // In the quoted style the prefix is really an ending: "." says that the path is open and more
    // can follow. "'A.B.'" is open, "'A.B'" is closed.
    if (remainder.empty())
        m_prefix = L".";
}

std::wstring CServerPath::GetPath() const
{
    if (m_empty)
        return {};
    // Without segments the prefix stands alone; otherwise the text ends with a backslash.
    if (Family() == kBackslashFamily)
        return m_prefix + (m_segments.empty() ? L"" : L"\\") + EachFollowedBy(m_segments, L"\\");
    if (Family() != kSlashFamily)
        return {};
    if (IsKind(kBracketStyle))
        return m_prefix + L"[" + Join(m_segments, L".") + L"]";
    if (IsKind(kDotStyle))
        return EachFollowedBy(m_segments, L".");
    // The prefix comes last here, so that an open path gets its closing dot back: "'A.B.'".
    if (IsQuoted())
        return L"'" + Join(m_segments, L".") + m_prefix + L"'";
    // With this bit the first segment starts the text, as in "C:/a/"; without it a slash does, as
    // in "/usr/lib/". A root without segments gives "/".
    return ((Kind() & 4) ? L"" : L"/") + EachFollowedBy(m_segments, L"/");
}

std::wstring CServerPath::FormatFilename(const std::wstring& name, bool fileOnly) const
{
    if (name.empty())
        return {};
    if (m_empty)
        return name;
    // In an open path the name is one more segment: "'A.B.NAME'". In a closed one it goes into
    // parentheses: "'A.B(NAME)'". Only the open form can be cut to the bare name, so fileOnly
    // changes nothing for a closed path.
    if (IsQuoted()) {
        const bool open = m_prefix == L".";
        if (fileOnly && open)
            return name;
        std::wstring text = L"'" + EachFollowedBy(m_segments, L".");
        if (open)
            return text + name + L"'";
        // EachFollowedBy has put a dot behind the last segment, which must not stand before the
        // parenthesis.
        if (EndsWith(text, L"."))
            text.pop_back();
        return text + L"(" + name + L")'";
    }
    if (fileOnly)
        return name;
    if (IsKind(kBracketStyle))
        return m_prefix + L"[" + Join(m_segments, L".") + L"]" + name;
    if (IsKind(kDotStyle))
        return EachFollowedBy(m_segments, L".") + name;
    return GetPath() + name;
}

std::wstring CServerPath::GetSafePath() const
{
    if (m_empty)
        return {};
    QString text = QString::number(m_style) + u' ';
    // Style 0 without a prefix and with the segments "usr" and "lib" gives "0 0 3 usr 3 lib". An
    // empty prefix has just one blank behind its length, since SetSafePath expects a second one
    // only after prefix text.
    text += m_prefix.empty() ? QStringLiteral("0 ") : LengthAndText(m_prefix) + u' ';
    QStringList segments;
    for (const std::wstring& segment : m_segments)
        segments << LengthAndText(segment);
    return (text + segments.join(u' ')).toStdWString();
}

// Reads what GetSafePath writes. The old path is dropped at once, but the new values are stored
// only when the whole text has proved well formed, so a failure leaves no half-read path, only the
// former style.
bool CServerPath::SetSafePath(const std::wstring& safePath)
{
    *this = CServerPath(m_style);
    const QString text = QString::fromStdWString(safePath);
    int at = 0;
    int style = 0;
    int prefixLength = 0;
    if (text.startsWith(u' ') || !ReadNumber(text, &at, &style) || !ReadLength(text, &at, &prefixLength) ||
        prefixLength > text.size() - at)
        return false;
    const QString prefix = text.mid(at, prefixLength);
    at += prefixLength;
    // The blank is looked for only behind prefix text; with length 0, ReadNumber has already
    // stepped over the only one.
    if (prefixLength > 0 && at < text.size() && text.at(at++) != u' ')
        return false;
    std::list<std::wstring> segments;
    if (!ReadSegments(text, at, &segments))
        return false;
    m_style = style;
    m_prefix = prefix.toStdWString();
    m_segments = std::move(segments);
    m_empty = false;
    return true;
}

// Gives the segments below containing, so "/usr/lib/x" within "/usr" gives "3 lib 1 x", which
// AppendSafeSegments can add again. Equal or unrelated paths give an empty text.
std::wstring CServerPath::GetRelativeSafePath(const CServerPath& containing) const
{
    if (!IsSubdirOf(containing, false))
        return {};
    QStringList pairs;
    auto segment = std::next(m_segments.begin(), static_cast<std::ptrdiff_t>(containing.m_segments.size()));
    for (; segment != m_segments.end(); ++segment)
        pairs << LengthAndText(*segment);
    return pairs.join(u' ').toStdWString();
}

bool CServerPath::AppendSafeSegments(const std::wstring& text)
{
    std::list<std::wstring> segments;
    // A malformed text empties the path instead of leaving it as it was, so the caller must not go
    // on using the old value after false.
    if (!ReadSegments(QString::fromStdWString(text), 0, &segments)) {
        m_empty = true;
        m_prefix.clear();
        m_segments.clear();
        return false;
    }
    m_segments.splice(m_segments.end(), segments);
    // The new last segment decides whether a quoted path is open: its final dot is moved into the
    // prefix, and without one the path is closed.
    if (IsQuoted() && !m_segments.empty()) {
        m_prefix.clear();
        if (EndsWith(m_segments.back(), L".")) {
            m_segments.back().pop_back();
            m_prefix = L".";
        }
    }
    if (!m_segments.empty())
        m_empty = false;
    return true;
}

// Adds the text as one segment without looking for separators in it; splitting is left to
// ChangePath. A closed quoted path takes nothing more. An open "'A.B.'" becomes the closed
// "'A.B.C'" with "C" and stays open with "C.".
bool CServerPath::AddSegment(const std::wstring& segment)
{
    std::wstring added = Strip(segment, L" ");
    if (added.empty() || (IsQuoted() && m_prefix != L"."))
        return false;
    if (IsQuoted()) {
        m_prefix.clear();
        if (EndsWith(added, L".")) {
            added.pop_back();
            m_prefix = L".";
        }
    }
    m_segments.push_back(added);
    m_empty = false;
    return true;
}

bool CServerPath::ChangePath(const std::wstring& text)
{
    const std::wstring trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return false;
    // All changes go to a copy, so a text that cannot be applied leaves this path untouched.
    CServerPath target(*this);
    if (m_empty) {
        target = CServerPath(trimmed, m_style);
    } else if (Family() == kBackslashFamily) {
        // From "X:\a", the text "\b" leads to "X:\b" with the prefix kept, one with a colon
        // replaces the whole path, and a plain "b" is added below.
        if (StartsWith(trimmed, L"\\"))
            target = CServerPath(m_prefix + trimmed, m_style);
        else if (trimmed.find(L':') != std::wstring::npos)
            target = CServerPath(trimmed, m_style);
        else
            target.m_segments.splice(target.m_segments.end(), Split(StripRight(trimmed, L"\\"), L'\\'));
    } else if (IsKind(kBracketStyle)) {
        // A text with its own device replaces the path, "[.B.C]" adds "B" and "C", "[B]" starts
        // anew under the same prefix, and a bare "B.C" is added. "[." has to be tested before "[",
        // or relative texts would be taken as absolute.
        if (trimmed.find(L":[") != std::wstring::npos)
            target = CServerPath(trimmed, m_style);
        else if (StartsWith(trimmed, L"[.") && EndsWith(trimmed, L"]"))
            target.m_segments.splice(target.m_segments.end(), Split(trimmed.substr(2, trimmed.size() - 3), L'.'));
        else if (StartsWith(trimmed, L"["))
            target = CServerPath(m_prefix + trimmed, m_style);
        else
            target.m_segments.splice(target.m_segments.end(), Split(trimmed, L'.'));
    } else if (IsQuoted()) {
        if (StartsWith(trimmed, L"'"))
            target = CServerPath(trimmed, m_style);
        else if (!target.AddSegment(trimmed))
            return false;
    } else if (IsKind(kDotStyle)) {
        target.m_segments.splice(target.m_segments.end(), Split(trimmed, L'.'));
    } else if (Family() == kSlashFamily) {
        // On a drive path "C:/a", the text "/b" keeps the drive and gives "C:/b", while "D:/b"
        // replaces everything. A relative "b" is joined to "C:/a/" with one slash too many, which
        // Parse collapses.
        const bool onDrive = (Kind() & 4) && !m_segments.empty();
        const bool hasDrive = (Kind() & 4) && trimmed.size() >= 2 && QChar(trimmed[0]).isLetter() && trimmed[1] == L':';
        if (hasDrive)
            target = CServerPath(trimmed, m_style);
        else if (StartsWith(trimmed, L"/") || StartsWith(trimmed, L"\\"))
            target = CServerPath((onDrive ? m_segments.front() : L"") + trimmed, m_style);
        else
            target = CServerPath(GetPath() + L"/" + trimmed, m_style);
    } else {
        return false;
    }
    if (target.m_empty)
        return false;
    // Done after joining, so that ".." can take back a segment of the old path: "/usr/lib" with
    // "../bin" becomes "/usr/bin".
    target.ResolveDots();
    *this = target;
    return true;
}

void CServerPath::ResolveDots()
{
    // A drive stays, even below a "..", as the root of its path.
    const size_t kept = IsKind(kDriveStyle) ? 1 : 0;
    std::list<std::wstring> resolved;
    for (const std::wstring& segment : m_segments) {
        if (segment == L"." || (segment.empty() && !IsQuoted()))
            continue;
        if (segment == L"..") {
            // A ".." that has nothing left to remove is dropped, so a path cannot climb above its
            // root: "C:/a/../.." ends at "C:".
            if (resolved.size() > kept)
                resolved.pop_back();
            continue;
        }
        resolved.push_back(segment);
    }
    m_segments = std::move(resolved);
}

bool CServerPath::operator==(const CServerPath& other) const
{
    return this == &other || (m_empty == other.m_empty && m_prefix == other.m_prefix && m_style == other.m_style &&
                              m_segments == other.m_segments);
}

bool CServerPath::EqualsNoCase(const CServerPath& other) const
{
    // Only the segments are compared without case; the prefix must match exactly. Equal counts are
    // needed because std::equal reads as many segments from the other list without checking its
    // end.
    if (m_empty != other.m_empty || m_prefix != other.m_prefix || m_style != other.m_style ||
        m_segments.size() != other.m_segments.size())
        return false;
    return std::equal(m_segments.begin(), m_segments.end(), other.m_segments.begin(),
                      [](const std::wstring& a, const std::wstring& b) { return ToLower(a) == ToLower(b); });
}

bool CServerPath::IsSubdirOf(const CServerPath& other, bool ignoreCase) const
{
    // The path must be strictly deeper, so none lies within itself. This also gives std::equal
    // enough segments to read. Whole segments are compared, so "/usr2/x" is not within "/usr".
    if (m_empty || other.m_empty || m_prefix != other.m_prefix || m_style != other.m_style ||
        m_segments.size() <= other.m_segments.size())
        return false;
    return std::equal(
        other.m_segments.begin(), other.m_segments.end(), m_segments.begin(),
        [&](const std::wstring& a, const std::wstring& b) { return ignoreCase ? ToLower(a) == ToLower(b) : a == b; });
}

CServerPath CServerPath::GetParent() const
{
    CServerPath parent(*this);
    // A path without segments has nothing to drop and keeps its empty list, so a loop upwards must
    // look for that end itself.
    if (!parent.m_segments.empty())
        parent.m_segments.pop_back();
    // The parent is left open whatever this path was, so that a segment can be added again: the
    // parent of "'A.B'" is "'A.'".
    if (IsQuoted())
        parent.m_prefix = L".";
    return parent;
}

std::wstring CServerPath::GetLastSegment() const
{
    return m_segments.empty() ? std::wstring() : m_segments.back();
}
