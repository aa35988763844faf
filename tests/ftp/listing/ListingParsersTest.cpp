/*
 * Feeds listing lines to ParseListing and checks the entries that come out, for MLSD facts, for
 * the long format of Unix servers with its variants, and for the format of Windows servers. Table
 * rows hold a line with its expected entry; Parse reads the line as part of the folder /www, and
 * ExpectEntry compares the fields. Unix and Windows lines go through the same mode, so the parser
 * has to tell them apart by their shape. Listings may leave out the year, so parsing gets a fixed
 * time instead of the clock. Near the end, odd and random lines only have to be survived.
 */
#include "Clients/FTP/FtpListing.h"
#include "Lib/Strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRandomGenerator>

using testing::ElementsAre;

namespace {

// The "today" of the parses in these tests. Dates without a year are resolved against it, so
// changing it changes the years that the Unix rows expect.
const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0));

// One listing line and the entry it has to give. The pointers refer to string literals, which last
// as long as the program, so rows can be copied without care.
struct SExpected {
    const char* line;
    const wchar_t* name;
    // 1 for a folder and 0 for anything else. A link counts as 0 even when it leads to a folder.
    int isFolder;
    qint64 size;
    // Unix lines bring this text themselves, and in MLSD it is built from UNIX.mode or, without a
    // mode, taken from perm. Ten dashes stand for a line that says nothing about rights.
    const wchar_t* permissions;
    // A default QDateTime, which is invalid, stands for a line whose date is missing or cannot be
    // read.
    QDateTime modified;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// SExpected. A failing row is then shown by its listing line and not by the bytes of the struct.
void PrintTo(const SExpected& expected, std::ostream* out)
{
    *out << expected.line;
}

// Returns the entries in the order in which the parser adds them. Lines that the parser reports as
// no entry are dropped unless the caller passes a vector for them, so a test that cares about them
// has to ask.
std::vector<CFileData> Parse(const QString& text, EListingMode mode, std::vector<std::wstring>* reported = nullptr)
{
    // Collects the entries behind the interface that ParseListing writes to, so the parser runs
    // without the real file list.
    struct SList : QB::Explorer::IFilesDataArray {
        void Clear() override { entries.clear(); }
        void Add(CFileData entry) override { entries.push_back(std::move(entry)); }
        int Size() const override { return static_cast<int>(entries.size()); }
        std::vector<CFileData> entries;
    } list;
    ParseListing(
        text, mode, L"/www", list,
        [&](const std::wstring& line) {
            if (reported)
                reported->push_back(line);
        },
        kNow);
    return list.entries;
}

void ExpectEntry(const std::vector<CFileData>& entries, const SExpected& expected)
{
    // Stops here when the line gave no entry, since front() of an empty vector is undefined. More
    // than one entry fails too: one line must not turn into two.
    ASSERT_EQ(entries.size(), 1u);
    const CFileData& entry = entries.front();
    EXPECT_EQ(entry.name, expected.name);
    // The path is the folder, a slash and the unchanged name. The row for " lead.txt" therefore
    // expects "/www/ lead.txt", with the blank kept.
    EXPECT_EQ(entry.path, std::wstring(L"/www/") + expected.name);
    EXPECT_EQ(entry.isFolder, expected.isFolder);
    EXPECT_EQ(entry.size, expected.size);
    EXPECT_EQ(entry.permissions, expected.permissions);
    EXPECT_EQ(entry.modified, expected.modified);
}

// Gives local time, as kNow does, so expected and parsed times compare without any shift between
// zones.
QDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// 3221225472 is above 2147483647, the largest signed 32-bit number, so a size squeezed into an int
// on its way would not come out equal.
constexpr qint64 k3GiB = 3LL * 1024 * 1024 * 1024;

} // namespace

// The fixtures for the three formats are empty; they exist because a parameter table is tied to
// the name of its suite.
class MlsdLines : public testing::TestWithParam<SExpected> {};

TEST_P(MlsdLines, GiveTheirEntry)
{
    // The row is both input and expectation: its line is parsed, and its other fields are compared
    // with the result.
    ExpectEntry(Parse(GetParam().line, EListingMode::Mlsd), GetParam());
}

// Facts may come in any order, and upper or lower case makes no difference: "Type=File" and
// "unix.MODE=644" are understood. A fraction of a second is cut off, so 20230102030405.678 becomes
// 03:04:05. A mode of 0755 on a folder becomes "drwxr-xr-x". When a line has both perm and
// UNIX.mode, the mode gives the permissions; "adfrw" shows up only where there is no mode.
INSTANTIATE_TEST_SUITE_P(
    Facts, MlsdLines,
    testing::Values(
        SExpected{"type=dir;modify=20210305141500;UNIX.mode=0755; www", L"www", 1, 0, L"drwxr-xr-x",
                  At(2021, 3, 5, 14, 15)},
        SExpected{"modify=20200101000000;perm=adfrw;size=1024;type=file; my file.txt", L"my file.txt", 0, 1024,
                  L"adfrw", At(2020, 1, 1)},
        // The name is everything after the blank: blanks at either end and ";" belong to it.
        SExpected{"type=file;size=1;  two;parts.txt ", L" two;parts.txt ", 0, 1, L"----------", QDateTime()},
        // Facts are read before the name only: a name that looks like a fact changes nothing.
        SExpected{"type=file;size=5; size=99;type=dir;", L"size=99;type=dir;", 0, 5, L"----------", QDateTime()},
        SExpected{"Type=File;Size=3221225472;Modify=20230102030405.678;unix.MODE=644; big.iso", L"big.iso", 0, k3GiB,
                  L"-rw-r--r--", At(2023, 1, 2, 3, 4, 5)},
        SExpected{"type=OS.unix=slink:/etc;size=4; etc", L"etc", 0, 4, L"----------", QDateTime()},
        // How ProFTPD and Pure-FTPd list a link to a folder: as a link, which is no folder.
        SExpected{"modify=20261230123001;perm=adfrw;size=9;type=OS.unix=symlink;UNIX.mode=0777; sib", L"sib", 0, 9,
                  L"-rwxrwxrwx", At(2026, 12, 30, 12, 30, 1)},
        SExpected{"type=OS.unix=slink:../victim;size=9;modify=20261230123018;UNIX.mode=0777; sib", L"sib", 0, 9,
                  L"-rwxrwxrwx", At(2026, 12, 30, 12, 30, 18)}));

TEST(MlsdListing, DropsTheFolderItselfItsParentAndLinesWithoutType)
{
    // Five of the six lines must vanish, each in its own way: cdir and pdir by their type, "." by
    // its name although its type is file, "notype" for want of a type, and "nameless" because no
    // blank separates a name from the facts.
    const QString text = "type=cdir;modify=20210101000000; /www\r\n"
                         "type=pdir;modify=20210101000000; ..\r\n"
                         "type=file;size=1; .\r\n"
                         "size=3; notype\r\n"
                         "type=file;size=3;nameless\r\n"
                         "type=file;size=2; kept";
    const std::vector<CFileData> entries = Parse(text, EListingMode::Mlsd);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"kept");
}

TEST(MlsdListing, NamesTheFoldersThatMayNotBeEntered)
{
    // Parse has no way to hand over the set of closed folders, so the parser is called directly.
    // The entries do not matter here, and this list throws them away.
    struct SList : QB::Explorer::IFilesDataArray {
        void Clear() override {}
        void Add(CFileData /*entry*/) override {}
        int Size() const override { return 0; }
    } list;
    std::set<std::wstring> closed;
    // In MLSD the letter e in perm grants entering a folder. "adfrw" lacks it, so link is closed;
    // "flcdmpe" has it, so real is not. A folder without perm is not taken for closed, as the
    // server has said nothing, and a file is left out although its perm lacks the letter too.
    ParseListing(
        "type=dir;perm=adfrw;UNIX.mode=0777; link\r\n"
        "type=dir;perm=flcdmpe;UNIX.mode=0755; real\r\n"
        "type=dir;UNIX.mode=0755; unsaid\r\n"
        "type=file;perm=adfrw; file\r\n",
        EListingMode::Mlsd, L"/www", list, [](const std::wstring&) {}, kNow, &closed);
    EXPECT_THAT(closed, ElementsAre(L"link"));
}

class UnixLines : public testing::TestWithParam<SExpected> {};

TEST_P(UnixLines, GiveTheirEntry)
{
    ExpectEntry(Parse(GetParam().line, EListingMode::LongList), GetParam());
}

// The last column of the date decides how the year is found. "Dec 31  2017" names it and gives
// midnight. "Jan 15 10:00" does not: the year of kNow is tried, which gives 2024. "Dec 24 18:30"
// would then lie half a year ahead, so it becomes 2023. For a link, the name ends before " -> "
// and the target is dropped. The permissions keep their first letter, so links stay recognisable
// by their l although isFolder is 0.
INSTANTIATE_TEST_SUITE_P(
    LongListing, UnixLines,
    testing::Values(
        SExpected{"-rw-r--r--   1 owner    group      123456 Jan 15 10:00 notes.txt", L"notes.txt", 0, 123456,
                  L"-rw-r--r--", At(2024, 1, 15, 10)},
        SExpected{"drwxr-xr-x 2 owner group 4096 Dec 31  2017 two words", L"two words", 1, 4096, L"drwxr-xr-x",
                  At(2017, 12, 31)},
        // ls pads a one-digit day with a blank.
        SExpected{"-rw-r--r-- 1 o g 7 Mar  5 09:07 day.txt", L"day.txt", 0, 7, L"-rw-r--r--", At(2024, 3, 5, 9, 7)},
        SExpected{"-rw-r--r-- 1 o g 7 Feb  5  2019 old.txt", L"old.txt", 0, 7, L"-rw-r--r--", At(2019, 2, 5)},
        // Without a year, a date after today is last year's.
        SExpected{"-rw-r--r-- 1 o g 8 Dec 24 18:30 gift.txt", L"gift.txt", 0, 8, L"-rw-r--r--",
                  At(2023, 12, 24, 18, 30)},
        SExpected{"lrwxrwxrwx 1 o g 11 Jan 15 10:00 current -> releases/7", L"current", 0, 11, L"lrwxrwxrwx",
                  At(2024, 1, 15, 10)},
        SExpected{"-rw-r--r-- 1 o g 3221225472 Jan 15 10:00 big.iso", L"big.iso", 0, k3GiB, L"-rw-r--r--",
                  At(2024, 1, 15, 10)},
        // A date that cannot be read gives no time, and the entry all the same.
        SExpected{"-rw-r--r-- 1 o g 1 Jan 15 2o19 odd", L"odd", 0, 1, L"-rw-r--r--", QDateTime()},
        SExpected{"-rw-r--r-- 1 o g 1 Foo 15 10:00 odd", L"odd", 0, 1, L"-rw-r--r--", QDateTime()},
        SExpected{"-rw-r--r-- 1 o g 1 Feb 30 10:00 odd", L"odd", 0, 1, L"-rw-r--r--", QDateTime()}));

// Lines of servers whose columns are not the nine of ls: the size and the date are found by their shape.
INSTANTIATE_TEST_SUITE_P(OtherColumns, UnixLines,
                         testing::Values(
                             // vsftpd: a name that begins with blanks keeps them.
                             SExpected{"-rw-r--r--    1 1000     1000            5 Jan 15 10:00  lead.txt",
                                       L" lead.txt", 0, 5, L"-rw-r--r--", At(2024, 1, 15, 10)},
                             SExpected{"-rw-r--r--    1 1000     1000            5 Jan 15 10:00    three.txt",
                                       L"   three.txt", 0, 5, L"-rw-r--r--", At(2024, 1, 15, 10)},
                             // No group column, and a name with a dash between blanks.
                             SExpected{"-rw-r--r-- 2 3 3447432 May 18  2009 Foo - Manual.pdf", L"Foo - Manual.pdf", 0,
                                       3447432, L"-rw-r--r--", At(2009, 5, 18)},
                             // A group whose name has a blank, as Windows domains have them.
                             SExpected{"-rw-r--r--   1 user     Domain Users     1024 Mar 12  2009 %%%%%", L"%%%%%", 0,
                                       1024, L"-rw-r--r--", At(2009, 3, 12)},
                             SExpected{"drwxrwxrwx   1 owner    Domain Users        0 Feb  7 14:30 My Documents",
                                       L"My Documents", 1, 0, L"drwxrwxrwx", At(2024, 2, 7, 14, 30)},
                             // A link count run into the permissions.
                             SExpected{"drwxr-xr-x1732 ftp ftp 4096 Apr 19  2012 vol", L"vol", 1, 4096, L"drwxr-xr-x",
                                       At(2012, 4, 19)},
                             SExpected{"lrwxrwxrwx1 ftp ftp 17 Apr 19  2012 current -> vol/1/current", L"current", 0,
                                       17, L"lrwxrwxrwx", At(2012, 4, 19)},
                             // A numeric date.
                             SExpected{"-rw-r--r-- 1 user group 1536 2012-02-07 00:31 notes.txt", L"notes.txt", 0, 1536,
                                       L"-rw-r--r--", At(2012, 2, 7, 0, 31)},
                             SExpected{"drwxr-xr-x 2 user group 4096 2012-02-07 00:31  docs", L" docs", 1, 4096,
                                       L"drwxr-xr-x", At(2012, 2, 7, 0, 31)},
                             // The first size and date from the left count: a name may look like one.
                             SExpected{"-rw-r--r-- 1 o g 10 Jan 15 10:00 5 Jan 15 10:00 x", L"5 Jan 15 10:00 x", 0, 10,
                                       L"-rw-r--r--", At(2024, 1, 15, 10)},
                             // pyftpdlib shows a link with l in its long listing, whatever its MLSD says.
                             SExpected{"lrwxrwxrwx   1 root     root            9 Dec 30 12:29 sib -> ../victim",
                                       L"sib", 0, 9, L"lrwxrwxrwx", At(2023, 12, 30, 12, 29)}));

// Two kinds of lines give no entry, and they are treated differently: what cannot be read is
// reported, while "." and ".." are read well enough and disappear without a report.
TEST(UnixListing, ReportsLinesThatAreNoEntryAndDropsTheDotEntries)
{
    std::vector<std::wstring> reported;
    // The lines to be reported fail for different reasons: "total 24" and "index.html" have no
    // columns, "many" is no size, and one line ends after its date without a name.
    const QString text = "total 24\n"
                         "drwxr-xr-x 2 o g 4096 Jan 15 10:00 .\n"
                         "drwxr-xr-x 2 o g 4096 Jan 15 10:00 ..\n"
                         "index.html\n"
                         "-rw-r--r-- 1 o g many Jan 15 10:00 sizeless\n"
                         "drwxr-xr-x 2 o g 4096 Jan 15 10:00\n"
                         "-rw-r--r-- 1 o g 1 Jan 15 10:00 a";
    const std::vector<CFileData> entries = Parse(text, EListingMode::LongList, &reported);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"a");
    // Reported lines come whole and in the order of the text. ElementsAre also fails on an extra
    // one, so a reported dot entry would show up here.
    EXPECT_THAT(reported, ElementsAre(L"total 24", L"index.html", L"-rw-r--r-- 1 o g many Jan 15 10:00 sizeless",
                                      L"drwxr-xr-x 2 o g 4096 Jan 15 10:00"));
}

class DosLines : public testing::TestWithParam<SExpected> {};

TEST_P(DosLines, GiveTheirEntry)
{
    // This is the mode of the Unix lines as well. The parser gets no hint about the server and has
    // to recognise the format from the line.
    ExpectEntry(Parse(GetParam().line, EListingMode::LongList), GetParam());
}

// Dates are month, day, year, as 11-30-2023 shows. The time of day is not kept: 02:15PM on
// 03-05-21 is expected as midnight of 5 March 2021. "<DIR>" stands where a file has its size, so a
// folder gets size 0. The format carries no rights, hence the ten dashes. An unreadable date such
// as 13-45-x1 costs the entry its time but not its place in the list.
INSTANTIATE_TEST_SUITE_P(
    WindowsServers, DosLines,
    testing::Values(
        SExpected{"03-05-21  02:15PM       <DIR>          images", L"images", 1, 0, L"----------", At(2021, 3, 5)},
        SExpected{"03-05-21  02:15PM                 2048 index.htm", L"index.htm", 0, 2048, L"----------",
                  At(2021, 3, 5)},
        SExpected{"11-30-2023  09:00AM           3221225472 my big file.iso", L"my big file.iso", 0, k3GiB,
                  L"----------", At(2023, 11, 30)},
        SExpected{"13-45-x1  10:00AM  1 odd", L"odd", 0, 1, L"----------", QDateTime()},
        // Two-digit years run from 1970 to 2069.
        SExpected{"01-06-99  10:00AM       <DIR>          old", L"old", 1, 0, L"----------", At(1999, 1, 6)},
        SExpected{"01-06-80  10:00AM                    1 a", L"a", 0, 1, L"----------", At(1980, 1, 6)},
        SExpected{"01-06-70  10:00AM                    1 a", L"a", 0, 1, L"----------", At(1970, 1, 6)},
        SExpected{"01-06-69  10:00AM                    1 a", L"a", 0, 1, L"----------", At(2069, 1, 6)},
        SExpected{"01-06-00  10:00AM                    1 a", L"a", 0, 1, L"----------", At(2000, 1, 6)},
        // "<DIR>" counts only in its own column.
        SExpected{"01-02-22  10:00AM                  100 notes <DIR> old.txt", L"notes <DIR> old.txt", 0, 100,
                  L"----------", At(2022, 1, 2)}));

TEST(DosListing, DropsTheDotEntries)
{
    // The text ends with a line break, which must not add an empty entry after "kept".
    const QString text = "03-05-21  02:15PM       <DIR>          .\r\n"
                         "03-05-21  02:15PM       <DIR>          ..\r\n"
                         "03-05-21  02:15PM       <DIR>          kept\r\n";
    const std::vector<CFileData> entries = Parse(text, EListingMode::LongList);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"kept");
}

TEST(Listing, TakesTheLastLineWithoutALineFeedAndNamesEntriesAfterTheirFolder)
{
    const std::vector<CFileData> entries =
        Parse("type=file;size=1; first\r\ntype=dir; second folder", EListingMode::Mlsd);
    // The entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, L"second folder");
    EXPECT_EQ(entries[1].path, L"/www/second folder");
}

// Nothing is compared, because most of these lines have no right answer. The test fails through a
// crash, an exception that gets out of the parser, or a hang.
TEST(Listing, NoLineMakesTheParsersFail)
{
    // Many of these lines stop where a parser would look for more: facts without a name, a date
    // without a size, a link without a name before its arrow. Others carry values that do not fit,
    // such as a size with more digits than qint64 can hold, an hour of 99, or a NUL character in
    // front.
    const QStringList awkward = {"",
                                 " ",
                                 ";",
                                 "type=",
                                 "type=dir;",
                                 "=;=; ",
                                 "modify=2021;type=file; x",
                                 "modify=20210101000000.;type=file; x",
                                 "-",
                                 "drwxr-xr-x",
                                 "-rw-r--r-- 1 o g",
                                 "-rw-r--r-- 1 o g 99999999999999999999999 Jan 15 10:00 huge",
                                 "-rw-r--r-- 1 o g -5 Foo 99 99:99 odd",
                                 "lrwxrwxrwx 1 o g 1 Jan 1 10:00  -> x",
                                 "0",
                                 "1-",
                                 "99-99-99 99:99 <DIR>",
                                 "12-31-99  10:00AM  <DIR>  ",
                                 QString(5000, 'x'),
                                 QString(QChar(0)) + "type=file; nul"};
    // Each line goes through both modes, so the MLSD parser also meets Unix and Windows lines, and
    // the other way round.
    for (const EListingMode mode : {EListingMode::Mlsd, EListingMode::LongList}) {
        for (const QString& line : awkward)
            Parse(line, mode);
    }

    // The fixed seed gives the same 2000 texts in each run, so a failure can be repeated.
    QRandomGenerator random(20240615);
    // The characters are those that the formats themselves use, which brings random text closer to
    // real lines than arbitrary characters would. Carriage return and line feed are among them, so
    // one text can hold several lines.
    const QString alphabet = " \t;=-:<>DIRtypefilemodifysize0123456789drwx/\\.\r\n";
    for (int round = 0; round < 2000; ++round) {
        QString line;
        // The bound itself is excluded, so lengths run from 0 to 79 and empty text is tried as
        // well.
        const int length = random.bounded(80);
        for (int i = 0; i < length; ++i)
            line += alphabet[random.bounded(alphabet.size())];
        // Odd rounds go to MLSD and even ones to the long list, 1000 each.
        Parse(line, round % 2 ? EListingMode::Mlsd : EListingMode::LongList);
    }
}

TEST(IsNumberText, AcceptsDigitsAndDotsAfterAFirstDigit)
{
    // The whole text has to fit: a dot may follow a digit but not lead, one letter at the end is
    // enough to refuse it, and an empty text is no number.
    EXPECT_TRUE(IsNumberText("0"));
    EXPECT_TRUE(IsNumberText("12.5"));
    EXPECT_FALSE(IsNumberText(""));
    EXPECT_FALSE(IsNumberText(".5"));
    EXPECT_FALSE(IsNumberText("1a"));
}
