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
constexpr std::uint8_t kLoginAck = 0xad;
constexpr std::uint8_t kColumnMetadata = 0x81;
constexpr std::uint8_t kRow = 0xd1;
constexpr std::uint8_t kDone = 0xfd;
constexpr std::uint8_t kEnvChange = 0xe3;
constexpr std::uint8_t kBigVarChar = 0xa7;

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

// One TDS message, its packets joined: its type and the payload after the headers.
bool readPacket(int fd, std::uint8_t& type, QByteArray& payload)
{
    payload.clear();
    for (;;) {
        char header[kHeader];
        if (!readExactly(fd, header, kHeader))
            return false;
        type = std::uint8_t(header[0]);
        const int length = (std::uint8_t(header[2]) << 8) | std::uint8_t(header[3]);
        if (length < kHeader)
            return false;
        const qsizetype at = payload.size();
        payload.resize(at + length - kHeader);
        if (!readExactly(fd, payload.data() + at, length - kHeader))
            return false;
        if (header[1] & 1) // last packet of the message
            return true;
    }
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

void appendWord(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void appendUtf16(QByteArray& out, const QString& text)
{
    out.append(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
}

// DONE: final, with a row count of `rows`, or the acknowledgement of an attention.
QByteArray done(quint64 rows, quint16 status = 0x10 /* DONE_COUNT */)
{
    QByteArray out;
    out.append(char(kDone));
    appendWord(out, status);
    appendWord(out, 0);
    for (int i = 0; i < 8; ++i)
        out.append(char((rows >> (8 * i)) & 0xff));
    return out;
}

// LOGINACK for TDS 7.4 and ENVCHANGE of the database, then DONE.
QByteArray loginAck(const QString& database)
{
    QByteArray ack;
    ack.append(char(1));                           // interface: SQL
    ack.append(QByteArray("\x74\x00\x00\x04", 4)); // TDS 7.4
    const QString program = QStringLiteral("fake");
    ack.append(char(program.size()));
    appendUtf16(ack, program);
    ack.append(QByteArray("\x0f\x00\x07\xd0", 4));
    QByteArray out;
    QByteArray env;
    env.append(char(1)); // database
    env.append(char(database.size()));
    appendUtf16(env, database);
    env.append(char(database.size()));
    appendUtf16(env, database);
    out.append(char(kEnvChange));
    appendWord(out, quint16(env.size()));
    out.append(env);
    out.append(char(kLoginAck));
    appendWord(out, quint16(ack.size()));
    out.append(ack);
    out.append(done(0));
    return out;
}

// A result of one row with one VARCHAR column holding `value` (Latin-1), then DONE.
QByteArray oneRow(const QString& value)
{
    QByteArray out;
    out.append(char(kColumnMetadata));
    appendWord(out, 1);
    out.append(4, '\0');     // user type
    appendWord(out, 0x0009); // nullable, updatable unknown
    out.append(char(kBigVarChar));
    appendWord(out, 8000);
    out.append(QByteArray("\x09\x04\xd0\x00\x34", 5)); // collation Latin1_General_CI_AS
    out.append(char(1));
    appendUtf16(out, QStringLiteral("v"));
    out.append(char(kRow));
    const QByteArray bytes = value.toLatin1();
    appendWord(out, quint16(bytes.size()));
    out.append(bytes);
    out.append(done(1));
    return out;
}

// The payload after ALL_HEADERS (a batch and an RPC start with them from TDS 7.2 on).
QByteArray afterHeaders(const QByteArray& payload)
{
    if (payload.size() < 4)
        return payload;
    const quint32 total = quint32(std::uint8_t(payload[0])) | (quint32(std::uint8_t(payload[1])) << 8) |
                          (quint32(std::uint8_t(payload[2])) << 16) | (quint32(std::uint8_t(payload[3])) << 24);
    return total <= quint32(payload.size()) ? payload.mid(qsizetype(total)) : payload;
}

QString utf16At(const QByteArray& bytes, int from)
{
    const QByteArray part = bytes.mid(from);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(part.constData()), part.size() / 2);
}

} // namespace

FakeTdsServer::FakeTdsServer(bool acceptLogins) : m_acceptLogins(acceptLogins)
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

std::vector<TdsRequest> FakeTdsServer::requests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void FakeTdsServer::answer(const QString& needle, const QString& value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.emplace_back(needle, value);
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
        if (!m_acceptLogins) {
            serveClient(client);
            ::close(client);
            continue;
        }
        m_clients.emplace_back([this, client] {
            serveClient(client);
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

void FakeTdsServer::serveClient(int fd)
{
    std::uint8_t type = 0;
    QByteArray payload;
    while (nextPacket(fd, type, payload)) {
        if (type == kPreLogin) {
            sendPacket(fd, preLoginReply());
            continue;
        }
        if (type == kLogin7) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_logins.push_back(
                {loginField(payload, 1), loginField(payload, 2, true), loginField(payload, 4), loginField(payload, 8)});
        }
        if (type == kLogin7 && m_acceptLogins) {
            sendPacket(fd, loginAck(loginField(payload, 8)));
            serveRequests(fd);
        }
        return; // the login is all a test needs: closing fails it at once
    }
}

void FakeTdsServer::serveRequests(int fd)
{
    std::uint8_t type = 0;
    QByteArray payload;
    while (nextPacket(fd, type, payload)) {
        // The client cancels a result it stopped reading; the answer acknowledges that.
        if (type == kAttention) {
            sendPacket(fd, done(0, 0x20 /* DONE_ATTN */));
            continue;
        }
        TdsRequest request{type, afterHeaders(payload), QString()};
        request.text = utf16At(request.payload, 0) + QChar(u'\n') + utf16At(request.payload, 1);
        QByteArray reply = done(1);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [needle, value] : m_answers) {
                if (request.text.contains(needle, Qt::CaseInsensitive)) {
                    reply = oneRow(value);
                    break;
                }
            }
            m_requests.push_back(request);
        }
        sendPacket(fd, reply);
    }
}

} // namespace gp::test
