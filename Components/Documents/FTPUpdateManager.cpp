#include "Components/Documents/FTPUpdateManager.h"

#include "Components/Documents/FtpToDocLinker.h"
#include "Components/FTPFS/FTPFS.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/DocumentManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <zlib.h>

#include <chrono>

using namespace QB::Explorer;
using namespace QB::SDK;

namespace {

constexpr int kPollMs = 50;
constexpr qint64 kDownloadTimeoutMs = 60000;
constexpr qint64 kBlockSize = 4096;

} // namespace

int ComputeFileCrc32(const wchar_t* path, quint32& crc)
{
    crc = 0;
    QFile file(QString::fromWCharArray(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    uLong sum = crc32(0L, Z_NULL, 0);
    char block[kBlockSize];
    for (;;) {
        const qint64 read = file.read(block, kBlockSize);
        if (read < 0) {
            crc = static_cast<quint32>(sum);
            return 1;
        }
        if (read == 0)
            break;
        sum = crc32(sum, reinterpret_cast<const Bytef*>(block), static_cast<uInt>(read));
    }
    crc = static_cast<quint32>(sum);
    return 0;
}

CFTPUpdateThread::CFTPUpdateThread(CPathView* component, CCFTPUpdateOpenFileMessageGetter* receiver,
                                   const std::atomic<bool>& abandoned, const std::vector<SCheckedFile>* files)
    : m_component(component), m_receiver(receiver), m_abandoned(abandoned), m_files(files)
{
}

void CFTPUpdateThread::run()
{
    size_t count = 0;
    if (!m_receiver->Hop().Run([&] { count = m_files->size(); }))
        return;
    for (size_t index = 0; index < count; ++index) {
        if (m_abandoned)
            return;
        std::wstring localPath;
        if (!m_receiver->Hop().Run([&] { localPath = (*m_files)[index].record.localPath; }))
            return;
        const QString local = ToQString(localPath);
        const QString temporary = local + ".qbtest";
        if (FetchServerCopy(index, temporary))
            OfferServerCopy(local, temporary);
        // A check that was abandoned keeps the document held, so that the next start checks it again. The release
        // is made in the GUI thread, with the link as it is then.
        if (m_abandoned)
            return;
        QCoreApplication::postEvent(m_receiver, new CFTPUpdateOpenFileEvent(localPath, index));
    }
}

bool CFTPUpdateThread::FetchServerCopy(size_t index, const QString& temporary)
{
    std::shared_future<int> fetched;
    const bool asked = m_receiver->Hop().Run([&] {
        const std::wstring& link = (*m_files)[index].record.link;
        const size_t slash = link.find(L'/');
        if (slash == std::wstring::npos)
            return;
        auto* node = dynamic_cast<CFSTreeItem*>(m_component->FindServerByName(link.substr(0, slash)));
        auto* fileSystem = node ? dynamic_cast<CFTPFS*>(node->GetFSManager()->GetFS()) : nullptr;
        if (!fileSystem)
            return;
        fileSystem->Connect();
        QFile::remove(temporary);
        fetched = fileSystem->FetchFile(link.substr(slash), ToWString(temporary));
    });
    if (!asked || !fetched.valid())
        return false;

    QElapsedTimer clock;
    clock.start();
    while (fetched.wait_for(std::chrono::milliseconds(kPollMs)) != std::future_status::ready) {
        if (m_abandoned || clock.elapsed() > kDownloadTimeoutMs)
            return false;
    }
    int succeeded = 0;
    try {
        succeeded = fetched.get();
    } catch (const std::future_error&) {
        // The command was dropped with its connection.
    }
    QThread::sleep(1);
    return succeeded && QFileInfo::exists(temporary);
}

void CFTPUpdateThread::OfferServerCopy(const QString& local, const QString& temporary)
{
    quint32 localCrc = 0;
    quint32 serverCrc = 0;
    ComputeFileCrc32(ToWString(local).c_str(), localCrc);
    // Only a copy that could be read to its end is worth offering.
    if (ComputeFileCrc32(ToWString(temporary).c_str(), serverCrc) != 0 || localCrc == serverCrc)
        return;
    // The message is shared with the question: a quit while the question is open ends this thread at once, and the
    // question, which the host closes on its way out, must still find its message.
    auto message = std::make_shared<SDownloadMessage>();
    message->text =
        local + "\n" + "This file has been modified on remote FTP server." + "\n" + "Do you want to redownload it?";
    QMetaObject::invokeMethod(m_receiver,
                              [receiver = m_receiver, message] { receiver->OnsigNeedDownLoad(message.get()); });
    while (!message->answered) {
        if (m_abandoned)
            return;
        QThread::msleep(kPollMs);
    }
    // The local file stays until the server's copy takes its place in one step.
    if (message->answer && !m_abandoned)
        MoveOverFile(ToWString(temporary), ToWString(local));
}

bool CCFTPUpdateOpenFileMessageGetter::event(QEvent* event)
{
    if (event->type() != CFTPUpdateOpenFileEvent::EventType)
        return QObject::event(event);
    const auto& checked = static_cast<CFTPUpdateOpenFileEvent&>(*event);
    IDocumentManager* documents = HostApplication().GetDocumentManager();
    if (checked.GetIndex() < m_files->size()) {
        SCheckedFile& file = (*m_files)[checked.GetIndex()];
        file.released = true;
        documents->ReleaseOpenFile(file.record, 1);
    }
    try {
        documents->ReopenDocument(checked.GetPath(), 0);
    } catch (...) {
        // A document that cannot be reopened stays closed.
    }
    return true;
}

void CCFTPUpdateOpenFileMessageGetter::OnsigNeedDownLoad(CFTPUpdateThread::SDownloadMessage* message)
{
    QMessageBox box(QMessageBox::Question, "Download", {}, QMessageBox::Yes | QMessageBox::No, HostMainWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(message->text);
    box.setDefaultButton(QMessageBox::NoButton);
    // The check may have been ended while the box was open, with this object: nothing of it is touched after exec.
    const bool yes = box.exec() == QMessageBox::Yes;
    message->answer = yes;
    message->answered = true;
}

CFTPUpdateManager::~CFTPUpdateManager()
{
    Stop();
}

void CFTPUpdateManager::Init(CPathView* component, std::vector<OpenFileRecord> records)
{
    m_component = component;
    m_records = std::move(records);
}

void CFTPUpdateManager::Start()
{
    if (!m_component || m_thread)
        return;
    IPVPropertyManager* preferences = m_component->GetPropertyManager();
    if (!preferences || !preferences->IsUpdateOnStart())
        return;
    m_thread = std::make_unique<CFTPUpdateThread>(m_component, &m_getter, m_abandoned, &m_checked);
    for (const OpenFileRecord& record : m_records) {
        if (record.link.empty())
            continue;
        m_checked.push_back({record});
        HostApplication().GetDocumentManager()->HoldOpenFile(record);
    }
    m_thread->start(QThread::InheritPriority);
}

void CFTPUpdateManager::RenameConnection(const std::wstring& oldName, const std::wstring& newName)
{
    for (OpenFileRecord& record : m_records)
        record.link = RenamedLink(record.link, oldName, newName);
    for (SCheckedFile& file : m_checked) {
        const std::wstring renamed = RenamedLink(file.record.link, oldName, newName);
        if (renamed == file.record.link)
            continue;
        file.record.link = renamed;
        // The host keeps a held file for the next run with the link it was given, so it is given the new one.
        if (!file.released)
            HostApplication().GetDocumentManager()->HoldOpenFile(file.record);
    }
}

void CFTPUpdateManager::Stop()
{
    if (!m_thread)
        return;
    m_abandoned = true;
    m_getter.Hop().Join(*m_thread, [this] { DropBlockingCalls(m_getter); });
    m_thread.reset();
}
