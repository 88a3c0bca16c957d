#include "tests/support/FakeTdsServer.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace gp::test {
namespace {

constexpr std::uint8_t kPreLogin = 0x12;
constexpr std::uint8_t kLogin7 = 0x10;
constexpr std::uint8_t kAttention = 0x06;
constexpr std::uint8_t kReply = 0x04;
constexpr int kHeader = 8;

bool readExactly(int fd, char* out, int size)
{
    int done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        const ssize_t n = ::recv(fd, out + done, size_t(size - done), 0);
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

// One TDS message (the login fits one packet): its type and the payload after the header.
bool readPacket(int fd, std::uint8_t& type, QByteArray& payload)
{
    char header[kHeader];
    if (!readExactly(fd, header, kHeader))
        return false;
    type = std::uint8_t(header[0]);
    const int length = (std::uint8_t(header[2]) << 8) | std::uint8_t(header[3]);
    if (length < kHeader)
        return false;
    payload.resize(length - kHeader);
    return readExactly(fd, payload.data(), int(payload.size()));
}

void sendPacket(int fd, const QByteArray& payload)
{
    QByteArray packet;
    const int length = int(payload.size()) + kHeader;
    packet.append(char(kReply)).append(char(1)); // last packet of the message
    packet.append(char(length >> 8)).append(char(length & 0xff));
    packet.append(4, '\0');
    packet.append(payload);
    ::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
}

// Pre-login answer: a server version and "encryption not supported", so the login comes in clear.
QByteArray preLoginReply()
{
    const QByteArray version("\x0f\x00\x07\xd0\x00\x00", 6);
    const QByteArray encryption("\x02", 1);
    const int start = 2 * 5 + 1;
    QByteArray out;
    out.append(char(0)).append(char(0)).append(char(start)).append(char(0)).append(char(version.size()));
    out.append(char(1)).append(char(0)).append(char(start + version.size())).append(char(0)).append(char(1));
    out.append(char(0xff));
    out.append(version).append(encryption);
    return out;
}

void appendLittle(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// DONE: no more results, no rows (TDS 7.2 and later carry an 8-byte row count). `attention`
// acknowledges a cancel.
QByteArray doneToken(bool attention = false)
{
    QByteArray out(1, char(0xfd));
    appendLittle(out, attention ? 0x20 : 0, 2);
    appendLittle(out, 0, 2);
    appendLittle(out, 0, 8);
    return out;
}

// LOGINACK for TDS 7.4 from a server named "fake", then DONE.
QByteArray loginAccepted()
{
    const QString name = QStringLiteral("fake");
    QByteArray body;
    body.append(char(1));                           // SQL interface
    body.append(QByteArray("\x74\x00\x00\x04", 4)); // TDS 7.4
    body.append(char(name.size()));
    body.append(reinterpret_cast<const char*>(name.utf16()), 2 * name.size());
    body.append(QByteArray("\x0f\x00\x07\xd0", 4)); // server version 15.0.2000
    QByteArray out(1, char(0xad));
    appendLittle(out, quint64(body.size()), 2);
    return out + body + doneToken();
}

quint16 word(const QByteArray& data, int at)
{
    return quint16(std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8));
}

// Field `index` of LOGIN7's offset/length table (0 host, 1 user, 2 password, 4 server, 8 database).
QString loginField(const QByteArray& login, int index, bool password = false)
{
    const int entry = 36 + 4 * index;
    if (login.size() < entry + 4)
        return QString();
    const int offset = word(login, entry);
    const int chars = word(login, entry + 2);
    QByteArray text = login.mid(offset, 2 * chars);
    if (password) {
        // The client swaps each byte's nibbles and XORs 0xA5.
        for (char& c : text) {
            const std::uint8_t x = std::uint8_t(c) ^ 0xa5;
            c = char(std::uint8_t((x >> 4) | (x << 4)));
        }
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size() / 2);
}

} // namespace

FakeTdsServer::FakeTdsServer(Mode mode) : m_mode(mode)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakeTdsServer::~FakeTdsServer()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& client : m_clients)
        client.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::vector<TdsLogin> FakeTdsServer::logins() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

void FakeTdsServer::serve()
{
    while (!m_stopping) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        ++m_connections;
        if (m_mode == Mode::LoginOnly) {
            serveClient(client);
            ::close(client);
            continue;
        }
        m_clients.emplace_back([this, client] {
            serveSession(client);
            ::close(client);
        });
    }
}

bool FakeTdsServer::nextPacket(int fd, std::uint8_t& type, QByteArray& payload)
{
    while (!m_stopping) {
        if (m_silent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready < 0)
            return false;
        // Silent since the wait began: what came meanwhile is not read either.
        if (ready == 0 || m_silent)
            continue;
        return readPacket(fd, type, payload);
    }
    return false;
}

void FakeTdsServer::serveSession(int fd)
{
    std::uint8_t type = 0;
    QByteArray payload;
    while (nextPacket(fd, type, payload)) {
        if (type == kPreLogin) {
            sendPacket(fd, preLoginReply());
        } else if (type == kLogin7) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_logins.push_back({loginField(payload, 1), loginField(payload, 2, true), loginField(payload, 4),
                                    loginField(payload, 8)});
            }
            sendPacket(fd, loginAccepted());
        } else {
            sendPacket(fd, doneToken(type == kAttention));
        }
    }
}

void FakeTdsServer::serveClient(int fd)
{
    std::uint8_t type = 0;
    QByteArray payload;
    while (readPacket(fd, type, payload)) {
        if (type == kPreLogin) {
            sendPacket(fd, preLoginReply());
            continue;
        }
        if (type == kLogin7) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_logins.push_back(
                {loginField(payload, 1), loginField(payload, 2, true), loginField(payload, 4), loginField(payload, 8)});
        }
        return; // the login is all a test needs: closing fails it at once
    }
}

} // namespace gp::test
