/*
 * Checks the in-memory collection of connection records: lookup by name, order, renaming,
 * parameters and the hand-over to a loader. The holder takes over the records added to it, so the
 * tests create them with new and keep plain pointers just to compare identity. Most tests pass a
 * null loader; the last one passes a counting loader to see where saves and loads go.
 */
#include "Explorer/Store/Configurations.h"
#include "Explorer/Store/ConfigureLoadSave.h"

#include <gtest/gtest.h>

namespace {

// The caller gives the result to AddConfig, which takes ownership, so no test deletes it.
CConnectionRecord* Record(const std::wstring& name)
{
    auto* record = new CConnectionRecord;
    record->SetProperty(Key::kConnectionName, name);
    return record;
}

std::vector<std::wstring> Names(const CConfigurations& holder)
{
    std::vector<std::wstring> names;
    // The returned count must agree with the number of names filled in.
    const int count = holder.GetConfigNames(names);
    EXPECT_EQ(count, static_cast<int>(names.size()));
    return names;
}

/// A loader that only counts, to show which one the holder uses.
class CCountingLoader final : public IConfigureLoadSave {
public:
    bool SaveXml(const CConfigurations::CEntries&) override { return false; }
    int LoadXml(CConfigurations*) override { return 0; }
    int SaveToHostSettings(const CConfigurations::CEntries& entries) override
    {
        saved = entries.size();
        // An otherwise meaningless value, so the test can recognise it when the holder passes it
        // on.
        return 7;
    }
    int LoadFromHostSettings(CConfigurations*) override { return ++loads; }
    void SetFileName(std::wstring) override {}

    size_t saved = 0;
    int loads = 0;
};

} // namespace

TEST(ConnectionHolder, NamesAreUniqueAndKeptInCodeUnitOrder)
{
    CConfigurations holder(nullptr);
    for (const wchar_t* name : {L"b", L"A", L"a", L"ab", L"Ä"})
        holder.AddConfig(Record(name));
    CConnectionRecord* replacement = Record(L"a");
    holder.AddConfig(replacement);
    // Adding the same pointer again must not destroy the record it would replace, as that is the
    // record itself.
    holder.AddConfig(replacement);
    // Order goes by character code: A is 65, a is 97, b is 98 and Ä is 196, with "ab" right after
    // its beginning "a".
    EXPECT_EQ(Names(holder), (std::vector<std::wstring>{L"A", L"a", L"ab", L"b", L"Ä"}));
    EXPECT_EQ(holder.FindConfig(L"a"), replacement);
    EXPECT_EQ(holder.FindConfig(L"B"), nullptr);
}

TEST(ConnectionHolder, RenamingMovesTheVeryRecordUnlessANameIsTakenOrMissing)
{
    CConfigurations holder(nullptr);
    CConnectionRecord* first = Record(L"first");
    holder.AddConfig(first);
    holder.AddConfig(Record(L"second"));

    holder.RenameConfig(L"first", L"second");
    holder.RenameConfig(L"absent", L"third");
    EXPECT_EQ(Names(holder), (std::vector<std::wstring>{L"first", L"second"}));

    holder.RenameConfig(L"first", L"zeroth");
    EXPECT_EQ(Names(holder), (std::vector<std::wstring>{L"second", L"zeroth"}));
    EXPECT_EQ(holder.FindConfig(L"zeroth"), first);
    // Renaming changes the name under which the holder files the record, not the name property
    // inside it; updating that is up to the caller.
    EXPECT_EQ(first->GetProperty(Key::kConnectionName), L"first");
    EXPECT_EQ(holder.GetConfigName(first), L"zeroth");
}

TEST(ConnectionHolder, ParametersOfUnknownConnectionsChangeNothing)
{
    CConfigurations holder(nullptr);
    holder.AddConfig(Record(L"site"));
    holder.SetConfigParam(L"site", Key::kHostName, L"example.org");
    holder.SetConfigParam(L"other", Key::kHostName, L"elsewhere");
    // Starts filled, so the second lookup proves that an unknown connection empties the output
    // instead of leaving it.
    std::wstring value = L"stale";
    holder.GetParam(value, L"site", Key::kHostName);
    EXPECT_EQ(value, L"example.org");
    holder.GetParam(value, L"other", Key::kHostName);
    EXPECT_EQ(value, L"");
    holder.RemoveConfig(L"other");
    EXPECT_EQ(Names(holder), std::vector<std::wstring>{L"site"});

    CConnectionRecord foreign;
    EXPECT_EQ(holder.GetConfigName(&foreign), L"");
    holder.AddEmptyConfig(L"empty");
    EXPECT_TRUE(holder.FindConfig(L"empty")->GetProperties().empty());
    holder.RemoveConfig(L"site");
    holder.ClearConfigurations();
    EXPECT_TRUE(Names(holder).empty());
}

TEST(ConnectionHolder, AGivenLoaderIsUsedAndTheResultsPassedOn)
{
    // Lives outside the holder's scope: the holder does not own a loader it is given, and the
    // counts are read after it has gone.
    CCountingLoader loader;
    {
        CConfigurations holder(&loader);
        holder.AddConfig(Record(L"one"));
        holder.AddConfig(Record(L"two"));
        EXPECT_EQ(holder.SaveConfigurations(L"unused"), 7);
        EXPECT_EQ(holder.LoadConfigurations(L"unused"), 1);
    }
    EXPECT_EQ(loader.saved, 2u);
    EXPECT_EQ(loader.loads, 1);
}
