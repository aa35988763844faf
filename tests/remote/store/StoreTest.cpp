/*
 * Checks how connection records are laid out in the host's settings and what a load makes of them.
 * Save and Loaded each use a holder of their own, so data passes from one to the other through the
 * settings alone. Records go to numbered sections from "FTP\Entry1" on, and "FTP\Count" holds
 * their number plus one. Several tests write or read those sections directly, to pin the layout
 * down or to set up states that a save would not produce.
 */
#include "Explorer/Common/HostServices.h"
#include "Explorer/Store/Configurations.h"
#include "Explorer/Store/ConfigureLoadSave.h"
#include "SDK/Application.h"
#include "SDK/SettingsStore.h"

#include <gtest/gtest.h>

// Every test program runs on settings of its own, and every test in a process of its own, so each starts empty.

namespace {

// The thirteen keys in no particular order; a test that compares them with a record's keys sorts
// them first.
const std::vector<std::wstring> kAllKeys = {
    Key::kConnectionName, Key::kFullHostName, Key::kHostName,    Key::kPortNumber,     Key::kUserName,
    Key::kPassword,       Key::kRemoteFolder, Key::kLocalFolder, Key::kConnectionType, Key::kTransferType,
    Key::kFtpType,        Key::kPassiveMode,  Key::kPrivateKey,
};

QB::SDK::ISettingsStore& Store()
{
    return *HostApplication().GetSettingsStore();
}

// Gives an empty string for a section or value that is not there, which the tests use to show that
// an entry is missing.
std::wstring Read(const std::wstring& section, const std::wstring& name)
{
    return Store().ReadString(section, name);
}

// Sets just five of the thirteen keys, one of them to an empty value, so a load has gaps to fill.
// Host and password are built from the name, which shows at once if values land in the wrong
// record. The holder it is added to takes ownership.
CConnectionRecord* Record(const std::wstring& name, const std::wstring& type = L"FTP")
{
    auto* record = new CConnectionRecord;
    record->SetProperty(Key::kConnectionName, name);
    record->SetProperty(Key::kConnectionType, type);
    record->SetProperty(Key::kHostName, name + L".example");
    record->SetProperty(Key::kPassword, L"secret of " + name);
    record->SetProperty(Key::kRemoteFolder, L"");
    return record;
}

std::vector<std::wstring> Names(const CConfigurations& holder)
{
    std::vector<std::wstring> names;
    holder.GetConfigNames(names);
    return names;
}

std::vector<std::wstring> Loaded()
{
    CConfigurations holder(nullptr);
    // The file name plays no part here, as the data comes from the host's settings; the load
    // reports 1 even when it finds no connections.
    EXPECT_EQ(holder.LoadConfigurations(L"ignored"), 1);
    return Names(holder);
}

void Save(const std::vector<std::wstring>& names)
{
    CConfigurations holder(nullptr);
    for (const std::wstring& name : names)
        holder.AddConfig(Record(name));
    EXPECT_EQ(holder.SaveConfigurations(L"ignored"), 1);
}

} // namespace

TEST(ConnectionStore, AnEmptyHolderWritesOnlyTheCountOfOne)
{
    Save({});
    // No records plus one gives "1".
    EXPECT_EQ(Read(L"FTP\\Count", L""), L"1");
    EXPECT_EQ(Read(L"FTP\\Entry1", Key::kConnectionName), L"");
    EXPECT_TRUE(Loaded().empty());
}

TEST(ConnectionStore, ConnectionsAreNumberedInCodeUnitOrderAndCountedPlusOne)
{
    Save({L"b", L"A", L"a"});
    // Three records are counted as 4, so a reader goes from 1 up to, but not including, the count.
    // Upper case sorts before lower case, hence A, a, b.
    EXPECT_EQ(Read(L"FTP\\Count", L""), L"4");
    EXPECT_EQ(Read(L"FTP\\Entry1", Key::kConnectionName), L"A");
    EXPECT_EQ(Read(L"FTP\\Entry2", Key::kConnectionName), L"a");
    EXPECT_EQ(Read(L"FTP\\Entry3", Key::kConnectionName), L"b");
    EXPECT_EQ(Read(L"FTP\\Entry3", Key::kHostName), L"b.example");
    EXPECT_EQ(Read(L"FTP\\Entry4", Key::kConnectionName), L"");
}

TEST(ConnectionStore, ThePasswordGoesOnlyThroughTheProtectedCalls)
{
    Save({L"site"});
    EXPECT_EQ(Store().ReadSecureString(L"FTP\\Entry1", Key::kPassword), L"secret of site");
    // A plain read must not show the clear text; what it returns instead is left open.
    EXPECT_NE(Read(L"FTP\\Entry1", Key::kPassword), L"secret of site");
}

TEST(ConnectionStore, ALoadGivesBackEveryValueAndAllThirteenKeys)
{
    Save({L"one", L"two"});
    CConfigurations holder(nullptr);
    holder.LoadConfigurations({});
    ASSERT_EQ(Names(holder), (std::vector<std::wstring>{L"one", L"two"}));
    const CConnectionRecord* two = holder.FindConfig(L"two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetProperty(Key::kPassword), L"secret of two");
    EXPECT_EQ(two->GetProperty(Key::kHostName), L"two.example");
    EXPECT_EQ(two->GetProperty(Key::kConnectionType), L"FTP");
    std::vector<std::wstring> keys;
    for (const auto& property : two->GetProperties())
        keys.push_back(property.first);
    std::vector<std::wstring> expected = kAllKeys;
    // Sorted with the code unit comparison, since the record lists its properties in that order.
    std::sort(expected.begin(), expected.end(), SCodeUnitLess());
    EXPECT_EQ(keys, expected);
    // The record is looked up by its address, so this also shows that it is filed under its own
    // name.
    EXPECT_EQ(holder.GetConfigName(two), L"two");
}

// Five records, then two: the second save rewrites entries 1 and 2 and sets the count to 3.
// Entries 3 to 5 keep their old content, but a load stops after entry 2.
TEST(ConnectionStore, AShorterSaveLeavesTheSectionsBeyondItWhichNoLoadReaches)
{
    Save({L"1", L"2", L"3", L"4", L"5"});
    Save({L"x", L"y"});
    EXPECT_EQ(Read(L"FTP\\Count", L""), L"3");
    for (const wchar_t* section : {L"FTP\\Entry3", L"FTP\\Entry4", L"FTP\\Entry5"})
        EXPECT_FALSE(Read(section, Key::kConnectionName).empty()) << section;
    EXPECT_EQ(Loaded(), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(ConnectionStore, TheHigherNumberedOfTwoEntriesWithOneNameWins)
{
    // Written by hand, because a holder keeps one record per name and could not save such a pair.
    // A count of 3 makes the load read entries 1 and 2, and the later one replaces the earlier.
    Store().WriteString(L"FTP\\Count", L"", L"3");
    for (const auto& [section, host] : {std::pair{L"FTP\\Entry1", L"old"}, {L"FTP\\Entry2", L"new"}}) {
        Store().WriteString(section, Key::kConnectionName, L"site");
        Store().WriteString(section, Key::kHostName, host);
    }
    CConfigurations holder(nullptr);
    holder.LoadConfigurations({});
    ASSERT_EQ(Names(holder), std::vector<std::wstring>{L"site"});
    EXPECT_EQ(holder.FindConfig(L"site")->GetProperty(Key::kHostName), L"new");
    // Keys that the entry lacks are there, and empty.
    EXPECT_EQ(holder.FindConfig(L"site")->GetProperties().size(), kAllKeys.size());
    EXPECT_EQ(holder.FindConfig(L"site")->GetProperty(Key::kPortNumber), L"");
}

// The type is stored and loaded as plain text. A second save from the loaded holder shows that the
// unfamiliar connection keeps its place and its type through a whole round trip.
TEST(ConnectionStore, AConnectionOfAnUnknownTypeStaysStoredAmongTheOthers)
{
    CConfigurations saved(nullptr);
    saved.AddConfig(Record(L"a", L"FTP"));
    saved.AddConfig(Record(L"b", L"WebDAV"));
    saved.AddConfig(Record(L"c", L"SFTP"));
    saved.SaveConfigurations({});

    CConfigurations loaded(nullptr);
    loaded.LoadConfigurations({});
    EXPECT_EQ(Names(loaded), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(loaded.FindConfig(L"b")->GetProperty(Key::kConnectionType), L"WebDAV");
    loaded.SaveConfigurations({});
    EXPECT_EQ(Read(L"FTP\\Entry2", Key::kConnectionType), L"WebDAV");
    EXPECT_EQ(Read(L"FTP\\Count", L""), L"4");
}

TEST(ConnectionStore, ACountThatIsMissingNoNumberZeroOrOneLoadsNothing)
{
    // A valid entry is present throughout, so an empty result can come from the count alone.
    Store().WriteString(L"FTP\\Entry1", Key::kConnectionName, L"site");
    for (const wchar_t* count : {L"", L"many", L"0", L"1", L"-3"}) {
        Store().WriteString(L"FTP\\Count", L"", count);
        EXPECT_TRUE(Loaded().empty()) << count;
    }
    // The lowest count that reaches an entry: 2 stands for one connection.
    Store().WriteString(L"FTP\\Count", L"", L"2");
    EXPECT_EQ(Loaded(), std::vector<std::wstring>{L"site"});
}

TEST(ConnectionStore, ALoadReplacesWhatTheHolderHeld)
{
    Save({L"stored"});
    CConfigurations holder(nullptr);
    // This record was not saved, so it must be gone after the load rather than be merged with the
    // stored one.
    holder.AddConfig(Record(L"unsaved"));
    holder.LoadConfigurations({});
    EXPECT_EQ(Names(holder), std::vector<std::wstring>{L"stored"});
}
