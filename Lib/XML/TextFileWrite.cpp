#include "Lib/XML/TextFileWrite.h"

#include "Lib/Strings.h"

#include <QFileInfo>
#include <QString>

CTextFileBase::~CTextFileBase() = default;

bool CTextFileBase::Close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    return true;
}

CTextFileWrite::CTextFileWrite(const wchar_t* path, int encoding) : m_encoding(encoding)
{
    m_file = std::make_unique<QFile>(QString::fromWCharArray(path));
    // Restricted before it is emptied, so that a file that cannot be made private keeps what it held; one that is not
    // writable stays so. Devices such as /dev/null are written to, but are not ours to restrict.
    const auto makePrivate = [this] {
        const QFileInfo info(m_file->fileName());
        return !info.isFile() ||
               (info.isWritable() && m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    };
    // Unbuffered, so that a failed write shows at the call that made it and not at some later flush.
    if (!makePrivate() || !m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_file.reset();
        return;
    }
    if (!makePrivate()) {
        m_file->close();
        m_file.reset();
        return;
    }
    switch (m_encoding) {
    case kBigEndianUtf16:
        Put(char(0xFE));
        Put(char(0xFF));
        break;
    case kLittleEndianUtf16:
        Put(char(0xFF));
        Put(char(0xFE));
        break;
    case kUtf8WithMark:
        Put(char(0xEF));
        Put(char(0xBB));
        Put(char(0xBF));
        break;
    default:
        break;
    }
}

CTextFileWrite::~CTextFileWrite()
{
    Close();
}

bool CTextFileWrite::Write(const wchar_t* text)
{
    if (!IsOpen())
        return false;
    m_failed = false;
    if (m_encoding >= 0) {
        for (const char byte : ToEncoded8Bit(text, m_encoding))
            Put(byte);
        return !m_failed;
    }
    // The file's units are UTF-16 whatever the width of wchar_t.
    const QString units = QString::fromWCharArray(text);
    for (int i = 0; i < units.size(); ++i) {
        const ushort unit = units.at(i).unicode();
        if (m_encoding == kBigEndianUtf16) {
            Put(char(unit >> 8));
            Put(char(unit & 0xFF));
        } else if (m_encoding == kLittleEndianUtf16) {
            Put(char(unit & 0xFF));
            Put(char(unit >> 8));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < units.size() && units.at(i + 1).isLowSurrogate()) {
            PutCodePoint(QChar::surrogateToUcs4(unit, units.at(i + 1).unicode()));
            ++i;
        } else {
            PutCodePoint(QChar::isSurrogate(unit) ? uint(QChar::ReplacementCharacter) : unit);
        }
    }
    return !m_failed;
}

bool CTextFileWrite::Close()
{
    if (!m_file)
        return true;
    // A file that an earlier failure closed has lost bytes already.
    const bool written = m_file->isOpen() && Flush();
    m_file->close();
    m_file.reset();
    return written;
}

void CTextFileWrite::Put(char byte)
{
    if (m_lastUsed + 1 == kBufferSize && !Flush())
        m_failed = true;
    m_buffer[++m_lastUsed] = byte;
}

void CTextFileWrite::PutCodePoint(uint codePoint)
{
    if (codePoint < 0x80) {
        Put(char(codePoint));
    } else if (codePoint < 0x800) {
        Put(char(0xC0 | (codePoint >> 6)));
        Put(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        Put(char(0xE0 | (codePoint >> 12)));
        Put(char(0x80 | ((codePoint >> 6) & 0x3F)));
        Put(char(0x80 | (codePoint & 0x3F)));
    } else {
        Put(char(0xF0 | (codePoint >> 18)));
        Put(char(0x80 | ((codePoint >> 12) & 0x3F)));
        Put(char(0x80 | ((codePoint >> 6) & 0x3F)));
        Put(char(0x80 | (codePoint & 0x3F)));
    }
}

bool CTextFileWrite::Flush()
{
    const int size = m_lastUsed + 1;
    m_lastUsed = -1;
    if (size == 0)
        return true;
    if (!IsOpen() || m_file->write(m_buffer, size) != size) {
        if (m_file)
            m_file->close();
        return false;
    }
    return true;
}
