#include "Lib/XML/XMLParser.h"
#include "Lib/XML/XmlError.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(XMLParser, MissingFileRaisesTheXmlError)
{
    QTemporaryDir folder;
    CXMLParser parser;
    try {
        parser.Open(folder.filePath("missing.xml").toStdWString(), 1);
        FAIL() << "no error";
    } catch (const QB::XML::CXmlError& error) {
        EXPECT_EQ(error.GetMessage(), L"Xml exception: Cannot open xml file");
        EXPECT_EQ(error.GetLine(), 118);
        EXPECT_EQ(error.GetFile(), "Lib/XML/XMLParser");
    }
}

TEST(XMLParser, QueriesAppendStringsOrSerialisedElements)
{
    CXMLParser parser;
    parser.SetEntities({{QStringLiteral("eacute"), QChar(0xE9)}});
    parser.Open(L"<r><e a='1'><s>&eacute;</s></e><e a='2'/><f/></r>", 0);

    std::vector<std::wstring> out = {L"kept"};
    parser.Query(out, L"/r/e/@a", 1);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"kept", L"1", L"2"}));

    std::vector<std::wstring> elements;
    parser.Query(elements, L"/r/e", 0);
    EXPECT_EQ(elements, (std::vector<std::wstring>{L"<e a=\"1\">\n    <s>\u00e9</s>\n</e>", L"<e a=\"2\"/>"}));

    std::vector<std::wstring> bound;
    parser.BindVariable(L"v", L"2");
    parser.Query(bound, L"/r/e[@a = $v]/@a", 1);
    parser.BindVariable(L"v", L"2'] | /r/e[@a = '1");
    parser.Query(bound, L"/r/e[@a = $v]/@a", 1);
    EXPECT_EQ(bound, (std::vector<std::wstring>{L"2"}));

    EXPECT_THROW(parser.Query(bound, L"/r/[", 1), QB::XML::CXmlError);
    EXPECT_THROW(parser.Open(L"<r>", 0), QB::XML::CXmlError);
}

} // namespace
