#pragma once
// A TCP relay on loopback in front of a database server, which can go silent: it then keeps every
// connection open, takes no data from either side and passes none on, and accepts new connections
// without ever answering them, as a link whose router or firewall stops forwarding. Neither side
// sees the connection fail; only a bound of the client's own ends its wait. When it speaks again,
// the connections it held are dropped and new ones are relayed again.
//
//   SilentLinkProxy proxy(QStringLiteral("127.0.0.1"), serverPort);   // relays 127.0.0.1:proxy.port()
//   proxy.setSilent(true);  ...  proxy.setSilent(false);

#include <QString>

#include <atomic>
#include <thread>

namespace gp::load {

class SilentLinkProxy
{
public:
    // Listens on 127.0.0.1:`listenPort` (0: a free port). Raises std::runtime_error when it cannot.
    SilentLinkProxy(const QString& host, int port, int listenPort = 0);
    ~SilentLinkProxy();
    SilentLinkProxy(const SilentLinkProxy&) = delete;
    SilentLinkProxy& operator=(const SilentLinkProxy&) = delete;

    int port() const { return m_port; }
    void setSilent(bool silent) { m_silent = silent; }
    bool silent() const { return m_silent; }

private:
    void run();

    QString m_host;
    int m_targetPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace gp::load
