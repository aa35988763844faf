#pragma once

#include <QString>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <optional>

/// Where protected strings go. The memory comes first, so each value is read from the keyring once and written
/// there only when it changed. When no keyring answers, the values stay in memory only and noteFallback is called
/// once. GUI thread.
class CSecretStore {
public:
    /// serviceName names the entries in the keyring; an empty one keeps everything in memory from the start.
    CSecretStore(const QString& serviceName, std::function<void()> noteFallback);
    ~CSecretStore();

    QString Read(const QString& key);
    void Write(const QString& key, const QString& value);

    bool UsesKeyring() const { return m_keyringThread != nullptr; }

private:
    enum class EJob { Read, Write, Delete };
    /// The value read, or nothing when the keyring failed; a missing entry reads as empty.
    std::optional<QString> RunJob(EJob job, const QString& key, const QString& value);
    void FallBack();

    QString m_service;
    std::function<void()> m_noteFallback;
    std::map<QString, QString> m_known;
    // QtKeychain answers through events; they are served by a thread of its own, so that waiting for the keyring
    // never lets the GUI thread's events through.
    std::unique_ptr<QThread> m_keyringThread;
    QObject* m_keyringContext = nullptr;
};
