#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class QThread;

/// Carries work from a background thread to the GUI thread, in which it is made and destroyed.
class CGuiHop : public QObject {
public:
    /// Runs the work in the GUI thread and waits for it; what it throws is thrown again here. False, and nothing was
    /// run, once the hop is closed.
    bool Run(const std::function<void()>& work);

    /// No work starts after this. GUI thread.
    void Close() { m_closed = true; }
    /// Any thread.
    bool IsClosed() const { return m_closed; }

    /// Closes the hop and waits for the end of a thread that uses it. The GUI thread serves no events meanwhile, so the
    /// blocking calls that the thread makes to this hop are dropped; wake is called again and again to end its other
    /// waits.
    void Join(QThread& thread, const std::function<void()>& wake);

private:
    std::atomic<bool> m_closed{false};
};

/// Lets the threads go on that wait for a blocking queued call to this object, without making the call.
void DropBlockingCalls(QObject& receiver);
