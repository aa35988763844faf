#include "Lib/Strings.h"

#include <QTextCodec>

namespace {

QTextCodec* CodecFor(int mib)
{
    QTextCodec* codec = QTextCodec::codecForMib(mib);
    return codec ? codec : QTextCodec::codecForLocale();
}

} // namespace

void TrimLeft(std::wstring& text, const std::wstring& characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first != std::wstring::npos)
        text.erase(0, first);
}

void TrimRight(std::wstring& text, const std::wstring& characters)
{
    const size_t last = text.find_last_not_of(characters);
    if (last != std::wstring::npos)
        text.erase(last + 1);
}

std::wstring IntToWString(int number, int radix)
{
    return ToWString(QString::number(number, radix));
}

int WStringToInt(const std::wstring& text, int base)
{
    return ToQString(text).toInt(nullptr, base);
}

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    return QString::compare(ToQString(a), ToQString(b), Qt::CaseInsensitive);
}

int CompareCaseSensitive(const std::wstring& a, const std::wstring& b)
{
    return QString::compare(ToQString(a), ToQString(b), Qt::CaseSensitive);
}

std::wstring ToLower(const std::wstring& text)
{
    return ToWString(ToQString(text).toLower());
}

std::string ToEncoded8Bit(const std::wstring& text, int mib)
{
    return CodecFor(mib)->fromUnicode(ToQString(text)).constData();
}

std::wstring FromEncoded8Bit(const std::string& bytes, int mib)
{
    return ToWString(CodecFor(mib)->toUnicode(bytes.data(), static_cast<int>(bytes.size())));
}

std::wstring FromEncoded8Bit(const char* bytes, int mib)
{
    return bytes ? FromEncoded8Bit(std::string(bytes), mib) : std::wstring();
}

void SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& out)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = separator.empty() ? std::wstring::npos : text.find(separator, start);
        out.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return;
        start = end + separator.size();
    }
}

std::wstring ShortenText(const std::wstring& text, int limit)
{
    const QString units = ToQString(text);
    if (units.size() <= limit)
        return text;
    const int kept = limit / 2 - 1;
    return ToWString(units.left(kept) + "..." + units.right(kept));
}
