#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

/// A far server on this machine: a relay on 127.0.0.1 that hands every byte on to a port of 127.0.0.1 after a delay,
/// each way, so that a round trip takes twice the delay. For FTP it also carries the passive data connections: it
/// rewrites the server's passive replies (227 and 229) to name a port of its own, which leads to the server's with the
/// same delay. Its thread ends with it, and so does every connection that it carries.
class CDelayRelay {
public:
    enum class EProtocol { Plain, Ftp };

    CDelayRelay(int targetPort, double oneWayDelaySeconds, EProtocol protocol);
    ~CDelayRelay();
    CDelayRelay(const CDelayRelay&) = delete;
    CDelayRelay& operator=(const CDelayRelay&) = delete;

    /// The port that clients connect to instead of the server's; 0 when the relay could not listen.
    int Port() const { return m_port; }
    /// How many commands of each verb the clients sent on FTP control connections since the last call.
    std::map<std::string, int> TakeCommandCounts();

private:
    class CLoop;

    std::unique_ptr<CLoop> m_loop;
    int m_port = 0;
    std::thread m_thread;
};
