#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

/// Whether the desktop's runtime folder, where the keyring and the bus keep their sockets, is kept.
enum class ERuntimeFolder { Private, KeptIfSet };

/// Moves the home folder and the desktop's folders for configuration, data and caches into the temporary folder, so
/// that nothing the program does reaches the person's own files, known hosts and keyring among them.
inline void UsePrivateHome(const QTemporaryDir& home, ERuntimeFolder runtime)
{
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(".local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(".cache").toLocal8Bit());
    if (runtime == ERuntimeFolder::Private || qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toLocal8Bit());
    }
}
