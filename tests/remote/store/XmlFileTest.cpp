/*
 * Checks that connection records survive being saved as XML and loaded again. The fixture points
 * one CConfigureLoadSave at a path in a temporary folder. The tests give it a holder's entries
 * through SaveXml, compare the raw text on disk where its exact form matters, and fill a holder
 * again through LoadXml. A failed save and a failed load are covered too, with what they leave on
 * disk and in the holder.
 */
#include "Explorer/Store/Configurations.h"
#include "Explorer/Store/ConfigureLoadSave.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

class ConfigurationFile : public testing::Test {
protected:
    ConfigurationFile() { m_loader.SetFileName(m_path.toStdWString()); }

    /// The file as text, and whether it began with the big-endian byte-order mark.
    QString Text(bool* hasMark = nullptr) const
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (hasMark)
            *hasMark = bytes.startsWith("\xFE\xFF");
        // The first two bytes are the mark and are cut off, so that the text compared starts with
        // the declaration. The rest is read as big-endian whether or not the mark was there, which
        // is why hasMark is reported apart.
        return QTextCodec::codecForName("UTF-16BE")->toUnicode(bytes.mid(2));
    }

    QTemporaryDir m_folder;
    // Members are built in the order of declaration: the folder has to come before the path made
    // from it, and both are ready when the constructor's body hands the path to the loader.
    const QString m_path = m_folder.path() + "/FTPConfiguration.xml";
    CConfigureLoadSave m_loader;
};

CConnectionRecord* Record(const std::wstring& name, const std::wstring& host)
{
    auto* record = new CConnectionRecord;
    record->SetProperty(Key::kConnectionName, name);
    record->SetProperty(Key::kHostName, host);
    // Set although it is empty, so that the property exists and is written as a Parameter with an
    // empty Value.
    record->SetProperty(Key::kPassword, L"");
    return record;
}

} // namespace

TEST_F(ConfigurationFile, AnEmptyListIsTheDeclarationAndTheOuterElement)
{
    CConfigurations holder(nullptr);
    ASSERT_TRUE(m_loader.SaveXml(holder.GetEntries()));
    bool hasMark = false;
    EXPECT_EQ(Text(&hasMark), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Configurations>\r\n</Configurations>");
    EXPECT_TRUE(hasMark);
}

TEST_F(ConfigurationFile, ConnectionsAreWrittenEscapedAndReadBackAsTheyWere)
{
    CConfigurations saved(nullptr);
    saved.AddConfig(Record(L"a&b", L"caf\u00e9.example"));
    saved.AddConfig(Record(L"O'Brien's \"site\"", L"<host>"));
    saved.AddConfig(Record(L"\u65e5\u672c", L"x"));
    ASSERT_TRUE(m_loader.SaveXml(saved.GetEntries()));
    const QString text = Text();
    EXPECT_TRUE(text.contains("<Config Name=\"a&amp;b\">\r\n"
                              "<Parameter Name=\"Connection Name\" Value=\"a&amp;b\"/>\r\n"
                              "<Parameter Name=\"Host Name\" Value=\"caf&eacute;.example\"/>\r\n"
                              "<Parameter Name=\"Password\" Value=\"\"/>\r\n"
                              "</Config>\r\n"))
        << text.toStdString();

    CConfigurations loaded(nullptr);
    // Loading replaces what the holder had: this record must be missing from the names below.
    loaded.AddConfig(Record(L"stale", L"gone"));
    ASSERT_EQ(m_loader.LoadXml(&loaded), 1);
    std::vector<std::wstring> names;
    loaded.GetConfigNames(names);
    // The names come back sorted, not in the order of adding: "O" (0x4F) is before "a" (0x61), and
    // both are before U+65E5.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"O'Brien's \"site\"", L"a&b", L"\u65e5\u672c"}));
    for (const std::wstring& name : names) {
        SCOPED_TRACE(QString::fromStdWString(name).toStdString());
        EXPECT_EQ(loaded.FindConfig(name)->GetProperties(), saved.FindConfig(name)->GetProperties());
    }
}

TEST_F(ConfigurationFile, AFileThatCannotBeMadeOrReadLeavesNothing)
{
    m_loader.SetFileName((m_folder.path() + "/missing/FTPConfiguration.xml").toStdWString());
    CConfigurations holder(nullptr);
    holder.AddConfig(Record(L"site", L"example.org"));
    // The folder "missing" does not exist, and saving must fail instead of creating it.
    EXPECT_FALSE(m_loader.SaveXml(holder.GetEntries()));
    EXPECT_FALSE(QFile::exists(m_folder.path() + "/missing/FTPConfiguration.xml"));
    EXPECT_EQ(m_loader.LoadXml(&holder), 0);
    // A load that fails still empties the holder, so the earlier record is gone.
    EXPECT_EQ(holder.FindConfig(L"site"), nullptr);
}
