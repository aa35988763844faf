#pragma once

#include <QFile>

#include <string>

/// The local file of a download. It is written beside its target under a temporary name, and takes the target's name
/// only when Commit finds it complete: until then a file that is there stays as it is, and where there was none, none
/// appears. A file that is replaced hands on its permissions.
class CDownloadTarget {
public:
    CDownloadTarget() = default;
    CDownloadTarget(const CDownloadTarget&) = delete;
    CDownloadTarget& operator=(const CDownloadTarget&) = delete;
    /// Removes the temporary file unless Commit has put it in its place.
    ~CDownloadTarget();

    bool Open(const std::wstring& path);
    /// False unless all of it was taken.
    bool Write(const char* data, qint64 size) { return m_file.write(data, size) == size; }
    /// Closes the file and puts it in its place.
    bool Commit();

private:
    QFile m_file;
    /// Set while m_file is a temporary file.
    QString m_target;
};
