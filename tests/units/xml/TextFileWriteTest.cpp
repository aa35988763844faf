#include "Lib/XML/TextFileWrite.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

QByteArray Written(const QTemporaryDir& folder, int encoding, const std::vector<std::wstring>& texts)
{
    const std::wstring path = folder.filePath("out.txt").toStdWString();
    CTextFileWrite file(path.c_str(), encoding);
    EXPECT_TRUE(file.IsOpen());
    for (const std::wstring& text : texts)
        EXPECT_TRUE(file.Write(text.c_str()));
    EXPECT_TRUE(file.Close());
    QFile written(QString::fromStdWString(path));
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

TEST(TextFileWrite, WritesEachEncodingWithItsMark)
{
    const std::wstring emoji = QString::fromUtf8("\xF0\x9F\x98\x80").toStdWString();
    const std::wstring loneHigh = QString(QChar(0xD83D)).toStdWString();
    struct SCase {
        int encoding;
        std::wstring text;
        QByteArray bytes;
    };
    const std::vector<SCase> cases = {
        {CTextFileWrite::kBigEndianUtf16, L"A\u00e9", QByteArray("\xFE\xFF\0A\0\xE9", 6)},
        {CTextFileWrite::kLittleEndianUtf16, L"A\u00e9",
         QByteArray("\xFF\xFE"
                    "A\0\xE9\0",
                    6)},
        {CTextFileWrite::kBigEndianUtf16, emoji, QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
        {CTextFileWrite::kUtf8WithMark, L"A\u00e9\u20ac",
         "\xEF\xBB\xBF"
         "A\xC3\xA9\xE2\x82\xAC"},
        // A pair of surrogates is one character, and a lone half is none: neither may reach UTF-8 as it is.
        {CTextFileWrite::kUtf8WithMark, emoji, "\xEF\xBB\xBF\xF0\x9F\x98\x80"},
        {CTextFileWrite::kUtf8WithMark, loneHigh + L"x", "\xEF\xBB\xBF\xEF\xBF\xBDx"},
        {CTextFileWrite::kUtf8WithMark, L"x" + loneHigh, "\xEF\xBB\xBFx\xEF\xBF\xBD"},
        {106, L"A\u00e9", "A\xC3\xA9"},
        {4, L"A\u00e9", "A\xE9"},
    };
    QTemporaryDir folder;
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.encoding);
        EXPECT_EQ(Written(folder, test.encoding, {test.text}).toHex(' '), test.bytes.toHex(' '));
    }
}

TEST(TextFileWrite, BufferBoundariesLoseNothing)
{
    QTemporaryDir folder;
    for (const int size : {1021, 1022, 1023, 1500, 2046, 3000}) {
        SCOPED_TRACE(size);
        std::wstring text;
        for (int i = 0; i < size; ++i)
            text += wchar_t(L'a' + i % 26);
        // Written in pieces of awkward lengths, so that pieces straddle the buffer's end.
        std::vector<std::wstring> pieces;
        for (size_t from = 0; from < text.size(); from += 7)
            pieces.push_back(text.substr(from, 7));
        const QByteArray bytes = Written(folder, CTextFileWrite::kUtf8WithMark, pieces);
        EXPECT_EQ(bytes, "\xEF\xBB\xBF" + QString::fromStdWString(text).toUtf8());
    }
}

TEST(TextFileWrite, ReportsWhatTheFileRefused)
{
    {
        CTextFileWrite file(L"/dev/full", CTextFileWrite::kBigEndianUtf16);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write(L"fits in the buffer"));
        EXPECT_FALSE(file.Close());
    }
    {
        CTextFileWrite file(L"/dev/full", CTextFileWrite::kBigEndianUtf16);
        const std::wstring text(600, L'x');
        EXPECT_FALSE(file.Write(text.c_str()));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.Write(L"y"));
        EXPECT_FALSE(file.Close());
    }
    QTemporaryDir folder;
    const std::wstring missing = folder.filePath("no/such/file").toStdWString();
    CTextFileWrite file(missing.c_str(), CTextFileWrite::kBigEndianUtf16);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write(L"x"));
}

} // namespace
