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

/// Has the host release and reopen a checked document.
class CFTPUpdateOpenFileEvent final : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 521);

    CFTPUpdateOpenFileEvent(std::wstring path, size_t index)
        : QEvent(EventType), m_path(std::move(path)), m_index(index)
    {
    }
    const std::wstring& GetPath() const { return m_path; }
    /// The record's place in the checked files.
    size_t GetIndex() const { return m_index; }

private:
    std::wstring m_path;
    size_t m_index;
};

/// The files of the last run that the check holds, as the GUI thread keeps them: a connection renamed meanwhile has
/// renamed their links too. GUI thread only; the check thread reads them by hops.
struct SCheckedFile {
    SDK::OpenFileRecord record;
    bool released = false;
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

    /// The files are the manager's, and read only in the GUI thread.
    CFTPUpdateThread(CPathView* component, CCFTPUpdateOpenFileMessageGetter* receiver,
                     const std::atomic<bool>& abandoned, const std::vector<SCheckedFile>* files);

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
    bool FetchServerCopy(size_t index, const QString& temporary);
    /// Offers the server's copy; true when the person took it and it replaced the local file.
    void OfferServerCopy(const QString& local, const QString& temporary);

    std::vector<SDK::OpenFileRecord> m_records;
    CPathView* m_component;
    CCFTPUpdateOpenFileMessageGetter* m_receiver;
    const std::atomic<bool>& m_abandoned;
    const std::vector<SCheckedFile>* m_files;
};

/// Lives in the GUI thread: asks the question and reopens the documents.
class CCFTPUpdateOpenFileMessageGetter final : public QObject {
    Q_OBJECT

public:
    explicit CCFTPUpdateOpenFileMessageGetter(std::vector<SCheckedFile>* files) : m_files(files) {}

    bool event(QEvent* event) override;
    /// The way of the check thread into the GUI thread.
    CGuiHop& Hop() { return m_hop; }

public Q_SLOTS:
    void OnsigNeedDownLoad(QB::Explorer::CFTPUpdateThread::SDownloadMessage* message);

private:
    CGuiHop m_hop;
    std::vector<SCheckedFile>* m_files;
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
    /// The files that link to the connection, held or not yet reopened, link to it by its new name from now on.
    void RenameConnection(const std::wstring& oldName, const std::wstring& newName);

private:
    CPathView* m_component = nullptr;
    std::unique_ptr<QB::Explorer::CFTPUpdateThread> m_thread;
    std::vector<QB::SDK::OpenFileRecord> m_records;
    std::vector<QB::Explorer::SCheckedFile> m_checked;
    QB::Explorer::CCFTPUpdateOpenFileMessageGetter m_getter{&m_checked};
    std::atomic<bool> m_abandoned{false};
};
