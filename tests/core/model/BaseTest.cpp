/*
 * Checks the base classes of the explorer's model through the test file system and test data of
 * the fixture: names, default answers, lookup in lists and the passing of events to handlers. An
 * event called on the file system has its arguments checked first and then goes to the registered
 * handlers, where a counting handler shows how often it arrived. Data objects have an owner who
 * must release them, and the count of live objects shows whether that happened.
 */
#include "ModelFixture.h"

#include "Explorer/Common/Exceptions.h"

#include <QDateTime>

using QB::Explorer::CAbstractData;
using QB::Explorer::IFSEvents;

namespace {

/// Counts what reaches it; may release its sender on the first opened file.
class CCountingHandler : public IFSEvents {
public:
    // Takes the listing over: the objects are released and the list emptied, so the sender is left
    // without pointers to released objects.
    void OnItemsRefresh(CAbstractData*, CAbstractItems& fresh, int) override
    {
        ++calls;
        for (CAbstractData* item : fresh)
            item->Release();
        fresh.clear();
    }
    void OnItemRenamed(CAbstractData*, std::wstring, int) override { ++calls; }
    void OnItemsDeleted(CAbstractItems&) override { ++calls; }
    void OnItemCreateNew(CAbstractData*, std::wstring, int) override { ++calls; }
    void OnOpenFile(CAbstractData*, std::wstring path) override
    {
        ++calls;
        opened.push_back(path);
        // The pointer is cleared before the release, so a second opened file cannot release the
        // same sender again.
        if (releaseOnOpen)
            std::exchange(releaseOnOpen, nullptr)->Release();
    }
    void OnAddConnection(CAbstractData*, CConnectionRecord*) override { ++calls; }
    void OnConnectionStateChanged(int) override { ++calls; }
    void OnItemPropertyChanged(CAbstractData*) override { ++calls; }

    int calls = 0;
    std::vector<std::wstring> opened;
    // Null leaves the handler merely counting. Otherwise the file system must be on the heap,
    // because its Release deletes it.
    QB::Explorer::CAbstractFS* releaseOnOpen = nullptr;
};

} // namespace

// An empty name is refused by the constructor and by SetName alike, and the refused SetName leaves
// the old name "a" in place.
TEST(ModelDataObject, KeepsAName)
{
    EXPECT_THROW(CTestData(L"", 0), CEmptyStringException);
    CTestData data(L"a", 0);
    EXPECT_THROW(data.SetName(L""), CEmptyStringException);
    EXPECT_EQ(data.GetName(), L"a");
    data.SetName(L"b");
    EXPECT_EQ(data.GetName(), L"b");
    EXPECT_THROW(ValidateItem(nullptr), CNullException);
    EXPECT_NO_THROW(ValidateItem(&data));
}

TEST(ModelDataObject, BaseDefaults)
{
    CTestData folder(L"f", 1);
    CTestData file(L"x", 0);
    EXPECT_EQ(folder.GetItemType(), 1);
    EXPECT_EQ(file.GetItemType(), 2);
    EXPECT_EQ(file.IsLocal(), 0);

    CTestFS fs;
    EXPECT_EQ(fs.GetSize(&file), -1);
    // The date starts out valid, so an invalid one afterwards proves that the call reset it and
    // did not just leave it alone.
    QDateTime date = QDateTime::currentDateTime();
    fs.GetModified(date, &file);
    EXPECT_FALSE(date.isValid());
    date = QDateTime::currentDateTime();
    fs.GetCreated(date, &file);
    EXPECT_FALSE(date.isValid());
    EXPECT_THROW(fs.GetSize(nullptr), CNullException);
    EXPECT_EQ(fs.GetConnection(), nullptr);
    EXPECT_EQ(fs.GetDocumentURL(&file), L"");
}

// Name and kind must both match: the folder "a" is found at index 2 although a file "a" stands at
// 0, and "A" matches nothing. The probe is an object outside the list, so a hit cannot come from
// comparing pointers.
TEST(ModelFileSystemBase, FindsEntriesByExactNameAndKind)
{
    CTestFS fs;
    CTestData a(L"a", 0), folderA(L"a", 1), b(L"b", 0);
    CAbstractItems items{&a, &b, &folderA};
    struct {
        std::wstring name;
        int isFolder;
        int index;
    } const cases[] = {{L"a", 0, 0}, {L"a", 1, 2}, {L"A", 0, -1}, {L"b", 1, -1}, {L"c", 0, -1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fs.FindItemByName(items, row.name, row.isFolder), row.index);
        CTestData probe(row.name, row.isFolder);
        EXPECT_EQ(fs.FindItem(items, &probe), row.index);
    }
    CAbstractItems empty;
    EXPECT_EQ(fs.FindItem(empty, &a), -1);
    EXPECT_THROW(fs.FindItemByName(items, L"", 0), CEmptyStringException);
    EXPECT_THROW(fs.FindItem(items, nullptr), CNullException);
    // The search checks entries as it reaches them: b at index 0 is found before the null, while
    // looking for a runs into the null and throws.
    CAbstractItems withNull{&b, nullptr, &a};
    EXPECT_THROW(fs.FindItem(withNull, &a), CNullException);
    EXPECT_EQ(fs.FindItem(withNull, &b), 0);
}

// A second registration of the same handler is ignored, so one event gives one call and one
// removal is enough. Removing a handler that is not registered returns false.
TEST(ModelFileSystemBase, RegistersEachHandlerOnce)
{
    CTestFS fs;
    CCountingHandler handler, other;
    fs.AddEventsHandler(&handler);
    fs.AddEventsHandler(&handler);
    fs.OnConnectionStateChanged(1);
    EXPECT_EQ(handler.calls, 1);
    EXPECT_FALSE(fs.RemoveEventsHandler(&other));
    EXPECT_TRUE(fs.RemoveEventsHandler(&handler));
    EXPECT_FALSE(fs.RemoveEventsHandler(&handler));
    fs.OnConnectionStateChanged(1);
    EXPECT_EQ(handler.calls, 1);
}

TEST(ModelFileSystemBase, ChecksArgumentsBeforeAnyHandler)
{
    CTestFS fs;
    CCountingHandler handler;
    fs.AddEventsHandler(&handler);
    CTestData folder(L"f", 1);
    CAbstractItems empty;
    // Deleting nothing is no error and is not reported either, as the count of 0 below confirms.
    fs.OnItemsDeleted(empty);
    // The valid entry comes first, so a handler told before the whole list was checked would show
    // up in the count.
    CAbstractItems withNull{&folder, nullptr};
    EXPECT_THROW(fs.OnItemsDeleted(withNull), CNullException);
    EXPECT_THROW(fs.OnItemCreateNew(&folder, L"", 0), CEmptyStringException);
    EXPECT_THROW(fs.OnItemCreateNew(nullptr, L"n", 0), CNullException);
    EXPECT_THROW(fs.OnOpenFile(&folder, L""), CEmptyStringException);
    EXPECT_THROW(fs.OnOpenFile(nullptr, L"p"), CNullException);
    EXPECT_THROW(fs.OnAddConnection(&folder, nullptr), CNullException);
    EXPECT_THROW(fs.OnItemPropertyChanged(nullptr), CNullException);
    EXPECT_EQ(handler.calls, 0);

    CAbstractItems one{&folder};
    fs.OnItemsDeleted(one);
    fs.OnItemCreateNew(&folder, L"n", 0);
    EXPECT_EQ(handler.calls, 2);
}

// The first handler deletes the file system while OnOpenFile is still going through the handlers.
// The loop has to notice this and return without touching its members or the second handler.
TEST(ModelFileSystemBase, OpenFileStopsOnceAHandlerReleasedTheSender)
{
    bool released = false;
    auto* fs = new CTestFS;
    // The flag lives in the test and not in the file system, so it can still be read after the
    // deletion.
    fs->released = &released;
    CCountingHandler first, second;
    first.releaseOnOpen = fs;
    fs->AddEventsHandler(&first);
    fs->AddEventsHandler(&second);
    CTestData item(L"x", 0);
    fs->OnOpenFile(&item, L"copy/x");
    EXPECT_TRUE(released);
    EXPECT_EQ(first.opened, std::vector<std::wstring>{L"copy/x"});
    EXPECT_EQ(second.calls, 0);
}

TEST(ModelFileSystemBase, AListingThatNoHandlerTakesIsReleased)
{
    CTestFS fs;
    fs.disk[L"root"] = {{L"a", 0}, {L"b", 1}};
    CTestData folder(L"root", 1);
    CAbstractItems fresh = fs.Listing(L"root");
    fs.OnItemsRefresh(&folder, fresh, 0);
    EXPECT_TRUE(fresh.empty());
    // Three objects were alive before the call, the folder and two entries; only the folder on the
    // stack remains.
    EXPECT_EQ(CTestData::live, 1);
}

TEST(ModelFileSystemBase, SetManagerRefusesNull)
{
    CTestFS fs;
    EXPECT_THROW(fs.SetManager(nullptr), CNullException);
}
