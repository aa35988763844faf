#pragma once

#include "Explorer/Common/GuiHop.h"
#include "SDK/OpenFileRecord.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class CPathView;

/// The CRC-32 of zlib over the file's bytes. 0 on success; 1, with the sum of what was read, when the file could not
/// be opened or read to its end.
int ComputeFileCrc32(const wchar_t* path, quint32& crc);

namespace QB::Explorer {

class CCFTPUpdateOpenFileMessageGetter;

/// Has the host reopen a checked document.
class CFTPUpdateOpenFileEvent final : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 521);

    explicit CFTPUpdateOpenFileEvent(std::wstring path) : QEvent(EventType), m_path(std::move(path)) {}
    const std::wstring& GetPath() const { return m_path; }

private:
    std::wstring m_path;
};

/// Checks, once per start, whether the server copies of the reopened remote files have changed, and offers to fetch
/// them again. It reads nothing of the tree itself: the connections are looked up in the GUI thread.
class CFTPUpdateThread : public QThread {
    Q_OBJECT

public:
    struct SDownloadMessage {
        QString text;
        bool answer = false;
        /// Set in the GUI thread once the answer is in; the check thread polls it, so that a quit while the question
        /// is open does not wait for the person.
        std::atomic<bool> answered{false};
    };

    CFTPUpdateThread(CPathView* component, CCFTPUpdateOpenFileMessageGetter* receiver,
                     const std::atomic<bool>& abandoned);

    void AddFile(const SDK::OpenFileRecord& record) { m_records.push_back(record); }

    virtual void Release() { delete this; }
    virtual void NoOperation() {}
    virtual std::wstring GetThreadName() { return L"CFTPUpdateThread"; }

Q_SIGNALS:
    void sigNeedDownLoad(QB::Explorer::CFTPUpdateThread::SDownloadMessage* message);

protected:
    void run() override;

private:
    /// Whether the server's copy of the file was fetched, whole, to the temporary path. False too when the check is
    /// abandoned.
    bool FetchServerCopy(const std::wstring& connection, const std::wstring& remotePath, const QString& temporary);
    /// Offers the server's copy; true when the person took it and it replaced the local file.
    void OfferServerCopy(const QString& local, const QString& temporary);

    std::vector<SDK::OpenFileRecord> m_records;
    CPathView* m_component;
    CCFTPUpdateOpenFileMessageGetter* m_receiver;
    const std::atomic<bool>& m_abandoned;
};

/// Lives in the GUI thread: asks the question and reopens the documents.
class CCFTPUpdateOpenFileMessageGetter final : public QObject {
    Q_OBJECT

public:
    bool event(QEvent* event) override;
    /// The way of the check thread into the GUI thread.
    CGuiHop& Hop() { return m_hop; }

public Q_SLOTS:
    void OnsigNeedDownLoad(QB::Explorer::CFTPUpdateThread::SDownloadMessage* message);

private:
    CGuiHop m_hop;
};

} // namespace QB::Explorer

/// Drives the start-up check for the component. GUI thread only.
class CFTPUpdateManager {
public:
    CFTPUpdateManager() = default;
    CFTPUpdateManager(const CFTPUpdateManager&) = delete;
    CFTPUpdateManager& operator=(const CFTPUpdateManager&) = delete;
    /// Ends a check that is still running.
    ~CFTPUpdateManager();

    void Init(CPathView* component, std::vector<QB::SDK::OpenFileRecord> records);
    /// Holds the linked documents and starts the check, when the preference asks for it.
    void Start();
    /// Ends the check at once, waiting for its thread; the documents that it still holds stay held for the next run.
    void Stop();

private:
    CPathView* m_component = nullptr;
    std::unique_ptr<QB::Explorer::CFTPUpdateThread> m_thread;
    std::vector<QB::SDK::OpenFileRecord> m_records;
    QB::Explorer::CCFTPUpdateOpenFileMessageGetter m_getter;
    std::atomic<bool> m_abandoned{false};
};
