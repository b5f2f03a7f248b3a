#include "support/tcp_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace pos::test {

namespace {

// Closes with a reset instead of an orderly end, as a broken link shows to
// both ends: the next read or write fails at once.
void Abort(Fd& fd) {
    if (fd.Get() >= 0) {
        const linger reset{1, 0};
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    fd.Reset();
}

// Small messages go out at once, as queries and their answers are.
void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

}  // namespace

TcpProxy::TcpProxy(int targetPort, const std::string& targetHost)
    : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    target_.sin_family = AF_INET;
    target_.sin_port = htons(static_cast<std::uint16_t>(targetPort));
    if (::inet_pton(AF_INET, targetHost.c_str(), &target_.sin_addr) != 1) {
        throw std::runtime_error("not a numeric IPv4 address: " + targetHost);
    }
    if (wake_.Get() < 0) {
        throw std::runtime_error("cannot create the proxy's wake-up descriptor");
    }
    Listen();
    thread_ = std::thread(&TcpProxy::Run, this);
}

TcpProxy::~TcpProxy() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
}

void TcpProxy::Cut(CutMode mode) {
    Request(mode == CutMode::Silent ? State::Silent : State::Refusing);
}

void TcpProxy::Restore() {
    Request(State::Forwarding);
}

void TcpProxy::Request(State state) {
    std::unique_lock lock(mutex_);
    wanted_ = state;
    const std::uint64_t ticket = ++requests_;
    Wake();
    applied_.wait(lock, [&] { return done_ >= ticket; });
    if (!error_.empty()) {
        const std::string error = std::move(error_);
        error_.clear();
        throw std::runtime_error(error);
    }
}

void TcpProxy::Wake() {
    const std::uint64_t one = 1;
    ssize_t ignored = ::write(wake_.Get(), &one, sizeof one);
    (void)ignored;  // only fails when the counter is full, and then the thread wakes anyway
}

void TcpProxy::Listen() {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    socklen_t length = sizeof address;
    // The same port after a refusal: clients keep the address they were given.
    if (fd.Get() < 0 || ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 64) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        throw std::runtime_error("the proxy cannot listen on 127.0.0.1:" + std::to_string(port_) +
                                 ": " + std::strerror(error));
    }
    port_ = ntohs(address.sin_port);
    listener_.emplace(fd.Release());
}

void TcpProxy::Apply(State state) {
    if (state != State::Forwarding) {
        for (Link& link : links_) {
            Abort(link.client);
            Abort(link.server);
        }
        links_.clear();
    }
    if (state != State::Silent) {
        for (Fd& fd : held_) {
            Abort(fd);
        }
        held_.clear();
    }
    // A refusing proxy keeps its port and resets each connection at once:
    // a port it let go could be taken by any outgoing connection meanwhile.
    if (!listener_)
        Listen();
    state_ = state;
}

void TcpProxy::Accept() {
    for (;;) {
        const int client =
            ::accept4(listener_->Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        if (state_ == State::Silent) {
            held_.emplace_back(client);
            continue;
        }
        if (state_ == State::Refusing) {
            Fd refused(client);
            Abort(refused);
            continue;
        }
        Link& link = links_.emplace_back(client, ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // Blocking: on loopback the server answers or refuses at once.
        if (link.server.Get() < 0 ||
            ::connect(link.server.Get(), reinterpret_cast<const sockaddr*>(&target_),
                      sizeof target_) != 0 ||
            ::fcntl(link.server.Get(), F_SETFL, O_NONBLOCK) != 0) {
            // The client sees the server's refusal as a reset.
            Abort(link.client);
            links_.pop_back();
            continue;
        }
        NoDelay(link.client.Get());
        NoDelay(link.server.Get());
    }
}

void TcpProxy::Carry(Link& link, Half& half, int from, short fromEvents, int to, short toEvents) {
    if (!half.ended && half.pending.empty() && (fromEvents & (POLLIN | POLLHUP))) {
        char buffer[64 * 1024];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n > 0) {
            half.pending.assign(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            half.ended = true;
        } else if (!WouldBlock()) {
            link.broken = true;
            return;
        }
    }
    if (!half.pending.empty() && (toEvents & POLLOUT)) {
        // MSG_NOSIGNAL: a peer gone away must not raise SIGPIPE in the test program.
        const ssize_t n = ::send(to, half.pending.data(), half.pending.size(), MSG_NOSIGNAL);
        if (n > 0) {
            half.pending.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && !WouldBlock()) {
            link.broken = true;
            return;
        }
    }
    if (half.ended && half.pending.empty() && !half.passedOn) {
        ::shutdown(to, SHUT_WR);
        half.passedOn = true;
    }
}

void TcpProxy::Run() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({wake_.Get(), POLLIN, 0});
        for (Fd& fd : held_) {
            fds.push_back({fd.Get(), POLLIN, 0});
        }
        for (Link& link : links_) {
            const auto events = [](const Half& in, const Half& out) {
                short e = 0;
                if (!in.ended && in.pending.empty()) {
                    e |= POLLIN;
                }
                if (!out.pending.empty()) {
                    e |= POLLOUT;
                }
                return e;
            };
            fds.push_back({link.client.Get(), events(link.up, link.down), 0});
            fds.push_back({link.server.Get(), events(link.down, link.up), 0});
        }
        const std::size_t listenerAt = fds.size();
        if (listener_) {
            fds.push_back({listener_->Get(), POLLIN, 0});
        }

        if (::poll(fds.data(), fds.size(), -1) < 0) {
            continue;  // EINTR; nothing else can fail with these arguments
        }

        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            ssize_t ignored = ::read(wake_.Get(), &count, sizeof count);
            (void)ignored;
            std::unique_lock lock(mutex_);
            if (stopping_) {
                return;
            }
            if (done_ != requests_) {
                const State wanted = wanted_;
                const std::uint64_t ticket = requests_;
                lock.unlock();
                std::string error;
                try {
                    Apply(wanted);
                } catch (const std::exception& e) {
                    error = e.what();
                }
                lock.lock();
                error_ = error;
                done_ = ticket;
                applied_.notify_all();
            }
            continue;  // the descriptors changed: poll afresh
        }

        std::size_t at = 1;
        for (auto it = held_.begin(); it != held_.end(); ++at) {
            // Read and dropped: never answered, closed when the client gives up.
            if (fds[at].revents != 0) {
                char buffer[4096];
                const ssize_t n = ::recv(it->Get(), buffer, sizeof buffer, 0);
                if (n == 0 || (n < 0 && !WouldBlock())) {
                    it = held_.erase(it);
                    continue;
                }
            }
            ++it;
        }
        for (Link& link : links_) {
            const short client = fds[at++].revents;
            const short server = fds[at++].revents;
            if ((client | server) & POLLERR) {
                link.broken = true;
                continue;
            }
            Carry(link, link.up, link.client.Get(), client, link.server.Get(), server);
            if (!link.broken) {
                Carry(link, link.down, link.server.Get(), server, link.client.Get(), client);
            }
            // A hang-up after the end was seen: that end takes nothing more either.
            link.over = (link.up.passedOn && link.down.passedOn) ||
                        (link.up.ended && (client & POLLHUP)) ||
                        (link.down.ended && (server & POLLHUP));
        }
        links_.remove_if([](Link& link) {
            if (link.broken) {
                // One end reset: so is the other, as the network would show it.
                Abort(link.client);
                Abort(link.server);
            }
            return link.broken || link.over;
        });
        if (listener_ && (fds[listenerAt].revents & POLLIN)) {
            Accept();
        }
    }
}

}  // namespace pos::test
