#pragma once

#include <QString>

#include <string>
#include <vector>

/// The encodings of ToEncoded8Bit and FromEncoded8Bit that have a name here; any other is given by its MIB number.
constexpr int kUtf8 = 106;
constexpr int kLocal8Bit = -100;

inline QString ToQString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

inline std::wstring ToWString(const QString& text)
{
    return text.toStdWString();
}

/// Both leave a text as it is when it consists of nothing but these characters.
void TrimLeft(std::wstring& text, const std::wstring& characters);
void TrimRight(std::wstring& text, const std::wstring& characters);

std::wstring IntToWString(int number, int radix = 10);
/// 0 for a text that is no number.
int WStringToInt(const std::wstring& text, int base);

int CompareNoCase(const std::wstring& a, const std::wstring& b);
int CompareCaseSensitive(const std::wstring& a, const std::wstring& b);
std::wstring ToLower(const std::wstring& text);

/// Orders by UTF-16 code unit, whatever the width of wchar_t.
struct SCodeUnitLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return CompareCaseSensitive(a, b) < 0; }
};

/// Ends at the first zero byte. An encoding that Qt does not know counts as the local one.
std::string ToEncoded8Bit(const std::wstring& text, int mib);
std::wstring FromEncoded8Bit(const std::string& bytes, int mib);
std::wstring FromEncoded8Bit(const char* bytes, int mib);

/// Appends the pieces between separators. Empty ones are kept, but for the last.
void SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& out);

/// Replaces the middle of a text of more than limit UTF-16 units with "...".
std::wstring ShortenText(const std::wstring& text, int limit);
