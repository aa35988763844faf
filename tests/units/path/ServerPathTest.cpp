/*
 * Checks CServerPath, which splits the text of a server folder into a style, a prefix and a list
 * of segments, and writes it back in one normal form. Several tests walk a table of cases through
 * Make, which either names the style or leaves it to be detected from the text. The other way into
 * a path is the stored form, where a length stands before each piece. Both ways must lead to equal
 * paths, and input that cannot be parsed must leave an empty path, not a half-read one. A refused
 * ChangePath, by contrast, leaves the path as it was.
 */
#include "Clients/ServerPath.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// The styles in the tables are positive, so -1 is free to mean that Make should pass no style at
// all.
constexpr int kDetect = -1;

using CSegments = std::list<std::wstring>;

CServerPath Make(const std::wstring& text, int style)
{
    return style == kDetect ? CServerPath(text) : CServerPath(text, style);
}

// A character beyond the 16-bit range: one wchar_t on Linux but two UTF-16 units, so it shows
// which of the two a stored length counts.
std::wstring Emoji()
{
    return QString::fromUtf8("\xF0\x9F\x98\x80").toStdWString();
}

TEST(ServerPath, EachStyleParsesWritesAndReadsBack)
{
    struct SCase {
        std::wstring text;
        int style;
        int detected;
        std::wstring prefix;
        CSegments segments;
        std::wstring written;
    };
    // The written form drops what the parser tolerates, such as doubled separators, surplus
    // closing brackets and outer spaces. A trailing dot inside quotes is kept as the prefix ".",
    // so 'A.B.' and 'A.B' have the same segments but are still told apart.
    const std::vector<SCase> cases = {
        {L"DISK:[A.B]", kDetect, 0x1001, L"DISK:", {L"A", L"B"}, L"DISK:[A.B]"},
        {L"DISK:[A.B]]]", 0x1001, 0x1001, L"DISK:", {L"A", L"B"}, L"DISK:[A.B]"},
        {L"C:\\x\\y", kDetect, 0x1004, L"", {L"C:", L"x", L"y"}, L"C:/x/y/"},
        {L"'A.B.C'", kDetect, 0x1010, L"", {L"A", L"B", L"C"}, L"'A.B.C'"},
        {L"'A.B.'", kDetect, 0x1010, L".", {L"A", L"B"}, L"'A.B.'"},
        {L"'..A..B'", 0x1020, 0x1020, L"", {L"A", L"B"}, L"'A.B'"},
        {L"\u00dcA.B\u00dc", kDetect, 0x1010, L"", {L"A", L"B"}, L"'A.B'"},
        {L"a.b.", kDetect, 0x1008, L"", {L"a", L"b"}, L"a.b."},
        {L"//a\\\\b/", 0x1000, 0x1000, L"", {L"a", L"b"}, L"/a/b/"},
        {L"  /home/us er  ", kDetect, 0x1000, L"", {L"home", L"us er"}, L"/home/us er/"},
        {L"/", kDetect, 0x1000, L"", {}, L"/"},
        {L"rel/x", kDetect, 0x1000, L"", {L"rel", L"x"}, L"/rel/x/"},
        {L"/r\u00e9sum\u00e9/\u65e5\u672c" + Emoji(),
         kDetect,
         0x1000,
         L"",
         {L"r\u00e9sum\u00e9", L"\u65e5\u672c" + Emoji()},
         L"/r\u00e9sum\u00e9/\u65e5\u672c" + Emoji() + L"/"},
        {L"/a/b", 0x1002, 0x1002, L"", {L"a", L"b"}, L"/a/b/"},
        // Only the family bits and the kind bits say what the style is.
        {L"DISK:[A.B]", 0x1101, 0x1101, L"DISK:", {L"A", L"B"}, L"DISK:[A.B]"},
        {L"a.b.", 0x1208, 0x1208, L"", {L"a", L"b"}, L"a.b."},
        {L"'A.B.'", 0x1310, 0x1310, L".", {L"A", L"B"}, L"'A.B.'"},
        {L"VOL\\\\a\\\\\\b\\\\", 0x2000, 0x2000, L"VOL", {L"a", L"b"}, L"VOL\\a\\b\\"},
        {L"VOL", 0x2000, 0x2000, L"VOL", {}, L"VOL"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(QString::fromStdWString(test.text).toStdString());
        const CServerPath path = Make(test.text, test.style);
        EXPECT_FALSE(path.IsEmpty());
        EXPECT_EQ(path.GetStyle(), test.detected);
        EXPECT_EQ(path.GetPrefix(), test.prefix);
        EXPECT_EQ(path.GetSegments(), test.segments);
        EXPECT_EQ(path.GetPath(), test.written);

        EXPECT_EQ(CServerPath(path.GetPath(), path.GetStyle()), path);
        // Starts out as 0x1000, so for the other styles equality also proves that SetSafePath
        // takes over the stored style.
        CServerPath stored(0x1000);
        EXPECT_TRUE(stored.SetSafePath(path.GetSafePath()));
        EXPECT_EQ(stored, path);
        // A style that was given need not survive detection: the 0x1002 case writes /a/b/, which
        // on its own is detected as 0x1000.
        if (test.style == kDetect) {
            EXPECT_EQ(CServerPath(path.GetPath()), path);
        }
    }
}

TEST(ServerPath, TextsWithoutAPathAreEmpty)
{
    for (const auto& [text, style] : std::vector<std::pair<std::wstring, int>>{
             {L"", kDetect}, {L"", 0x1000}, {L"DISK:[A", 0x1001}, {L"DISK:A]", 0x1001}}) {
        SCOPED_TRACE(QString::fromStdWString(text).toStdString());
        const CServerPath path = Make(text, style);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(path.GetPath(), L"");
        EXPECT_EQ(path.GetSafePath(), L"");
        EXPECT_EQ(path.FormatFilename(L"f"), L"f");
    }
    // An unknown style is no error at construction; the path just has no segments and writes
    // nothing.
    const CServerPath unknown(L"/a/b", 0x3000);
    EXPECT_FALSE(unknown.HasSegments());
    EXPECT_EQ(unknown.GetPath(), L"");
}

TEST(ServerPath, FileNamesFollowTheStyle)
{
    struct SCase {
        std::wstring path;
        int style;
        std::wstring name;
        bool fileOnly;
        std::wstring expected;
    };
    // A quoted path that ends in a dot is open, so the name becomes its last part; a closed one
    // takes the name in parentheses. That closed form also ignores fileOnly, because the name
    // alone would lose the container it belongs to.
    const std::vector<SCase> cases = {
        {L"'A.B.'", kDetect, L"M", false, L"'A.B.M'"},
        {L"'A.B'", kDetect, L"M", false, L"'A.B(M)'"},
        {L"'A.B.'", kDetect, L"M", true, L"M"},
        {L"'A.B'", kDetect, L"M", true, L"'A.B(M)'"},
        {L"/a/b", kDetect, L"f.txt", false, L"/a/b/f.txt"},
        {L"/a/b", kDetect, L"f.txt", true, L"f.txt"},
        {L"/", kDetect, L"f", false, L"/f"},
        {L"C:\\x", kDetect, L"f", false, L"C:/x/f"},
        {L"DISK:[A.B]", kDetect, L"F.TXT", false, L"DISK:[A.B]F.TXT"},
        {L"a.b.", kDetect, L"f", false, L"a.b.f"},
        {L"VOL\\a", 0x2000, L"f", false, L"VOL\\a\\f"},
        {L"/a", kDetect, L"", false, L""},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(QString::fromStdWString(test.path + L" " + test.name).toStdString());
        EXPECT_EQ(Make(test.path, test.style).FormatFilename(test.name, test.fileOnly), test.expected);
    }
}

// The layout is the style in decimal, the prefix length with the prefix if there is one, then a
// length and text for each segment. For DISK:[A.B] that is 4097 (0x1001), "5 DISK:", "1 A" and "1
// B".
TEST(ServerPath, StoredFormKeepsAnyCharacter)
{
    CServerPath path(L"/a/bc");
    EXPECT_EQ(path.GetSafePath(), L"4096 0 1 a 2 bc");
    EXPECT_EQ(CServerPath(L"DISK:[A.B]").GetSafePath(), L"4097 5 DISK: 1 A 1 B");
    EXPECT_EQ(CServerPath(L"/").GetSafePath(), L"4096 0 ");

    CServerPath odd(0x1000);
    // AddSegment trims outer spaces, so the x on both sides keeps them inside the segment. Lengths
    // count UTF-16 units: in the last segment x, two for the emoji, the accented letter and x make
    // 5.
    for (const std::wstring& segment : std::vector<std::wstring>{L"a b", L"12 3 x", L"  ", Emoji() + L"\u00e9"})
        odd.AddSegment(L"x" + segment + L"x");
    EXPECT_EQ(odd.GetSafePath(), L"4096 0 5 xa bx 8 x12 3 xx 4 x  x 5 x" + Emoji() + L"\u00e9x");
    CServerPath read;
    ASSERT_TRUE(read.SetSafePath(odd.GetSafePath()));
    EXPECT_EQ(read, odd);

    CServerPath volume(L"VOL 1\\a", 0x2000);
    ASSERT_TRUE(read.SetSafePath(volume.GetSafePath()));
    EXPECT_EQ(read, volume);
}

TEST(ServerPath, StoredFormThatLiesGivesTheEmptyPath)
{
    // Each text breaks one rule: a number that is missing, negative, not numeric or too large for
    // 32 bits, a length that runs past the end, or a piece not followed by a space. In "4096 0 1
    // ab" the length covers only the a, and the b stands where the space must be.
    for (const std::wstring text :
         {L"", L" 4096 0 ", L"4096", L"x 0 ", L"4096 x ", L"4096 -1 ", L"4096 9 ab", L"4096 2 ab1 a", L"4096 0 5 abc",
          L"4096 0 -2 ab", L"4096 0 z ab", L"4096 0 1 ab", L"4096 0 1 a 99999999999 b", L"4096 0 1 a 3"}) {
        SCOPED_TRACE(QString::fromStdWString(text).toStdString());
        // The path holds something beforehand, so the checks below fail if a bad text merely
        // leaves the old value in place.
        CServerPath path(L"/kept/before");
        EXPECT_FALSE(path.SetSafePath(text));
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_FALSE(path.HasSegments());
        EXPECT_EQ(path.GetPath(), L"");
    }
    CServerPath path(L"/a");
    EXPECT_FALSE(path.AppendSafeSegments(L"5 ab"));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(path.HasSegments());
}

// The relative form holds only the additional segments, with neither style nor prefix, so it can
// be appended only to the path it was taken from. Asked the wrong way round, it is empty.
TEST(ServerPath, RelativeFormLeadsFromTheContainingPath)
{
    const CServerPath top(L"/srv/www");
    const CServerPath below(L"/srv/www/a b/" + Emoji());
    EXPECT_EQ(below.GetRelativeSafePath(top), L"3 a b 2 " + Emoji());
    EXPECT_EQ(top.GetRelativeSafePath(below), L"");
    CServerPath rebuilt(top);
    ASSERT_TRUE(rebuilt.AppendSafeSegments(below.GetRelativeSafePath(top)));
    EXPECT_EQ(rebuilt, below);

    // Appended segments follow the quoted rules as well: "2 B." keeps the path open by its dot,
    // and "1 C" then closes it.
    CServerPath quoted(L"'A.'");
    ASSERT_TRUE(quoted.AppendSafeSegments(L"2 B."));
    EXPECT_EQ(quoted.GetPath(), L"'A.B.'");
    ASSERT_TRUE(quoted.AppendSafeSegments(L"1 C"));
    EXPECT_EQ(quoted.GetPath(), L"'A.B.C'");
}

TEST(ServerPath, ComparesExactlyOrWithoutCase)
{
    const CServerPath lower(L"/www/site"), upper(L"/WWW/Site");
    EXPECT_NE(lower, upper);
    EXPECT_TRUE(lower.EqualsNoCase(upper));
    EXPECT_FALSE(lower.EqualsNoCase(CServerPath(L"/www/site/x")));
    // The segments are the same; the style alone makes the paths unequal, even without case.
    EXPECT_FALSE(lower.EqualsNoCase(CServerPath(L"/www/site", 0x1002)));
    // Comparing with a string goes by the parsed path and not the raw text, so the extra and mixed
    // separators do not count.
    EXPECT_TRUE(lower == std::wstring(L"//www\\site/"));
    EXPECT_TRUE(lower != std::wstring(L"/www"));
    EXPECT_EQ(CServerPath(), CServerPath());
    EXPECT_NE(CServerPath(), CServerPath(0x1000));

    // The second argument of IsSubdirOf asks for case to be ignored. A path is not below itself,
    // and neither a path of another style nor an empty one contains it.
    const CServerPath file(L"/WWW/Site/index.html");
    EXPECT_TRUE(file.IsSubdirOf(upper, false));
    EXPECT_FALSE(file.IsSubdirOf(lower, false));
    EXPECT_TRUE(file.IsSubdirOf(lower, true));
    EXPECT_FALSE(upper.IsSubdirOf(upper, false));
    EXPECT_FALSE(file.IsSubdirOf(CServerPath(L"WWW\\Site", 0x2000), true));
    EXPECT_FALSE(file.IsSubdirOf(CServerPath(), true));
}

TEST(ServerPath, SegmentsAddAndGo)
{
    CServerPath path(L"/a");
    EXPECT_TRUE(path.AddSegment(L"  b c  "));
    EXPECT_FALSE(path.AddSegment(L"   "));
    EXPECT_EQ(path.GetPath(), L"/a/b c/");
    EXPECT_EQ(path.GetLastSegment(), L"b c");
    EXPECT_EQ(path.GetParent().GetPath(), L"/a/");
    EXPECT_EQ(path.GetParent().GetParent().GetPath(), L"/");
    EXPECT_EQ(CServerPath(L"/").GetLastSegment(), L"");

    CServerPath fresh(0x1000);
    EXPECT_TRUE(fresh.AddSegment(L"x"));
    EXPECT_FALSE(fresh.IsEmpty());
    EXPECT_EQ(fresh.GetPath(), L"/x/");

    // A closed quoted path can take no further segment. Its parent is open again, and each added
    // name decides by its trailing dot whether another may follow.
    CServerPath quoted(L"'A.B'");
    EXPECT_FALSE(quoted.AddSegment(L"C"));
    CServerPath open = quoted.GetParent();
    EXPECT_EQ(open.GetPath(), L"'A.'");
    EXPECT_TRUE(open.AddSegment(L"C."));
    EXPECT_EQ(open.GetPath(), L"'A.C.'");
    EXPECT_TRUE(open.AddSegment(L"D"));
    EXPECT_EQ(open.GetPath(), L"'A.C.D'");
    EXPECT_FALSE(open.AddSegment(L"E"));

    // The style 0x1000 lets SetPath detect a more specific one. Once that has become 0x1001 it
    // stays fixed, so /a/b no longer parses and the failure empties the path.
    CServerPath set(0x1000);
    EXPECT_TRUE(set.SetPath(L"DISK:[X]"));
    EXPECT_EQ(set.GetStyle(), 0x1001);
    EXPECT_TRUE(set.SetPath(L"OTHER:[Y.Z]"));
    EXPECT_EQ(set.GetStyle(), 0x1001);
    EXPECT_EQ(set.GetPath(), L"OTHER:[Y.Z]");
    EXPECT_FALSE(set.SetPath(L"/a/b"));
    EXPECT_TRUE(set.IsEmpty());
    // The low byte of 0x1100 is zero like that of 0x1000, so detection still runs, and its result
    // replaces the whole style, the 0x0100 included.
    CServerPath kindZero(0x1100);
    EXPECT_TRUE(kindZero.SetPath(L"DISK:[X]"));
    EXPECT_EQ(kindZero.GetStyle(), 0x1001);
}

TEST(ServerPath, ChangesToAbsoluteAndRelativePaths)
{
    struct SCase {
        std::wstring from;
        int style;
        std::wstring to;
        std::wstring expected;
    };
    // Going up stops at the root, which for C:\x is the drive, so ../.. gives C:/. A leading
    // separator starts again from that root, [.C] goes below the current folder, and [X] replaces
    // the segments but keeps the prefix.
    const std::vector<SCase> cases = {
        {L"/a/b", kDetect, L"../c", L"/a/c/"},
        {L"/a", kDetect, L"/x/./y", L"/x/y/"},
        {L"/a", kDetect, L"../../..", L"/"},
        {L"/a", kDetect, L"b\\c", L"/a/b/c/"},
        {L"C:\\x", kDetect, L"\\y", L"C:/y/"},
        {L"C:\\x", kDetect, L"D:\\z", L"D:/z/"},
        {L"C:\\x", kDetect, L"../..", L"C:/"},
        {L"DISK:[A.B]", kDetect, L"[.C]", L"DISK:[A.B.C]"},
        {L"DISK:[A.B]", kDetect, L"[X]", L"DISK:[X]"},
        {L"DISK:[A]", kDetect, L"OTHER:[Y]", L"OTHER:[Y]"},
        {L"VOL\\a", 0x2000, L"b\\c", L"VOL\\a\\b\\c\\"},
        {L"VOL\\a", 0x2000, L"\\c", L"VOL\\c\\"},
        {L"VOL\\a", 0x2000, L"W:\\d", L"W:\\d\\"},
        {L"'A.'", kDetect, L"B", L"'A.B'"},
        {L"'A.'", kDetect, L"'X.Y'", L"'X.Y'"},
        {L"a.b.", kDetect, L"c", L"a.b.c."},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(QString::fromStdWString(test.from + L" -> " + test.to).toStdString());
        CServerPath path = Make(test.from, test.style);
        EXPECT_TRUE(path.ChangePath(test.to));
        EXPECT_EQ(path.GetPath(), test.expected);
        // The constructor that takes a base path and a change must agree with ChangePath.
        EXPECT_EQ(CServerPath(Make(test.from, test.style), test.to), path);
    }
    CServerPath closed(L"'A.B'");
    EXPECT_FALSE(closed.ChangePath(L"C"));
    EXPECT_EQ(closed.GetPath(), L"'A.B'");
    EXPECT_FALSE(closed.ChangePath(L"  "));
}

} // namespace
