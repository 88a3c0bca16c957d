#pragma once
// A loopback listener that speaks just enough TDS to receive a client's login: it answers the
// pre-login packet without encryption, decodes the LOGIN7 packet that follows and closes. The
// tests see what the real FreeTDS driver sent (and on which port it arrived), so they check the
// driver's own reading of our connection string, not ours.
//
//   FakeTdsServer server;            // listens on 127.0.0.1:server.port()
//   ... connect with SERVER=127.0.0.1, PORT=server.port() ...
//   server.logins().front().password
//
// Told to accept logins, it then takes every request (SQL batch, RPC, transaction request) and
// answers each with one affected row and no result, except a request that contains one of the
// texts given to answer(): that one gets a single row of one text column. requests() holds what
// the driver sent, so a test sees the statements and parameters as they left the client. Each client then has a
// thread of its own, so a station can hold its connection while another one logs in.
// setSilent(true) makes it stop answering anything, on the connections it has and on new ones, as a
// link that stopped forwarding.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gp::test {

struct TdsLogin {
    QString user;
    QString password;
    QString server;
    QString database;
};

// One request after the login: its packet type (1 SQL batch, 3 RPC, 14 transaction request) and
// its payload after the request headers, read as UTF-16 text at both byte alignments, so that the
// statement text and every parameter's text (and a parameter declaration such as "@P1 datetime")
// can be searched whatever precedes it.
struct TdsRequest {
    int type = 0;
    QByteArray payload;
    QString text;
};

class FakeTdsServer
{
public:
    explicit FakeTdsServer(bool acceptLogins = false);
    ~FakeTdsServer();
    FakeTdsServer(const FakeTdsServer&) = delete;
    FakeTdsServer& operator=(const FakeTdsServer&) = delete;

    // 0 when the listener could not be opened.
    int port() const { return m_port; }
    // Every connection accepted so far, with or without a login.
    int connections() const { return m_connections; }
    std::vector<TdsLogin> logins() const;
    std::vector<TdsRequest> requests() const;
    // A request whose text contains `needle` is answered with one row holding `value`.
    void answer(const QString& needle, const QString& value);
    void setSilent(bool silent) { m_silent = silent; }

private:
    void serve();
    void serveClient(int fd);
    void serveRequests(int fd);
    // Waits for the next message of `fd`; false once the client is gone or the server stops. While the
    // server is silent nothing is read.
    bool nextPacket(int fd, std::uint8_t& type, QByteArray& payload);

    bool m_acceptLogins = false;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_silent{false};
    mutable std::mutex m_mutex;
    std::vector<TdsLogin> m_logins;
    std::vector<TdsRequest> m_requests;
    std::vector<std::pair<QString, QString>> m_answers;
    std::thread m_thread;
    std::vector<std::thread> m_clients;
};

} // namespace gp::test
