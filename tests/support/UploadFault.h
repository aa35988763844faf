#pragma once

#include <QFile>
#include <QString>

#include <cstdio>

/// What a scripted server does to the uploads that begin after it is set, each after the given count of bytes.
enum class EUploadFault {
    None,
    /// Keeps what came so far and drops the rest, while the upload looks whole to the client.
    Cut,
    /// Ends the connection.
    Reset,
    /// Reads and answers nothing more and closes nothing. A count of at least the file's size takes the whole upload
    /// and then never answers; one below 0 answers no SFTP open.
    Stall,
    /// FTP: takes the whole upload and holds its reply back until the client sends its next command.
    HoldReply,
};

/// Writes the fault into the file that a scripted server reads whenever an upload begins: whole, under another name
/// first, since the server may read it at any moment.
inline bool WriteUploadFault(const QString& path, EUploadFault fault, qint64 bytes)
{
    static const char* const kKinds[] = {"", "cut", "reset", "stall", "hold"};
    const QByteArray text = fault == EUploadFault::None
                                ? QByteArray()
                                : QByteArray(kKinds[static_cast<int>(fault)]) + ' ' + QByteArray::number(bytes) + '\n';
    const QString fresh = path + ".new";
    QFile file(fresh);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        return false;
    file.close();
    return std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}
