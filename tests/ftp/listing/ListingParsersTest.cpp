#include "Clients/FTP/FtpListing.h"
#include "Lib/Strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRandomGenerator>

using testing::ElementsAre;

namespace {

const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0));

struct SExpected {
    const char* line;
    const wchar_t* name;
    int isFolder;
    qint64 size;
    const wchar_t* permissions;
    QDateTime modified;
};

void PrintTo(const SExpected& expected, std::ostream* out)
{
    *out << expected.line;
}

std::vector<CFileData> Parse(const QString& text, EListingMode mode, std::vector<std::wstring>* reported = nullptr)
{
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
    ASSERT_EQ(entries.size(), 1u);
    const CFileData& entry = entries.front();
    EXPECT_EQ(entry.name, expected.name);
    EXPECT_EQ(entry.path, std::wstring(L"/www/") + expected.name);
    EXPECT_EQ(entry.isFolder, expected.isFolder);
    EXPECT_EQ(entry.size, expected.size);
    EXPECT_EQ(entry.permissions, expected.permissions);
    EXPECT_EQ(entry.modified, expected.modified);
}

QDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

constexpr qint64 k3GiB = 3LL * 1024 * 1024 * 1024;

} // namespace

class MlsdLines : public testing::TestWithParam<SExpected> {};

TEST_P(MlsdLines, GiveTheirEntry)
{
    ExpectEntry(Parse(GetParam().line, EListingMode::Mlsd), GetParam());
}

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
        SExpected{"type=OS.unix=slink:/etc;size=4; etc", L"etc", 0, 4, L"----------", QDateTime()}));

TEST(MlsdListing, DropsTheFolderItselfItsParentAndLinesWithoutType)
{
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

class UnixLines : public testing::TestWithParam<SExpected> {};

TEST_P(UnixLines, GiveTheirEntry)
{
    ExpectEntry(Parse(GetParam().line, EListingMode::LongList), GetParam());
}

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

TEST(UnixListing, ReportsLinesThatAreNoEntryAndDropsTheDotEntries)
{
    std::vector<std::wstring> reported;
    const QString text = "total 24\n"
                         "drwxr-xr-x 2 o g 4096 Jan 15 10:00 .\n"
                         "drwxr-xr-x 2 o g 4096 Jan 15 10:00 ..\n"
                         "index.html\n"
                         "-rw-r--r-- 1 o g 1 Jan 15 10:00 a";
    const std::vector<CFileData> entries = Parse(text, EListingMode::LongList, &reported);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"a");
    EXPECT_THAT(reported, ElementsAre(L"total 24", L"index.html"));
}

class DosLines : public testing::TestWithParam<SExpected> {};

TEST_P(DosLines, GiveTheirEntry)
{
    ExpectEntry(Parse(GetParam().line, EListingMode::LongList), GetParam());
}

INSTANTIATE_TEST_SUITE_P(WindowsServers, DosLines,
                         testing::Values(SExpected{"03-05-21  02:15PM       <DIR>          images", L"images", 1, 0,
                                                   L"----------", At(2021, 3, 5)},
                                         SExpected{"03-05-21  02:15PM                 2048 index.htm", L"index.htm", 0,
                                                   2048, L"----------", At(2021, 3, 5)},
                                         SExpected{"11-30-2023  09:00AM           3221225472 my big file.iso",
                                                   L"my big file.iso", 0, k3GiB, L"----------", At(2023, 11, 30)},
                                         SExpected{"13-45-x1  10:00AM  1 odd", L"odd", 0, 1, L"----------",
                                                   QDateTime()},
                                         // "<DIR>" counts only in its own column.
                                         SExpected{"01-02-22  10:00AM                  100 notes <DIR> old.txt",
                                                   L"notes <DIR> old.txt", 0, 100, L"----------", At(2022, 1, 2)}));

TEST(DosListing, DropsTheDotEntries)
{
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
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, L"second folder");
    EXPECT_EQ(entries[1].path, L"/www/second folder");
}

TEST(Listing, NoLineMakesTheParsersFail)
{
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
    for (const EListingMode mode : {EListingMode::Mlsd, EListingMode::LongList}) {
        for (const QString& line : awkward)
            Parse(line, mode);
    }

    QRandomGenerator random(20240615);
    const QString alphabet = " \t;=-:<>DIRtypefilemodifysize0123456789drwx/\\.\r\n";
    for (int round = 0; round < 2000; ++round) {
        QString line;
        const int length = random.bounded(80);
        for (int i = 0; i < length; ++i)
            line += alphabet[random.bounded(alphabet.size())];
        Parse(line, round % 2 ? EListingMode::Mlsd : EListingMode::LongList);
    }
}

TEST(IsNumberText, AcceptsDigitsAndDotsAfterAFirstDigit)
{
    EXPECT_TRUE(IsNumberText("0"));
    EXPECT_TRUE(IsNumberText("12.5"));
    EXPECT_FALSE(IsNumberText(""));
    EXPECT_FALSE(IsNumberText(".5"));
    EXPECT_FALSE(IsNumberText("1a"));
}
