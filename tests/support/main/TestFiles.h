#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>

/// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes the file whole, making the folders on the way; false when any of it fails.
inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

/// The bytes that a download into the folder has written so far: it writes beside its target under a hidden temporary
/// name ending in ".part", and the target's name appears only once the file is whole. -1 while there is none.
inline qint64 PartialDownloadSize(const QString& folder)
{
    qint64 largest = -1;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.fileName().startsWith('.') && entry.fileName().endsWith(".part"))
            largest = std::max(largest, entry.size());
    return largest;
}
