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
// With Mode::Session it accepts the login and then answers every batch and call with an empty
// "done", as a database without rows would: enough for a station to open its connection, load and
// take touches (which identify nobody). setSilent(true) makes it stop answering anything, on the
// connections it has and on new ones, as a link that stopped forwarding.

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

class FakeTdsServer
{
public:
    enum class Mode { LoginOnly, Session };

    explicit FakeTdsServer(Mode mode = Mode::LoginOnly);
    ~FakeTdsServer();
    FakeTdsServer(const FakeTdsServer&) = delete;
    FakeTdsServer& operator=(const FakeTdsServer&) = delete;

    // 0 when the listener could not be opened.
    int port() const { return m_port; }
    // Every connection accepted so far, with or without a login.
    int connections() const { return m_connections; }
    std::vector<TdsLogin> logins() const;
    void setSilent(bool silent) { m_silent = silent; }

private:
    void serve();
    void serveClient(int fd);
    void serveSession(int fd);
    // Waits for the next packet of `fd`; false once the client is gone or the server stops. While the
    // server is silent nothing is read.
    bool nextPacket(int fd, std::uint8_t& type, QByteArray& payload);

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_silent{false};
    mutable std::mutex m_mutex;
    std::vector<TdsLogin> m_logins;
    std::thread m_thread;
    std::vector<std::thread> m_clients;
};

} // namespace gp::test
