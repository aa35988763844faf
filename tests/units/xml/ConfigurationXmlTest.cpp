/*
 * Saves lists of connections as XML and loads them back, both through the free functions and
 * through CConfigureLoadSave, which remembers the file name. MakeEntries builds a list from plain
 * pairs and Contents turns one back into plain maps for comparison. The tests hold the writer to
 * an exact layout in big-endian UTF-16, while the reader must also accept files written by hand. A
 * load first discards what the target held, so a failed one leaves it empty. Each test works in a
 * temporary folder of its own, which is removed afterwards.
 */
#include "Explorer/Store/ConfigurationXml.h"
#include "Explorer/Store/ConfigureLoadSave.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

using CList = std::vector<std::pair<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>>>;

// The entries own their records through pointers, which is why the list is built here and cannot
// be written as a plain initialiser. A name given twice would keep only its last record.
CConfigurations::CEntries MakeEntries(const CList& list)
{
    CConfigurations::CEntries entries;
    for (const auto& [name, properties] : list) {
        auto record = std::make_unique<CConnectionRecord>();
        for (const auto& [key, value] : properties)
            record->SetProperty(key, value);
        entries[name] = std::move(record);
    }
    return entries;
}

// Comparing the entries directly would compare the addresses of the records. Copying into ordered
// maps compares the values and leaves the order of the properties out of it.
std::map<std::wstring, std::map<std::wstring, std::wstring>> Contents(const CConfigurations::CEntries& entries)
{
    std::map<std::wstring, std::map<std::wstring, std::wstring>> contents;
    for (const auto& [name, record] : entries)
        contents[name] = {record->GetProperties().begin(), record->GetProperties().end()};
    return contents;
}

class ConfigurationXml : public testing::Test {
protected:
    std::wstring Path(const QString& name = QStringLiteral("FTPConfiguration.xml")) const
    {
        return m_folder.filePath(name).toStdWString();
    }

    // A file that cannot be opened reads as empty, so a comparison of its contents fails instead
    // of the read itself.
    QByteArray Bytes(const std::wstring& path) const
    {
        QFile file(QString::fromStdWString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file's text after its byte-order mark, which must be the big-endian one.
    QString Text(const std::wstring& path) const
    {
        const QByteArray bytes = Bytes(path);
        // EXPECT and not ASSERT, because a fatal check can only return from a function without a
        // result.
        EXPECT_TRUE(bytes.startsWith("\xFE\xFF"));
        return QTextCodec::codecForName("UTF-16BE")->toUnicode(bytes.mid(2));
    }

    // A fatal check in here leaves only this helper, and the test that called it carries on.
    // Existing contents are replaced.
    void WriteFile(const std::wstring& path, const QByteArray& bytes) const
    {
        QFile file(QString::fromStdWString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_folder;
};

TEST_F(ConfigurationXml, EverySavedListLoadsBackEqual)
{
    const std::wstring emoji = QString::fromUtf8("\xF0\x9F\x98\x80").toStdWString();
    // An XML parser turns raw tabs and line breaks in an attribute into spaces, so these must be
    // written as character references. Text that already looks like an entity needs its ampersand
    // escaped, or &amp;eacute; would come back as a letter. Names that differ only in case stay
    // separate.
    const std::vector<CList> lists = {
        {},
        {{L"a&b", {{Key::kHostName, L"ftp.example.org"}, {Key::kPortNumber, L"21"}}}},
        {{L"it's", {{Key::kUserName, L"o'neil"}, {Key::kPassword, L"p\"w<>&'"}}}},
        {{L"Caf\u00e9 \u00fc\u00df", {{Key::kRemoteFolder, L"/r\u00e9sum\u00e9/\u20ac\u2122\u00a0\u00ad"}}}},
        {{L"tabs\tin\r\nname", {{Key::kPassword, L"a\tb\r\nc\nd\re  "}, {Key::kLocalFolder, L" lead"}}}},
        {{L"entities", {{Key::kPassword, L"&amp;&eacute;&#233;&unknown;"}}}},
        {{L"\u65e5\u672c" + emoji, {{Key::kUserName, emoji}}}, {L"", {{Key::kHostName, L""}}}},
        {{L"one", {{Key::kHostName, L"h1"}}}, {L"two", {}}, {L"Two", {{L"Odd <key> & \"more\"", L"v"}}}},
    };
    for (const CList& list : lists) {
        const CConfigurations::CEntries saved = MakeEntries(list);
        SCOPED_TRACE(testing::PrintToString(Contents(saved)));
        ASSERT_TRUE(SaveConfigurationXml(Path(), saved));
        // The target begins with a leftover entry, so equality also proves that loading replaces
        // the list and does not add to it.
        CConfigurations::CEntries loaded = MakeEntries({{L"left over", {}}});
        ASSERT_EQ(ReadConfigurationXml(Path(), loaded), 1);
        EXPECT_EQ(Contents(loaded), Contents(saved));
    }
}

TEST_F(ConfigurationXml, LoaderUsesTheFileItIsGiven)
{
    // Both configurations are given a pointer to the loader, so it is declared first and destroyed
    // last.
    CConfigureLoadSave loader;
    CConfigurations saved(&loader);
    saved.AddEmptyConfig(L"a&b");
    saved.SetConfigParam(L"a&b", Key::kConnectionName, L"a&b");
    saved.SetConfigParam(L"a&b", Key::kPassword, L"p\u00e9\tw");
    saved.AddEmptyConfig(L"it's");
    loader.SetFileName(Path());
    ASSERT_TRUE(loader.SaveXml(saved.GetEntries()));

    CConfigurations loaded(&loader);
    loaded.AddEmptyConfig(L"stale");
    EXPECT_EQ(loader.LoadXml(&loaded), 1);
    EXPECT_EQ(Contents(loaded.GetEntries()), Contents(saved.GetEntries()));

    // The root element is never closed. The load returns 0, and the entries loaded just before are
    // gone as well.
    WriteFile(Path(), "<Configurations>");
    EXPECT_EQ(loader.LoadXml(&loaded), 0);
    EXPECT_TRUE(loaded.GetEntries().empty());
    loader.SetFileName(Path(QStringLiteral("no/such/folder.xml")));
    EXPECT_FALSE(loader.SaveXml(saved.GetEntries()));
}

// Pins the text exactly: lines end in CR LF except the last, which has no line end. Entries come
// out sorted by name with capitals first, so "A" precedes "a&b" although it was added second.
TEST_F(ConfigurationXml, FileHasTheFixedLayout)
{
    ASSERT_TRUE(SaveConfigurationXml(Path(), {}));
    EXPECT_EQ(Text(Path()), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Configurations>\r\n</Configurations>");

    // The accented letters become &eacute;, which XML does not define by itself, so the reader has
    // to know such names. The tab becomes &#9;.
    const auto entries =
        MakeEntries({{L"a&b", {{Key::kHostName, L"\u00e9t\u00e9\t"}, {Key::kPortNumber, L"21"}}}, {L"A", {}}});
    ASSERT_TRUE(SaveConfigurationXml(Path(), entries));
    EXPECT_EQ(Text(Path()), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                            "<Configurations>\r\n"
                            "<Config Name=\"A\">\r\n"
                            "</Config>\r\n"
                            "<Config Name=\"a&amp;b\">\r\n"
                            "<Parameter Name=\"Host Name\" Value=\"&eacute;t&eacute;&#9;\"/>\r\n"
                            "<Parameter Name=\"Port Number\" Value=\"21\"/>\r\n"
                            "</Config>\r\n"
                            "</Configurations>");
}

TEST_F(ConfigurationXml, HandWrittenFilesPairEachValueWithItsOwnName)
{
    // A parameter without a value or without a name is dropped and must not shift the pairing: A
    // does not receive the b that belongs to B. Two Config elements with the same name are merged,
    // so x ends up with both K and L. Under a foreign root nothing is read, yet the load counts as
    // a success because the XML is well formed.
    const std::vector<std::pair<QString, std::map<std::wstring, std::map<std::wstring, std::wstring>>>> cases = {
        {"<Configurations><Config Name='c'><Parameter Name='A'/><Parameter Name='B' Value='b'/>"
         "<Parameter Value='x'/><Parameter Name='C' Value='c'/></Config></Configurations>",
         {{L"c", {{L"B", L"b"}, {L"C", L"c"}}}}},
        {"<?xml version='1.0' encoding='UTF-8'?><Configurations><Config Name='x'><Parameter Name='K' Value='1'/>"
         "</Config><Config Name='x'><Parameter Name='L' Value='2'/></Config></Configurations>",
         {{L"x", {{L"K", L"1"}, {L"L", L"2"}}}}},
        {"<Configurations><Config Name=\"q&quot;'&apos;\"><Parameter Name='K' Value='&lt;&szlig;&#x263A;'/>"
         "</Config></Configurations>",
         {{L"q\"''", {{L"K", L"<\u00df\u263a"}}}}},
        {"<Other><Config Name='c'/></Other>", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        WriteFile(Path(), text.toUtf8());
        CConfigurations::CEntries loaded;
        ASSERT_EQ(ReadConfigurationXml(Path(), loaded), 1);
        EXPECT_EQ(Contents(loaded), expected);
    }
}

TEST_F(ConfigurationXml, UnreadableFilesGiveNothing)
{
    // The second text contains a complete Config before the missing end tag, yet nothing of it may
    // be kept. The last is UTF-16 cut off in the middle of a character; its length is given
    // because the zero bytes would otherwise end the string early.
    const std::vector<QByteArray> malformed = {
        "",
        "<Configurations><Config Name='c'><Parameter Name='K' Value='v'/></Config>",
        "<Configurations><Config Name='c'><Parameter Name='K' Value='&nosuch;'/></Config></Configurations>",
        "<Configurations><Config Name='a&b'/></Configurations>",
        QByteArray("\xFE\xFF\x00<\x00", 5),
    };
    for (const QByteArray& bytes : malformed) {
        SCOPED_TRACE(bytes.toStdString());
        WriteFile(Path(), bytes);
        CConfigurations::CEntries loaded = MakeEntries({{L"old", {{Key::kHostName, L"h"}}}});
        EXPECT_EQ(ReadConfigurationXml(Path(), loaded), 0);
        EXPECT_TRUE(loaded.empty());
    }
    // A file that does not exist counts as a failed load, so it clears the old entries too.
    CConfigurations::CEntries loaded = MakeEntries({{L"old", {}}});
    EXPECT_EQ(ReadConfigurationXml(Path(QStringLiteral("missing.xml")), loaded), 0);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(ReadConfigurationXml(L"", loaded), 0);
}

TEST_F(ConfigurationXml, SaveFailsWhenTheFileRefusesWrites)
{
    const auto small = MakeEntries({{L"c", {{Key::kHostName, L"h"}}}});
    CList many;
    // About 98 characters for each connection at two bytes each make close to 10,000 bytes,
    // against a few hundred for the small list. A small text can sit in a buffer until the file is
    // flushed or closed, so a refusal must be noticed there as well as during the writing.
    for (int i = 0; i < 50; ++i)
        many.push_back({L"connection " + std::to_wstring(i), {{Key::kHostName, L"host.example.org"}}});
    const auto large = MakeEntries(many);

    EXPECT_FALSE(SaveConfigurationXml(Path(QStringLiteral("no/such/folder/c.xml")), small));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("no")));
    // The device takes the file open but refuses every byte, as a full disk does.
    EXPECT_FALSE(SaveConfigurationXml(L"/dev/full", small));
    EXPECT_FALSE(SaveConfigurationXml(L"/dev/full", large));
    // This device accepts everything, which shows that the failures above come from the refused
    // bytes and not from saving to a device or from the size of the list.
    EXPECT_TRUE(SaveConfigurationXml(L"/dev/null", large));
}

// The file holds passwords, so nobody but its owner may read it, whether the save creates it or
// overwrites it.
TEST_F(ConfigurationXml, FileIsTheOwnersAlone)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto entries = MakeEntries({{L"c", {{Key::kPassword, L"secret"}}}});

    ASSERT_TRUE(SaveConfigurationXml(Path(QStringLiteral("new.xml")), entries));
    // Qt also reports the rights of the current user, which repeat those of the owner here, so
    // they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(m_folder.filePath("new.xml")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);

    // Opening an existing file leaves its permissions alone, so the save has to narrow them
    // itself; a mode applied only on creation would fail here.
    WriteFile(Path(QStringLiteral("old.xml")), "readable by all");
    ASSERT_TRUE(QFile::setPermissions(m_folder.filePath("old.xml"), shared));
    ASSERT_TRUE(SaveConfigurationXml(Path(QStringLiteral("old.xml")), entries));
    EXPECT_EQ(QFile::permissions(m_folder.filePath("old.xml")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);
}

} // namespace
