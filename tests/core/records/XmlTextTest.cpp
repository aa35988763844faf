#include "Explorer/Common/XmlText.h"
#include "Explorer/Common/PropertyListWriter.h"

#include <gtest/gtest.h>

#include <thread>

TEST(XmlText, EscapesMarkupAndNamedCharactersInOneCall)
{
    const struct {
        std::wstring text;
        std::wstring escaped;
    } cases[] = {
        {L"", L""},
        {L"a&b<c>\"d'", L"a&amp;b&lt;c&gt;&quot;d&apos;"},
        {L"&lt;", L"&amp;lt;"},
        {L"\u00a0\u00e9\u00fe\u20ac", L"&nbsp;&eacute;&thorn;&euro;"},
        {L"\u00a9\u00ae\u2122\u0192\u2030", L"&copy;&reg;&trade;&fnof;&permil;"},
        {L"\u00a0\u00ff", L"&nbsp;&yuml;"},
        // The soft hyphen has no entry; nor has anything above 255 but the five named ones.
        {L"a\u00adb", L"a\u00adb"},
        {L"\u0100\u20ad\u65e5\U0001F600", L"\u0100\u20ad\u65e5\U0001F600"},
        {L"plain text 123", L"plain text 123"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(EscapeXmlText(row.text), row.escaped);
        std::wstring inPlace = row.text;
        EscapeXmlTextInPlace(inPlace);
        EXPECT_EQ(inPlace, row.escaped);
    }
}

TEST(XmlText, TheTableHoldsTheLatinOneRangeButTheSoftHyphenAfterTheMarkup)
{
    const std::vector<SXmlEntity>& table = GetXmlEntityTable();
    ASSERT_EQ(table.size(), 104u);
    EXPECT_EQ(table.front().text, L"&amp;");
    std::vector<wchar_t> expected = {38, 39, 60, 62, 34, 174, 8482, 169};
    for (wchar_t character = 160; character <= 255; ++character)
        if (character != 169 && character != 173 && character != 174)
            expected.push_back(character);
    expected.insert(expected.end(), {402, 8240, 8364});
    for (size_t index = 0; index < table.size(); ++index) {
        EXPECT_EQ(table[index].character, expected[index]) << index;
        EXPECT_EQ(table[index].text.front(), L'&');
        EXPECT_EQ(table[index].text.back(), L';');
    }
}

TEST(XmlText, TheTableIsBuiltOnceWhenThreadsArriveTogether)
{
    const std::vector<SXmlEntity>* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &GetXmlEntityTable(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto* table : seen)
        EXPECT_EQ(table, &GetXmlEntityTable());
}

TEST(PropertyList, EveryElementHasItsExactForm)
{
    std::wstring out;
    CPropertyListWriter writer(out, L"Q&A");
    writer.BeginGroup(L"Group");
    writer.AddEdit(L"Name", L"a<b", CPropertyListWriter::EFlag::ReadOnly);
    writer.AddEdit(L"Password", L"x", CPropertyListWriter::EFlag::Password);
    writer.AddEdit(L"Host", L"h", CPropertyListWriter::EFlag::None);
    writer.AddFileOrFolder(L"Local Folder", L"C:\\w", L"*", true);
    writer.AddFileOrFolder(L"Key", L"k", L"*.pem", false);
    writer.AddList(L"Transfer Type", L"Auto", {L"Auto", L"A&B"}, CPropertyListWriter::EFlag::None);
    writer.AddCheckBox(L"Passive Mode", 7);
    writer.AddCheckBox(L"Recursive", 0);
    writer.EndGroup();
    writer.Finish();

    const std::wstring expected =
        L"<properties>\r\n"
        L"<headercombo value = \"Q&amp;A\">\r\n</headercombo>\r\n"
        L"<proplist>\r\n"
        L"<prop name = \"Group\" value = \"\" description = \"Group\">\r\n"
        L"<prop type=\"edit\" name = \"Name\" value = \"a&lt;b\" description = \"Name\" readonly = \"true\"/>\r\n"
        L"<prop type=\"edit\" name = \"Password\" value = \"x\" description = \"Password\" password = \"true\"/>\r\n"
        L"<prop type=\"edit\" name = \"Host\" value = \"h\" description = \"Host\"/>\r\n"
        L"<prop type = \"file_folder_edit\" name = \"Local Folder\" value = \"C:\\w\" description = \"Local Folder\" "
        L"filter=\"*\" folder = \"true\"/>\r\n"
        L"<prop type = \"file_folder_edit\" name = \"Key\" value = \"k\" description = \"Key\" filter=\"*.pem\"/>\r\n"
        L"<prop type=\"list\" name = \"Transfer Type\" value = \"Auto\" description = \"Transfer Type\">\r\n"
        L"<item value = \"Auto\"/><item value = \"A&amp;B\"/></prop>"
        L"<prop type=\"checkbox\" name = \"Passive Mode\" value = \"1\" description = \"Passive Mode\"/>\r\n"
        L"<prop type=\"checkbox\" name = \"Recursive\" value = \"0\" description = \"Recursive\"/>\r\n"
        L"</prop>"
        L"</proplist>\r\n"
        L"</properties>";
    EXPECT_EQ(out, expected);
}

TEST(PropertyList, NothingToShowIsAnEmptyListUnderTheTitle)
{
    std::wstring out;
    CPropertyListWriter writer(out, L"FTP/SFTP Servers");
    writer.Finish();
    EXPECT_EQ(out, L"<properties>\r\n<headercombo value = \"FTP/SFTP Servers\">\r\n</headercombo>\r\n<proplist>\r\n"
                   L"</proplist>\r\n</properties>");
}
