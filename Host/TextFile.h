#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

/// A file's bytes as an editor shows them, and the way back that keeps every byte the person did not edit: line
/// breaks of each kind, a byte-order mark, no-break spaces and bytes that are no UTF-8 all stay as they were.
class CTextFile {
public:
    enum class EEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

    /// Line breaks of every kind become "\n"; a byte that is no UTF-8 becomes U+FFFD and keeps its place.
    static CTextFile Decode(const QByteArray& bytes);

    const QByteArray& Bytes() const { return m_bytes; }
    const QString& Text() const { return m_text; }
    EEncoding Encoding() const { return m_encoding; }
    bool HasByteOrderMark() const { return m_bomLength > 0; }
    /// What new line breaks are written as: the kind that the file has most of.
    const QString& LineBreak() const { return m_lineBreak; }
    /// Whether the file holds something that an editor cannot show and give back, such as a zero character.
    bool HasUnshownCharacters() const { return m_unshown; }

    /// The bytes of the file after the text became the given one: what lies before the first and after the last
    /// changed character is copied from the old bytes.
    QByteArray WithText(const QString& text) const;

private:
    QByteArray Encode(const QString& text) const;

    QByteArray m_bytes;
    QString m_text;
    /// The byte offset at which each character of the text starts, and one more for the end.
    std::vector<int> m_offsets;
    EEncoding m_encoding = EEncoding::Utf8;
    int m_bomLength = 0;
    QString m_lineBreak = "\n";
    bool m_unshown = false;
};
