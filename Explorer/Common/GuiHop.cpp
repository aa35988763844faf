/*
 * Runs work in the GUI thread for a waiting background thread, and ends such a thread without
 * deadlock.
 */
#include "Explorer/Common/GuiHop.h"

#include "Explorer/Common/HostServices.h"

#include <QCoreApplication>
#include <QThread>

bool CGuiHop::Run(const std::function<void()>& work)
{
    if (m_closed)
        return false;

    bool hasRun = false;
    std::exception_ptr thrown;
    const auto runUnlessClosed = [&] {
        // Tested again because the hop may close while the call is queued.
        if (m_closed)
            return;
        hasRun = true;
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    };
    // Both ways return only when the call is over, so capturing locals by reference holds. A
    // blocking call to one's own thread would deadlock, hence the direct one.
    QMetaObject::invokeMethod(this, runUnlessClosed,
                              IsGuiThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    if (thrown)
        std::rethrow_exception(thrown);
    return hasRun;
}

void CGuiHop::Join(QThread& thread, const std::function<void()>& wake)
{
    constexpr unsigned long kPauseMs = 10;
    Close();
    do {
        // Repeated because a call can still be posted after an earlier removal.
        DropBlockingCalls(*this);
        wake();
    } while (!thread.wait(kPauseMs));
}

void DropBlockingCalls(QObject& receiver)
{
    // Qt wakes the sender of a blocking call when the call's event is destroyed, delivered or not.
    QCoreApplication::removePostedEvents(&receiver, QEvent::MetaCall);
}
