/*
 * Keeps secrets in a map and passes them to the system keyring through jobs on a separate thread,
 * while the caller blocks on a semaphore for a limited time. Read and Write consult the map first
 * and call RunJob only while that thread exists. The first failure or timeout leads to FallBack,
 * which ends the thread for good, so later calls use the map alone.
 */
#include "Host/SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QSemaphore>

namespace {

// A keyring that has not answered by then is taken for missing; it would otherwise hold the GUI thread.
constexpr int kKeyringTimeoutMs = 20000;

} // namespace

CSecretStore::CSecretStore(const QString& serviceName, std::function<void()> noteFallback)
    : m_service(serviceName), m_noteFallback(std::move(noteFallback))
{
    if (m_service.isEmpty())
        return;
    m_keyringThread = std::make_unique<QThread>();
    m_keyringThread->setObjectName("Keyring");
    m_keyringContext = new QObject;
    m_keyringContext->moveToThread(m_keyringThread.get());
    // The context lives in the keyring thread, so it is deleted there, as that thread finishes.
    QObject::connect(m_keyringThread.get(), &QThread::finished, m_keyringContext, &QObject::deleteLater);
    m_keyringThread->start();
}

CSecretStore::~CSecretStore()
{
    if (m_keyringThread) {
        m_keyringThread->quit();
        m_keyringThread->wait();
    }
}

QString CSecretStore::Read(const QString& key)
{
    const auto known = m_known.find(key);
    if (known != m_known.end())
        return known->second;
    QString value;
    if (m_keyringThread) {
        if (const std::optional<QString> read = RunJob(EJob::Read, key, {}))
            value = *read;
        else
            FallBack();
    }
    // An empty result is remembered too, so a missing entry or a failed keyring is not asked about
    // again.
    m_known[key] = value;
    return value;
}

void CSecretStore::Write(const QString& key, const QString& value)
{
    // This Read may itself ask the keyring and fall back, which is why the thread is checked only
    // afterwards.
    if (Read(key) == value)
        return;
    m_known[key] = value;
    if (!m_keyringThread) {
        FallBack();
        return;
    }
    // An empty value removes the entry. Removing one that does not exist succeeds, as RunJob turns
    // EntryNotFound into an empty text.
    if (!RunJob(value.isEmpty() ? EJob::Delete : EJob::Write, key, value))
        FallBack();
}

std::optional<QString> CSecretStore::RunJob(EJob kind, const QString& key, const QString& value)
{
    struct SResult {
        QSemaphore done;
        QKeychain::Error error = QKeychain::OtherError;
        QString text;
    };
    // Shared with the job's handler: an answer that comes after the timeout still finds a live
    // result to write to.
    auto result = std::make_shared<SResult>();
    const QString service = m_service;
    // Queued to the keyring thread, whose event loop then runs the job; everything is captured by
    // value because this call may have returned by then.
    QMetaObject::invokeMethod(m_keyringContext, [=] {
        QKeychain::Job* job = nullptr;
        if (kind == EJob::Read)
            job = new QKeychain::ReadPasswordJob(service);
        else if (kind == EJob::Write)
            job = new QKeychain::WritePasswordJob(service);
        else
            job = new QKeychain::DeletePasswordJob(service);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        if (auto* write = qobject_cast<QKeychain::WritePasswordJob*>(job))
            write->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, [result](QKeychain::Job* finished) {
            result->error = finished->error();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                result->text = read->textData();
            result->done.release();
        });
        job->start();
    });
    if (!result->done.tryAcquire(1, kKeyringTimeoutMs))
        return std::nullopt;
    if (result->error == QKeychain::NoError)
        return result->text;
    if (result->error == QKeychain::EntryNotFound)
        return QString();
    return std::nullopt;
}

void CSecretStore::FallBack()
{
    if (m_keyringThread) {
        // A QThread must have stopped before it is destroyed. The null pointer then keeps RunJob
        // from being called with a context that is gone.
        m_keyringThread->quit();
        m_keyringThread->wait();
        m_keyringThread.reset();
    }
    if (m_noteFallback) {
        m_noteFallback();
        m_noteFallback = nullptr;
    }
}
