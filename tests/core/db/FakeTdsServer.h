#pragma once
// A loopback listener that speaks just enough TDS to receive a client's login: it answers the
// pre-login packet without encryption, decodes the LOGIN7 packet that follows and closes. The
// tests see what the real FreeTDS driver sent (and on which port it arrived), so they check the
// driver's own reading of our connection string, not ours.
//
//   FakeTdsServer server;            // listens on 127.0.0.1:server.port()
//   ... connect with SERVER=127.0.0.1, PORT=server.port() ...
//   server.logins().front().password

#include <QString>

#include <atomic>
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
    FakeTdsServer();
    ~FakeTdsServer();
    FakeTdsServer(const FakeTdsServer&) = delete;
    FakeTdsServer& operator=(const FakeTdsServer&) = delete;

    // 0 when the listener could not be opened.
    int port() const { return m_port; }
    // Every connection accepted so far, with or without a login.
    int connections() const { return m_connections; }
    std::vector<TdsLogin> logins() const;

private:
    void serve();
    void serveClient(int fd);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<TdsLogin> m_logins;
    std::thread m_thread;
};

} // namespace gp::test
