#pragma once

#include <QFile>

#include <string>

/// The local file of a download. A file that is there already stays as it is until Commit replaces it, and hands on
/// its permissions. Where there was none, whatever has been written stays, complete or not.
class CDownloadTarget {
public:
    CDownloadTarget() = default;
    CDownloadTarget(const CDownloadTarget&) = delete;
    CDownloadTarget& operator=(const CDownloadTarget&) = delete;
    ~CDownloadTarget();

    bool Open(const std::wstring& path);
    /// False unless all of it was taken.
    bool Write(const char* data, qint64 size) { return m_file.write(data, size) == size; }
    /// Closes the file and puts it in its place.
    bool Commit();

private:
    bool OpenBeside(const QString& existing);

    QFile m_file;
    /// Set while m_file is a temporary file.
    QString m_fileToReplace;
};
