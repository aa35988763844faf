#pragma once

#include <QFile>

#include <memory>

/// A text file that is being written.
class CTextFileBase {
public:
    CTextFileBase() = default;
    CTextFileBase(const CTextFileBase&) = delete;
    CTextFileBase& operator=(const CTextFileBase&) = delete;
    virtual ~CTextFileBase();

    /// Closes the file and lets it go; true unless the file refused what was still to be written.
    virtual bool Close();
    bool IsOpen() const { return m_file && m_file->isOpen(); }

protected:
    std::unique_ptr<QFile> m_file;
};

/// Writes text in one encoding through a buffer of 1024 bytes. Any thread, one at a time.
class CTextFileWrite : public CTextFileBase {
public:
    enum EEncoding { kBigEndianUtf16 = -1, kLittleEndianUtf16 = -2, kUtf8WithMark = -3 };

    /// encoding is one of EEncoding or, from 0 up, the MIB number of a Qt codec. An existing file is emptied. The file
    /// is made readable and writable by its owner alone, since what it holds may be passwords. When it cannot be
    /// opened, nothing is ever written.
    CTextFileWrite(const wchar_t* path, int encoding);
    ~CTextFileWrite() override;

    /// Appends the text up to its terminating zero; false when the file refused the buffer, which closes it.
    bool Write(const wchar_t* text);
    /// Writes what the buffer holds and closes the file; false when that write failed.
    bool Close() override;

private:
    void Put(char byte);
    void PutCodePoint(uint codePoint);
    bool Flush();

    static constexpr int kBufferSize = 1024;

    int m_encoding;
    char m_buffer[kBufferSize];
    int m_lastUsed = -1;
    bool m_failed = false;
};
