/*
 * Carries TCP connections between local clients and a server port, holding each piece of data back
 * for a fixed delay. One thread polls, accepts, reads both ways of a link into queues stamped with
 * a due time, and writes what is due. On an FTP control connection, commands are counted and
 * replies are cut into lines; a passive reply is rewritten and adds a one-time listener for its
 * data connection. The owner's thread builds the loop, stops it and takes the counts, so the stop
 * flag, the wake descriptor and the counts under their mutex are what the two threads share.
 */
#include "bench/common/Relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kReadSize = 256 * 1024;
/// A side that sends faster than the other takes stops being read beyond this, as a full window would stop it.
constexpr size_t kMostQueued = 8 << 20;

// Seconds on the steady clock, so that a change of the system time cannot move a due time. A value
// has a meaning only against another one from here.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MakeNonBlocking(int fd)
{
    // The loop tries its links without looking at what poll said about each socket, so one that
    // blocks would hold up all the others. The flags are read first to keep those already set.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Nagle's algorithm would hold small segments back and add waits of its own to the relay's
    // delay.
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

/// A listening socket on 127.0.0.1 and a free port; -1 when there is none.
int Listen(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Port 0 lets the kernel choose a free port. getsockname then overwrites the address with the
    // one chosen, which is what the caller gets.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int ConnectTo(int port)
{
    // The connect blocks, so the socket is either connected or closed again on return, and the
    // loop needs no state for a connection still being made.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/// The port that a passive reply names, or 0 when the line is none: "227 ... (h1,h2,h3,h4,p1,p2)" or
/// "229 ... (|||port|)".
int PassivePort(const std::string& line)
{
    if (line.rfind("227 ", 0) == 0) {
        const size_t open = line.find('(');
        int part[6];
        // The port comes as two bytes, the high one first: 195 and 80 give 195 * 256 + 80 = 50000.
        // The four numbers of the address are read but not used, since the relay connects to the
        // loopback address.
        if (open != std::string::npos && std::sscanf(line.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &part[0], &part[1],
                                                     &part[2], &part[3], &part[4], &part[5]) == 6)
            return part[4] * 256 + part[5];
    }
    if (line.rfind("229 ", 0) == 0) {
        const size_t open = line.find("(|||");
        int port = 0;
        if (open != std::string::npos && std::sscanf(line.c_str() + open, "(|||%d|)", &port) == 1)
            return port;
    }
    return 0;
}

// Bytes that were read together, or the end mark, which carries none. With a delay of 0.010, what
// is read at 5.000 is due at 5.010.
struct SChunk {
    double due;
    std::string bytes;
    /// The sender has closed its side; the receiver's side is shut once the bytes before it are there.
    bool end = false;
};

/// One way of a connection.
struct SDirection {
    int from = -1;
    int to = -1;
    // In the order of reading. The delay is the same for all and the clock never goes back, so the
    // front is due first and the loop need look at no other.
    std::deque<SChunk> queue;
    // Bytes in the queue. A chunk counts in full until its last byte is sent.
    size_t queued = 0;
    // How much of the front chunk is sent already; it goes back to 0 with each chunk that is done.
    size_t written = 0;
    bool readEnded = false;
    bool shut = false;
    /// The server's side of an FTP control connection, whose passive replies are rewritten line by line.
    bool rewrites = false;
    /// The client's side of an FTP control connection, whose commands are counted.
    bool counts = false;
    // The start of a line whose end has not come yet. Where replies are rewritten these bytes are
    // held back from the queue; where commands are counted they are a copy, and the bytes
    // themselves go on at once.
    std::string partialLine;
};

// A client's socket and the server's socket that belongs to it. The link owns both, and each
// serves as the source of one direction and the target of the other.
struct SLink {
    int client = -1;
    int server = -1;
    SDirection up;
    SDirection down;
    bool broken = false;
};

struct SListener {
    int fd = -1;
    int targetPort = 0;
    bool isControl = false;
    /// A data connection's listener takes one connection.
    bool once = false;
};

} // namespace

// Apart from Stop and TakeCounts, its state belongs to the thread in Run once that has started.
// The destructor closes sockets without a lock, so the thread must have ended before.
class CDelayRelay::CLoop {
public:
    CLoop(int targetPort, double delay, EProtocol protocol) : m_delay(delay)
    {
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        const char* const trace = std::getenv("QB_BENCH_TRACE");
        if (trace && *trace && protocol == EProtocol::Ftp)
            m_trace = std::fopen(trace, "a");
        int port = 0;
        const int fd = Listen(port);
        if (fd >= 0 && m_wake >= 0) {
            m_listeners.push_back({fd, targetPort, protocol == EProtocol::Ftp, false});
            // Set only when both the listener and the wake descriptor are there. Otherwise the
            // port stays 0, which tells the owner to start no thread.
            m_port = port;
        }
    }

    ~CLoop()
    {
        for (SLink& link : m_links)
            CloseLink(link);
        for (const SListener& listener : m_listeners)
            close(listener.fd);
        if (m_wake >= 0)
            close(m_wake);
        if (m_trace)
            std::fclose(m_trace);
    }

    int Port() const { return m_port; }

    void Stop()
    {
        // The flag comes before the write, so a loop that the write wakes finds it set. Nothing
        // reads the descriptor empty, as Run ends at its first wake.
        m_stop = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }

    void Run()
    {
        while (!m_stop) {
            // The list is built anew each round, since listeners and links come and go and a
            // direction may be full or have nothing due.
            std::vector<pollfd> polled{{m_wake, POLLIN, 0}};
            for (const SListener& listener : m_listeners)
                polled.push_back({listener.fd, POLLIN, 0});
            double nextDue = -1;
            const double now = Now();
            for (SLink& link : m_links) {
                for (SDirection* direction : {&link.up, &link.down}) {
                    if (!direction->readEnded && direction->queued < kMostQueued)
                        polled.push_back({direction->from, POLLIN, 0});
                    if (direction->queue.empty())
                        continue;
                    const double due = direction->queue.front().due;
                    // Room to write is asked for only when the front chunk is due. Asked for
                    // earlier, an idle socket would end each poll at once and the loop would spin
                    // until the due time.
                    if (due <= now)
                        polled.push_back({direction->to, POLLOUT, 0});
                    else if (nextDue < 0 || due < nextDue)
                        nextDue = due;
                }
            }
            // Rounded up to whole milliseconds: 4.2 ms to the next due time waits 5. Rounded down,
            // poll would return early and the last fraction would be spent spinning. With nothing
            // ahead the wait is a second, cut short by any event.
            const int timeout = nextDue < 0 ? 1000 : static_cast<int>(std::ceil((nextDue - now) * 1000));
            if (poll(polled.data(), polled.size(), std::max(timeout, 0)) < 0 && errno != EINTR)
                return;
            if (m_stop)
                return;
            // Accept goes first because reading can add listeners that this round's poll knows
            // nothing about. New links join the list here and are tried at once, which their
            // non-blocking sockets allow.
            Accept(polled);
            for (SLink& link : m_links) {
                Read(link, link.up);
                Read(link, link.down);
                Write(link, link.up);
                Write(link, link.down);
            }
            m_links.remove_if([this](SLink& link) {
                // One side's end does not close the link: the other way keeps flowing until its
                // own end mark is through. A broken link goes at once, with whatever is still
                // queued.
                const bool done = link.broken || (link.up.shut && link.down.shut);
                if (done)
                    CloseLink(link);
                return done;
            });
        }
    }

private:
    void Accept(const std::vector<pollfd>& polled)
    {
        for (auto listener = m_listeners.begin(); listener != m_listeners.end();) {
            const auto found = std::find_if(polled.begin(), polled.end(),
                                            [&](const pollfd& entry) { return entry.fd == listener->fd; });
            // The listening sockets block, so accept may be called only for those that poll
            // reported.
            if (found == polled.end() || !(found->revents & POLLIN)) {
                ++listener;
                continue;
            }
            const int client = accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
            // The server is contacted only once a client has come. If it refuses, the client is
            // closed and sees an end of the connection instead of a wait.
            const int server = client >= 0 ? ConnectTo(listener->targetPort) : -1;
            if (server >= 0) {
                MakeNonBlocking(client);
                MakeNonBlocking(server);
                SLink& link = m_links.emplace_back();
                link.client = client;
                link.server = server;
                link.up.from = link.down.to = client;
                link.up.to = link.down.from = server;
                link.down.rewrites = listener->isControl;
                link.up.counts = listener->isControl;
            } else if (client >= 0) {
                close(client);
            }
            // A one-time listener goes after its first client, whether or not the server could be
            // reached.
            if (listener->once) {
                close(listener->fd);
                listener = m_listeners.erase(listener);
            } else {
                ++listener;
            }
        }
    }

    void Read(SLink& link, SDirection& direction)
    {
        if (link.broken || direction.readEnded || direction.queued >= kMostQueued)
            return;
        char buffer[kReadSize];
        for (;;) {
            const ssize_t read = recv(direction.from, buffer, sizeof buffer, 0);
            if (read > 0) {
                Queue(direction, std::string(buffer, static_cast<size_t>(read)));
                // The limit is checked after each read, so the queue can pass 8 MiB by less than
                // one buffer of 256 KiB. Reading resumes once whole chunks have been sent.
                if (direction.queued >= kMostQueued)
                    return;
                continue;
            }
            if (read == 0) {
                // A last line without a newline would otherwise be lost. It is queued before the
                // end mark, so the receiver gets it before its side is shut.
                if (direction.rewrites && !direction.partialLine.empty())
                    Queue(direction, {}, true);
                direction.readEnded = true;
                direction.queue.push_back({Now() + m_delay, {}, true});
                return;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                link.broken = true;
            return;
        }
    }

    void Queue(SDirection& direction, std::string bytes, bool flush = false)
    {
        if (direction.counts)
            Count(direction, bytes);
        if (direction.rewrites) {
            direction.partialLine += bytes;
            bytes.clear();
            size_t end;
            // Only whole lines can be tested and replaced. Given "227 Ent" the loop queues
            // nothing; the rest of the line brings the newline, and the reply goes on in one
            // piece.
            while ((end = direction.partialLine.find('\n')) != std::string::npos) {
                bytes += Rewritten(direction.partialLine.substr(0, end + 1));
                direction.partialLine.erase(0, end + 1);
            }
            if (flush)
                bytes += std::exchange(direction.partialLine, {});
            if (bytes.empty())
                return;
        }
        direction.queued += bytes.size();
        direction.queue.push_back({Now() + m_delay, std::move(bytes)});
    }

    void Count(SDirection& direction, const std::string& bytes)
    {
        direction.partialLine += bytes;
        size_t end;
        while ((end = direction.partialLine.find('\n')) != std::string::npos) {
            Trace(direction.from, "> ", direction.partialLine.substr(0, end + 1));
            // The verb ends at the first space or at the newline, whichever is nearer, since a
            // space may belong to a later line. "retr a.txt" counts as RETR; "NOOP" followed by a
            // carriage return loses that and counts as NOOP.
            std::string verb = direction.partialLine.substr(0, std::min(end, direction.partialLine.find(' ')));
            verb.erase(std::remove(verb.begin(), verb.end(), '\r'), verb.end());
            std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char c) { return std::toupper(c); });
            direction.partialLine.erase(0, end + 1);
            const std::lock_guard<std::mutex> lock(m_countMutex);
            ++m_counts[verb];
        }
    }

public:
    std::map<std::string, int> TakeCounts()
    {
        const std::lock_guard<std::mutex> lock(m_countMutex);
        return std::exchange(m_counts, {});
    }

private:
    /// A passive reply names a new port of the relay's that leads to the server's.
    /// With QB_BENCH_TRACE naming a file, every line of the control connections goes there with the moment at which
    /// the relay read it, for a look at the waits between a reply and the next command.
    void Trace(int socket, const char* way, const std::string& line)
    {
        if (!m_trace)
            return;
        std::fprintf(m_trace, "%.6f %d %s%s", Now(), socket, way, line.c_str());
    }

    std::string Rewritten(const std::string& line)
    {
        // Replies are logged with 0 for the socket, as no descriptor is passed in here.
        Trace(0, "< ", line);
        const int serverPort = PassivePort(line);
        if (serverPort == 0)
            return line;
        int port = 0;
        const int fd = Listen(port);
        if (fd < 0)
            return line;
        // The listener is ready before the reply is even queued, so the client cannot come too
        // early. Its connection is no control connection, and its bytes pass unchanged.
        m_listeners.push_back({fd, serverPort, false, true});
        char reply[128];
        if (line[2] == '7')
            std::snprintf(reply, sizeof reply, "227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n", port / 256,
                          port % 256);
        else
            std::snprintf(reply, sizeof reply, "229 Entering Extended Passive Mode (|||%d|)\r\n", port);
        return reply;
    }

    void Write(SLink& link, SDirection& direction)
    {
        const double now = Now();
        while (!link.broken && !direction.queue.empty() && direction.queue.front().due <= now) {
            SChunk& chunk = direction.queue.front();
            if (chunk.end) {
                shutdown(direction.to, SHUT_WR);
                direction.shut = true;
                direction.queue.pop_front();
                continue;
            }
            // A send may take only a part: of 1000 bytes it takes 600, written becomes 600, and
            // the next call offers the other 400. MSG_NOSIGNAL turns a closed peer into an error
            // code, where SIGPIPE would end the whole benchmark.
            const ssize_t sent = send(direction.to, chunk.bytes.data() + direction.written,
                                      chunk.bytes.size() - direction.written, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    link.broken = true;
                return;
            }
            direction.written += static_cast<size_t>(sent);
            if (direction.written < chunk.bytes.size())
                return;
            direction.queued -= chunk.bytes.size();
            direction.written = 0;
            direction.queue.pop_front();
        }
    }

    static void CloseLink(SLink& link)
    {
        if (link.client >= 0)
            close(link.client);
        if (link.server >= 0)
            close(link.server);
        link.client = link.server = -1;
    }

    const double m_delay;
    int m_wake = -1;
    int m_port = 0;
    std::FILE* m_trace = nullptr;
    std::atomic<bool> m_stop{false};
    std::vector<SListener> m_listeners;
    std::list<SLink> m_links;
    std::mutex m_countMutex;
    std::map<std::string, int> m_counts;
};

CDelayRelay::CDelayRelay(int targetPort, double oneWayDelaySeconds, EProtocol protocol)
    : m_loop(std::make_unique<CLoop>(targetPort, oneWayDelaySeconds, protocol)), m_port(m_loop->Port())
{
    // The loop is complete by now, and the thread is the last member to be set, so Run never sees
    // a half-built object.
    if (m_port)
        m_thread = std::thread([this] { m_loop->Run(); });
}

std::map<std::string, int> CDelayRelay::TakeCommandCounts()
{
    return m_loop->TakeCounts();
}

CDelayRelay::~CDelayRelay()
{
    // The thread must be stopped and joined before the members go: it uses the loop until it ends,
    // and destroying a thread that is still joinable ends the program.
    m_loop->Stop();
    if (m_thread.joinable())
        m_thread.join();
}
