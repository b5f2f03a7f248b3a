#pragma once

#include <netinet/in.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/owned_fd.h"

namespace pos::test {

// What becomes of new connections while the network is cut.
enum class CutMode {
    // Accepted but never forwarded nor answered: the client waits until its
    // own timeout, as behind a dead link.
    Silent,
    // Reset at once, as by a host whose server is down (the port stays ours).
    Refuse,
};

// "The network" between a client and a server on this machine: listens on a
// free 127.0.0.1 port and forwards each connection to the target, in a thread
// of its own, until cut.
class TcpProxy {
public:
    // `targetHost` is a numeric IPv4 address. Throws std::runtime_error when it
    // cannot listen.
    explicit TcpProxy(int targetPort, const std::string& targetHost = "127.0.0.1");
    // Closes every connection and the listening socket.
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int Port() const { return port_; }

    // Resets every open connection (both ends see it at once) and treats new
    // ones as `mode` says. Returns once that is in force.
    void Cut(CutMode mode = CutMode::Silent);
    // Forwards new connections again; those held while silent are reset.
    // Throws std::runtime_error when the port cannot be listened on again.
    void Restore();

private:
    enum class State { Forwarding, Silent, Refusing };
    // One direction of a connection.
    struct Half {
        std::string pending;  // read from one end, not yet written to the other
        bool ended = false;   // the sending end has sent its last byte
        bool passedOn = false;
    };
    struct Link {
        Link(int clientFd, int serverFd) : client(clientFd), server(serverFd) {}
        Fd client;
        Fd server;
        Half up;  // client to server
        Half down;
        bool broken = false;
        bool over = false;
    };

    void Request(State state);
    void Wake();
    void Run();
    void Apply(State state);
    void Accept();
    void Listen();
    static void Carry(Link& link, Half& half, int from, short fromEvents, int to, short toEvents);

    int port_ = 0;
    sockaddr_in target_{};
    Fd wake_;

    // Touched by the proxy's thread only, once it runs.
    std::optional<Fd> listener_;
    std::list<Link> links_;
    std::list<Fd> held_;
    State state_ = State::Forwarding;

    std::mutex mutex_;
    std::condition_variable applied_;
    State wanted_ = State::Forwarding;
    std::uint64_t requests_ = 0;
    std::uint64_t done_ = 0;
    bool stopping_ = false;
    std::string error_;

    std::thread thread_;
};

}  // namespace pos::test
