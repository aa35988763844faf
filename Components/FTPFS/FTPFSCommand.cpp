/*
 * Moves command records into and out of a queue that is shared between threads. One mutex guards
 * the records and their count, and each queue method takes it for its whole body, so what IsEmpty,
 * GetCount or HasCommand answer may be out of date once they return. A consumer sleeps in Wait, is
 * woken by Push or WakeAll, and then takes records out by moving them, so that their guards travel
 * along.
 */
#include "Components/FTPFS/FTPFSCommand.h"

#include "Explorer/Model/FSTreeItem.h"

#include <QMutexLocker>

#include <algorithm>

CItemGuard SFTPFSCommand::TakeGuard(QB::Explorer::CAbstractData* data)
{
    const CFSTreeItem* node = data ? data->GetTreeItem() : nullptr;
    const auto found = std::find_if(guards.begin(), guards.end(),
                                    [&](const CItemGuard& guard) { return node && guard.Get() == node; });
    if (found == guards.end())
        return {};
    // Moved out before the erase, which shifts later guards into this slot. Only the first match
    // goes: a node guarded twice stays guarded once.
    CItemGuard taken = std::move(*found);
    guards.erase(found);
    return taken;
}

void CFTPFSCommandQueue::Push(SFTPFSCommand record)
{
    const QMutexLocker locker(&m_mutex);
    m_records.push_back(std::move(record));
    ++m_count;
    m_condition.wakeAll();
}

bool CFTPFSCommandQueue::Pop(SFTPFSCommand& out)
{
    const QMutexLocker locker(&m_mutex);
    if (m_records.empty())
        return false;
    out = std::move(m_records.front());
    m_records.pop_front();
    --m_count;
    return true;
}

bool CFTPFSCommandQueue::PopFirst(EFTPFSCommand code, SFTPFSCommand& out)
{
    const QMutexLocker locker(&m_mutex);
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [code](const SFTPFSCommand& record) { return record.command == code; });
    if (found == m_records.end())
        return false;
    out = std::move(*found);
    m_records.erase(found);
    --m_count;
    return true;
}

void CFTPFSCommandQueue::Wait(const std::atomic<int>& stop)
{
    QMutexLocker locker(&m_mutex);
    // Tested again after each wake-up, since another consumer may have emptied the queue.
    while (m_records.empty() && !stop)
        m_condition.wait(&m_mutex);
}

void CFTPFSCommandQueue::WakeAll()
{
    // With the mutex held, the wake-up cannot fall between Wait's test and its sleep and be lost.
    const QMutexLocker locker(&m_mutex);
    m_condition.wakeAll();
}

bool CFTPFSCommandQueue::HasCommand(EFTPFSCommand code)
{
    const QMutexLocker locker(&m_mutex);
    return std::any_of(m_records.begin(), m_records.end(),
                       [code](const SFTPFSCommand& record) { return record.command == code; });
}

bool CFTPFSCommandQueue::IsEmpty()
{
    const QMutexLocker locker(&m_mutex);
    return m_count == 0;
}

int CFTPFSCommandQueue::GetCount()
{
    const QMutexLocker locker(&m_mutex);
    return m_count;
}

void CFTPFSCommandQueue::SetSpareByCode(EFTPFSCommand code, int value)
{
    const QMutexLocker locker(&m_mutex);
    for (SFTPFSCommand& record : m_records)
        if (record.command == code)
            record.spare = value;
}

std::deque<SFTPFSCommand> CFTPFSCommandQueue::TakeAll()
{
    const QMutexLocker locker(&m_mutex);
    m_count = 0;
    return std::exchange(m_records, {});
}
