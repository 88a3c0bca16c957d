#include "SilentLinkProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace gp::load {
namespace {

struct Pair {
    int client = -1;
    int server = -1;
};

int connectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

// Passes what `from` has on to `to`; false when either side is done.
bool relay(int from, int to)
{
    char buffer[16384];
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t m = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
        if (m <= 0)
            return false;
        sent += m;
    }
    return true;
}

void closePair(const Pair& pair)
{
    ::close(pair.client);
    if (pair.server >= 0)
        ::close(pair.server);
}

} // namespace

SilentLinkProxy::SilentLinkProxy(const QString& host, int port, int listenPort) : m_host(host), m_targetPort(port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(listenPort));
    socklen_t len = sizeof addr;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        throw std::runtime_error("proxy: cannot listen on port " + std::to_string(listenPort));
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

SilentLinkProxy::~SilentLinkProxy()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

void SilentLinkProxy::run()
{
    std::vector<Pair> pairs;
    std::vector<int> held; // accepted while silent: never answered
    bool wasSilent = false;
    while (!m_stopping) {
        const bool silent = m_silent;
        if (wasSilent && !silent) {
            for (const Pair& pair : pairs)
                closePair(pair);
            for (int fd : held)
                ::close(fd);
            pairs.clear();
            held.clear();
        }
        wasSilent = silent;
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        if (!silent)
            for (const Pair& pair : pairs) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, POLLIN, 0});
            }
        // Silent since the wait began: what came meanwhile is not passed on either.
        if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0 || m_silent != silent)
            continue;
        // Only the pairs polled above have results; one accepted below waits for the next round.
        const std::size_t polled = silent ? 0 : pairs.size();
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                if (silent) {
                    held.push_back(client);
                } else {
                    const int server = connectTo(m_host, m_targetPort);
                    if (server < 0)
                        ::close(client);
                    else
                        pairs.push_back({client, server});
                }
            }
        }
        if (silent)
            continue;
        std::vector<Pair> alive;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i >= polled) {
                alive.push_back(pairs[i]);
                continue;
            }
            const pollfd& c = fds[1 + 2 * i];
            const pollfd& s = fds[2 + 2 * i];
            bool ok = true;
            if (c.revents & (POLLIN | POLLHUP | POLLERR))
                ok = relay(pairs[i].client, pairs[i].server);
            if (ok && (s.revents & (POLLIN | POLLHUP | POLLERR)))
                ok = relay(pairs[i].server, pairs[i].client);
            if (ok)
                alive.push_back(pairs[i]);
            else
                closePair(pairs[i]);
        }
        pairs.swap(alive);
    }
    for (const Pair& pair : pairs)
        closePair(pair);
    for (int fd : held)
        ::close(fd);
}

} // namespace gp::load
