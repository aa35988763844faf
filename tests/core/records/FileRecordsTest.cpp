#include "Explorer/Common/FileData.h"
#include "Explorer/Common/Permissions.h"

#include <gtest/gtest.h>

namespace {

CFileData Entry(const std::wstring& name, int isFolder, std::wstring permissions = L"-rw-r--r--")
{
    return CFileData(name, L"/www/" + name, std::move(permissions), isFolder, isFolder ? 0 : 10,
                     QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

std::vector<std::wstring> Names(const CFileDataArray& list)
{
    std::vector<std::wstring> names;
    for (const CFileData& entry : list)
        names.push_back(entry.name);
    return names;
}

} // namespace

TEST(Permissions, ModesBecomeTexts)
{
    const struct {
        int mode;
        int isFolder;
        int radix;
        const wchar_t* text;
    } cases[] = {
        {755, 1, 10, L"drwxr-xr-x"},  {644, 0, 10, L"-rw-r--r--"},  {4755, 0, 10, L"-rwsr-xr-x"},
        {4644, 0, 10, L"-rwSr--r--"}, {1777, 1, 10, L"drwxrwxrwt"}, {2750, 1, 10, L"drwxr-s---"},
        {2000, 0, 10, L"------S---"}, {1000, 0, 10, L"---------T"}, {9000, 0, 10, L"---S--S--T"},
        {0, 0, 10, L"----------"},    {0, 1, 10, L"d---------"},    {7, 0, 10, L"-------rwx"},
        {758, 0, 10, L"----------"},  {980, 0, 10, L"----------"},  {-1, 0, 10, L"----------"},
        {-1, 1, 10, L"----------"},   {0755, 1, 8, L"drwxr-xr-x"},  {04711, 0, 8, L"-rws--x--x"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ModeToPermissions(row.mode, row.isFolder, row.radix), row.text) << row.mode;
}

TEST(Permissions, TextsBecomeModes)
{
    const struct {
        const wchar_t* text;
        int isFolder;
        int mode;
    } cases[] = {
        {L"drwxr-xr-x", 1, 755},  {L"-rwsr-xr-x", 0, 4755}, {L"-rw-r--r-T", 0, 1644}, {L"-rwSr--r--", 0, 4644},
        {L"drwxrwxrwt", 1, 1777}, {L"----------", 0, 0},    {L"-------rwx", 0, 7},    {L"drwxr-xr-x", 0, -1},
        {L"-rwxr-xr-x", 1, -1},   {L"-rwxr-xr-", 0, -1},    {L"-rwxr-xr-q", 0, -1},   {L"", 0, -1},
        {L"-wrxr-xr-x", 0, -1},   {L"-rwxr-xr-xx", 0, -1},  {L"-rws-ws--t", 0, 7731},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PermissionsToMode(row.text, row.isFolder), row.mode) << std::wstring(row.text).size();
}

TEST(Permissions, EveryModeSurvivesTheRoundTrip)
{
    for (int special = 0; special <= 7; ++special)
        for (int mode = 0; mode <= 0777; ++mode) {
            const int coded = special * 1000 + (mode >> 6) * 100 + ((mode >> 3) & 7) * 10 + (mode & 7);
            for (int isFolder : {0, 1})
                ASSERT_EQ(PermissionsToMode(ModeToPermissions(coded, isFolder, 10), isFolder), coded) << coded;
        }
}

TEST(Permissions, BitsAreReadFromTheirPlaces)
{
    const struct {
        const wchar_t* text;
        int index;
        int bit;
    } cases[] = {
        {L"-rwsr-xr-x", 3, 1}, {L"-rwSr-xr-x", 3, 0}, {L"-rw-r--r-T", 9, 0},
        {L"drwxrwxrwt", 9, 1}, {L"-rw-r--r--", 1, 1}, {L"-rw-r--r--", 3, 0},
        {L"drwxr-xr-x", 0, 1}, {L"rwx", 1, -1},       {L"", 0, -1},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PermissionBit(row.text, row.index), row.bit) << row.text << " " << row.index;
}

TEST(FileRecords, AssignmentFillsInMissingPermissionsButCopyingKeepsThem)
{
    const CFileData bare(L"a", L"/a", L"", 0, 1, QDateTime());
    const CFileData copied(bare);
    EXPECT_EQ(copied.permissions, L"");
    EXPECT_EQ(copied.name, L"a");
    EXPECT_EQ(copied.path, L"/a");
    EXPECT_EQ(copied.size, 1);

    CFileData assigned = Entry(L"b", 1);
    assigned = bare;
    EXPECT_EQ(assigned.permissions, L"----------");
    EXPECT_EQ(assigned.name, L"a");
    EXPECT_EQ(assigned.isFolder, 0);
    EXPECT_FALSE(assigned.modified.isValid());

    const CFileData empty;
    EXPECT_TRUE(empty.name.empty() && empty.path.empty() && empty.permissions.empty());
    EXPECT_EQ(empty.isFolder, 0);
    EXPECT_EQ(empty.size, 0);
    EXPECT_TRUE(empty.modified.isNull());
}

TEST(FileRecords, FoldersMoveBeforeFilesKeepingTheirOrder)
{
    CFileDataArray list;
    for (const auto& [name, isFolder] : {std::pair{L"a", 0}, {L"B", 1}, {L"c", 0}, {L"D", 1}, {L"e", 0}, {L"F", 1}})
        list.Add(Entry(name, isFolder));
    EXPECT_EQ(list.DirectoriesFirst(), 6);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"B", L"D", L"F", L"a", L"c", L"e"}));

    CFileDataArray empty;
    EXPECT_EQ(empty.DirectoriesFirst(), 0);
}

TEST(FileRecords, NamesAreFoundInAnyCaseButOnlyOfTheirKind)
{
    CFileDataArray list;
    list.Add(Entry(L"Index.HTML", 1));
    list.Add(Entry(L"Index.HTML", 0));
    list.Add(Entry(L"Ünïcode", 0));
    const struct {
        const wchar_t* name;
        int isFolder;
        int index;
    } cases[] = {
        {L"index.html", 1, 0}, {L"index.html", 0, 1}, {L"INDEX.HTML", 0, 1},
        {L"ünÏcode", 0, 2},    {L"ünïcode", 1, -1},   {L"index", 0, -1},
    };
    for (const auto& row : cases)
        EXPECT_EQ(list.FindByName(row.name, row.isFolder), row.index) << row.name;
}

TEST(FileRecords, ListsRemoveAppendAndHandOutCopies)
{
    CFileDataArray list;
    for (const wchar_t* name : {L"a", L"b", L"c"})
        list.Add(Entry(name, 0));
    list.RemoveAt(-1);
    list.RemoveAt(list.Size());
    EXPECT_EQ(list.Size(), 3);
    list.RemoveAt(1);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"a", L"c"}));

    CFileDataArray other;
    other.Add(Entry(L"x", 1));
    EXPECT_EQ(list.AppendTo(&other), 2);
    EXPECT_EQ(Names(other), (std::vector<std::wstring>{L"x", L"a", L"c"}));
    EXPECT_EQ(CFileDataArray().AppendTo(&other), 0);
    EXPECT_EQ(other.Size(), 3);

    CFileData out;
    other.GetAt(out, 2);
    EXPECT_EQ(out.path, L"/www/c");
    EXPECT_EQ(out.size, 10);
    EXPECT_EQ(out.modified, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));

    QB::Explorer::IFilesDataArray& asInterface = other;
    asInterface.Clear();
    EXPECT_EQ(other.Size(), 0);
}
