/*
 * Pins down the edge cases of the string and path helpers, the connection record, the exception
 * classes and the weak pointer. The tests are independent of each other and need neither the host
 * application nor a window. Where a test walks through a table, a failure prints the input
 * concerned.
 */
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"
#include "Lib/sweak_ptr.h"
#include "SDK/Exception.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(Strings, TrimRightLeavesATextOfNothingButTheCharactersAsItIs)
{
    // The characters are a set, so "C:\site\//" loses all three at its end. A text made of nothing
    // else stays whole, which keeps a root such as "/" from turning into an empty path.
    const struct {
        std::wstring text;
        std::wstring trimmed;
    } cases[] = {
        {L"C:\\site\\//", L"C:\\site"}, {L"\\\\", L"\\\\"}, {L"/", L"/"}, {L"", L""}, {L"a/b", L"a/b"},
    };
    for (const auto& item : cases) {
        std::wstring text = item.text;
        TrimRight(text, L"\\/");
        EXPECT_EQ(text, item.trimmed) << QString::fromStdWString(item.text).toStdString();
    }
}

TEST(Strings, NumbersAndComparisonsFollowQt)
{
    EXPECT_EQ(IntToWString(-5), L"-5");
    // The second argument is the base: 7*64 + 5*8 + 5 = 493, so 493 is "755" in octal, and
    // WStringToInt leads back.
    EXPECT_EQ(IntToWString(493, 8), L"755");
    EXPECT_EQ(IntToWString(255, 16), L"ff");
    // The whole text has to be a number. A caller cannot tell this 0 from the number zero.
    EXPECT_EQ(WStringToInt(L"12x", 10), 0);
    EXPECT_EQ(WStringToInt(L"755", 8), 493);
    EXPECT_EQ(WStringToInt(L"-21", 10), -21);
    EXPECT_EQ(CompareNoCase(L"abc", L"ABC"), 0);
    EXPECT_LT(CompareNoCase(L"abc", L"ABD"), 0);
    EXPECT_NE(CompareCaseSensitive(L"abc", L"ABC"), 0);
}

TEST(Strings, EightBitTextsEndAtTheFirstZeroAndLeaveTheLocaleAlone)
{
    // The length 5 keeps the zero and what follows it in the wide string; the conversion then
    // stops at the zero and gives "ab".
    const std::wstring withZero(L"ab\0cd", 5);
    EXPECT_EQ(ToEncoded8Bit(withZero, kUtf8), "ab");
    EXPECT_EQ(ToEncoded8Bit(L"é日", kUtf8), "\xC3\xA9\xE6\x97\xA5");
    EXPECT_EQ(FromEncoded8Bit(std::string("\xC3\xA9\xE6\x97\xA5"), kUtf8), L"é日");
    // In this encoding é is the single byte E9, where UTF-8 takes the two bytes C3 A9.
    EXPECT_EQ(ToEncoded8Bit(L"\u00e9", 4), "\xE9");
    // Plain ASCII on purpose: what other characters become here depends on the system's locale.
    EXPECT_EQ(ToEncoded8Bit(L"port 22", kLocal8Bit), "port 22");
    EXPECT_EQ(FromEncoded8Bit(nullptr, kUtf8), L"");
}

TEST(Paths, TheParentEndsAtTheLastSeparatorOfEitherKind)
{
    // The last separator decides, whichever kind it is: "/a\b/c" is cut before "c". A name without
    // a separator and one whose sole separator comes first both have an empty parent.
    const struct {
        std::wstring path;
        std::wstring parent;
    } cases[] = {
        {L"C:\\a/b\\c", L"C:\\a/b"}, {L"/a\\b/c", L"/a\\b"}, {L"name", L""}, {L"/name", L""}, {L"\\name", L""},
    };
    for (const auto& item : cases)
        EXPECT_EQ(GetParentPath(item.path), item.parent) << QString::fromStdWString(item.path).toStdString();
}

TEST(Paths, MakePathRefusesOnlyTheEmptyPath)
{
    QTemporaryDir folder;
    const std::wstring deep = (folder.path() + "/a/b c/d").toStdWString();
    EXPECT_FALSE(MakePath(L""));
    EXPECT_FALSE(DirExists(deep));
    // Creates all the missing levels in one call. The second call finds the folder there and still
    // reports success.
    EXPECT_TRUE(MakePath(deep));
    EXPECT_TRUE(DirExists(deep));
    EXPECT_TRUE(MakePath(deep));
}

TEST(ConnectionRecord, KeysAreCaseSensitiveAndSetTwiceKeepsOneEntry)
{
    CConnectionRecord record;
    // Reading a key that is not set gives an empty text and must not add an entry.
    EXPECT_EQ(record.GetProperty(Key::kPortNumber), L"");
    EXPECT_TRUE(record.GetProperties().empty());
    record.SetProperty(Key::kPortNumber, L"21");
    record.SetProperty(Key::kPortNumber, L"2121");
    // This spelling is a key of its own, while the second value for kPortNumber replaced the
    // first, so two entries remain.
    record.SetProperty(L"port number", L"22");
    EXPECT_EQ(record.GetProperty(Key::kPortNumber), L"2121");
    EXPECT_EQ(record.GetProperty(L"port number"), L"22");
    EXPECT_EQ(record.GetProperties().size(), 2u);
}

TEST(Exceptions, EachCarriesItsFixedMessageAlsoAsItsBaseAndAsACopy)
{
    // Throws a copy with the exact type it was given and catches it as the base, so a class not
    // derived from CBaseException would get past the handler. The text is returned by value
    // because the exception ends with the handler.
    const auto messageOf = [](const auto& thrown) -> std::wstring {
        try {
            throw thrown;
        } catch (const CBaseException& error) {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy constructor is under test
            const CBaseException copy(error);
            EXPECT_EQ(*copy.GetMessage(), *error.GetMessage());
            return *error.GetMessage();
        }
    };
    EXPECT_EQ(messageOf(CNullException()), L"NULL Exception");
    EXPECT_EQ(messageOf(CEmptyStringException()), L"Empty String Exception");
    EXPECT_EQ(messageOf(CFunctionCannotUseHereException()), L"Function Cannot Use Here Exception");
    EXPECT_EQ(messageOf(CMenuCannotBeShown()), L"Menu can't be shown here!");
    EXPECT_EQ(messageOf(COutOfRangeException()), L"Out Of Range Exception");
    EXPECT_EQ(messageOf(CListIsEmptyException()), L"ListIsEmpty");
    EXPECT_EQ(messageOf(CNotFolderException(L"C:\\x")), L"Cannot Find Folder: C:\\x");
    EXPECT_EQ(messageOf(CUnknownClientTypeException()), L"Unknown Inet Client type Exception");
    EXPECT_EQ(messageOf(CNotFoundSlashInStringException()), L"NotFoundSlashInString");
    const CNotFolderException original(L"/www");
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy constructor is under test
    const CNotFolderException copy(original);
    EXPECT_EQ(*copy.GetMessage(), L"Cannot Find Folder: /www");
}

TEST(Exceptions, TheHostsCriticalErrorPrefixesItsMessageInBothForms)
{
    // Text and message convert both ways: é from the wide text appears as C3 A9 in the 8-bit form,
    // and the narrow one below is read as UTF-8, where C3 A4 gives ä. Line and file are simply
    // what the constructor was given.
    const QB::Base::CCriticalError wide(L"Fichier é", 7, "a.cpp");
    EXPECT_EQ(wide.GetMessage(), L"Critical error: Fichier é");
    EXPECT_EQ(wide.GetMessage8Bit(), "Critical error: Fichier \xC3\xA9");
    EXPECT_EQ(wide.GetDescription(), wide.GetMessage());
    EXPECT_EQ(wide.GetDisplayText(), wide.GetMessage());
    EXPECT_EQ(wide.GetLine(), 7);
    EXPECT_EQ(wide.GetFile(), "a.cpp");
    const QB::Base::CCriticalError narrow(std::string("Datei \xC3\xA4"), 9, "b.cpp");
    EXPECT_EQ(narrow.GetMessage(), L"Critical error: Datei ä");
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy constructor is under test
    const QB::Base::CCriticalError copy(narrow);
    EXPECT_EQ(copy.GetMessage(), narrow.GetMessage());
    EXPECT_EQ(copy.GetLine(), 9);
}

TEST(SweakPtr, GetThrowsTheBadPointerErrorOnceTheObjectIsGone)
{
    auto object = std::make_shared<int>(5);
    const sweak_ptr<int> weak(object);
    EXPECT_EQ(weak.get(), object.get());
    object.reset();
    try {
        weak.get();
        // Reached only if get() returned instead of throwing.
        FAIL() << "nothing thrown";
    } catch (const QB::Base::CCriticalError& error) {
        EXPECT_EQ(error.GetMessage(), L"Critical error: Bad sweak pointer");
        EXPECT_EQ(error.GetLine(), 14);
        EXPECT_EQ(error.GetFile(), "Lib/sweak_ptr");
    }
    // A pointer that never had an object throws as well, rather than giving null.
    const sweak_ptr<int> empty;
    EXPECT_THROW(empty.get(), QB::Base::CException);
}
