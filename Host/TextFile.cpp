/*
 * Turns a file's bytes into editor text and back, with a table that maps each UTF-16 unit of the
 * text to its byte offset. Decode picks the encoding from the byte-order mark, UTF-8 without one,
 * decodes into units and then folds the line breaks. WithText compares a new text with the old
 * one, uses the table to find the changed byte range and encodes only that part. The table always
 * has one entry more than the text has units.
 */
#include "Host/TextFile.h"

#include <algorithm>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

/// The length of the UTF-8 sequence that starts at the position and its code point, or 0 for a byte that starts none.
int Utf8Sequence(const QByteArray& bytes, int position, char32_t& codePoint)
{
    const auto byte = [&](int index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char first = byte(position);
    int length = 0;
    char32_t minimum = 0;
    if (first < 0x80) {
        codePoint = first;
        return 1;
    } else if ((first & 0xE0) == 0xC0) {
        // The minimum is the smallest code point that needs this length; a smaller result is an
        // overlong form and is refused below, such as C0 80, which would give 0.
        length = 2, codePoint = first & 0x1F, minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, codePoint = first & 0x0F, minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, codePoint = first & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (position + length > bytes.size())
        return 0;
    for (int index = 1; index < length; ++index) {
        if ((byte(position + index) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(position + index) & 0x3F);
    }
    // Surrogate values are not valid in UTF-8 either. For example, E2 82 AC runs through 0x2 and
    // 0x82 to 0x20AC, which passes and returns 3.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

CTextFile CTextFile::Decode(const QByteArray& bytes)
{
    CTextFile file;
    file.m_bytes = bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        file.m_bomLength = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        file.m_encoding = EEncoding::Utf16LittleEndian, file.m_bomLength = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        file.m_encoding = EEncoding::Utf16BigEndian, file.m_bomLength = 2;
    }

    // The characters with their offsets, before the line breaks are folded.
    QString units;
    std::vector<int> offsets;
    const int unitWidth = file.m_encoding == EEncoding::Utf8 ? 1 : 2;
    for (int position = file.m_bomLength; position < bytes.size();) {
        if (file.m_encoding == EEncoding::Utf8) {
            char32_t codePoint = 0;
            const int length = Utf8Sequence(bytes, position, codePoint);
            offsets.push_back(position);
            // Only one byte is skipped, so decoding resumes at the very next one: C3 28 becomes
            // U+FFFD and "(".
            if (length == 0) {
                units += QChar(kReplacement);
                ++position;
                continue;
            }
            if (codePoint >= 0x10000) {
                units += QString::fromUcs4(&codePoint, 1);
                // Such a character takes two units in a QString, and both get the offset of the
                // same sequence to keep the two lists parallel.
                offsets.push_back(position);
            } else {
                units += QChar(static_cast<char16_t>(codePoint));
            }
            position += length;
            continue;
        }
        offsets.push_back(position);
        if (position + 1 >= bytes.size()) {
            // Half a code unit at the end cannot be shown, so the file is kept as it is.
            units += QChar(kReplacement);
            file.m_unshown = true;
            position = bytes.size();
            continue;
        }
        const auto low = static_cast<unsigned char>(bytes[position]);
        const auto high = static_cast<unsigned char>(bytes[position + 1]);
        units += QChar(file.m_encoding == EEncoding::Utf16LittleEndian ? (high << 8 | low) : (low << 8 | high));
        position += unitWidth;
    }

    int crlf = 0, lf = 0, cr = 0;
    for (int index = 0; index < units.size(); ++index) {
        const QChar unit = units[index];
        if (unit == QChar(0))
            file.m_unshown = true;
        // A folded pair keeps only the offset of its "\r". In UTF-8, "a\r\nb" becomes "a\nb" with
        // the offsets 0, 1, 3 and, for the end, 4.
        file.m_offsets.push_back(offsets[index]);
        if (unit == '\r') {
            if (index + 1 < units.size() && units[index + 1] == '\n') {
                ++index, ++crlf;
            } else {
                ++cr;
            }
            file.m_text += '\n';
            continue;
        }
        if (unit == '\n')
            ++lf;
        file.m_text += unit;
    }
    file.m_offsets.push_back(bytes.size());
    // "\n" stays when there are no breaks or when it ties for the most; between "\r\n" and "\r" a
    // tie goes to "\r\n".
    if (crlf > lf && crlf >= cr)
        file.m_lineBreak = "\r\n";
    else if (cr > lf && cr > crlf)
        file.m_lineBreak = "\r";
    return file;
}

QByteArray CTextFile::WithText(const QString& text) const
{
    const int oldLength = m_text.size();
    const int newLength = text.size();
    int prefix = 0;
    while (prefix < oldLength && prefix < newLength && m_text[prefix] == text[prefix])
        ++prefix;
    int suffix = 0;
    // The suffix stops where the prefix ended, so the two never overlap: from "aa" to "aaa" the
    // prefix is 2, the suffix 0, and one "a" is added at the end.
    while (suffix < oldLength - prefix && suffix < newLength - prefix &&
           m_text[oldLength - 1 - suffix] == text[newLength - 1 - suffix])
        ++suffix;
    // Never cut between the two halves of a surrogate pair.
    while (prefix > 0 && prefix < oldLength && m_text[prefix].isLowSurrogate())
        --prefix;
    while (suffix > 0 && m_text[oldLength - suffix].isLowSurrogate())
        --suffix;

    // If "a\r\nb" is edited to "a\nc", the prefix is 2 and the suffix 0, so bytes 3 to 4 are
    // replaced and the "\r\n" is copied. A byte-order mark survives even a change at the start, as
    // the first offset lies behind it.
    const int changedStart = m_offsets[static_cast<size_t>(prefix)];
    const int changedEnd = m_offsets[static_cast<size_t>(oldLength - suffix)];
    QByteArray bytes = m_bytes.left(changedStart);
    bytes += Encode(text.mid(prefix, newLength - prefix - suffix));
    bytes += m_bytes.mid(changedEnd);
    return bytes;
}

QByteArray CTextFile::Encode(const QString& text) const
{
    QString withBreaks = text;
    // Applies to the changed part alone; breaks outside it keep their own kind.
    withBreaks.replace('\n', m_lineBreak);
    if (m_encoding == EEncoding::Utf8)
        return withBreaks.toUtf8();
    QByteArray bytes;
    for (const QChar unit : withBreaks) {
        // The unit is split by hand, so the byte order follows the file and not the machine.
        const char low = static_cast<char>(unit.unicode() & 0xFF);
        const char high = static_cast<char>(unit.unicode() >> 8);
        if (m_encoding == EEncoding::Utf16LittleEndian)
            bytes.append(low).append(high);
        else
            bytes.append(high).append(low);
    }
    return bytes;
}
