// The store server's tests run against a real PostgreSQL and a proxy standing
// in for the network; these check that both behave as those tests rely on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/libpq_handles.h"
#include "support/ordinary_user.h"
#include "support/owned_fd.h"
#include "support/tcp_proxy.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Gone, or a zombie: a process that runs no more.
bool Gone(pid_t pid) {
    // An unreadable stat file means the process no longer exists.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return true;
    }
    // The state letter sits two characters after the last ')', because the command name in
    // parentheses may itself contain ')' or spaces. For example, in "123 (a b) S …" it is 'S'.
    // Both 'Z' (zombie) and 'X' (dead) count as gone.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() &&
           (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

// Polls every 10 ms, and reports false only once the deadline has passed with the process still
// running.
bool GoneWithin(pid_t pid, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!Gone(pid)) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

uid_t OwnerOf(pid_t pid) {
    struct stat info {};
    // The owner of the /proc/<pid> directory is the process's user. When stat fails, -1 converts
    // to the largest uid_t, which matches no account the tests compare against.
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 ? info.st_uid : -1;
}

// Whether a statement still gets through on `connection`.
bool Answers(PGconn* connection) {
    // Any failure, including a connection the server has dropped, yields false.
    PgResult result(PQexec(connection, "select 1"));
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK;
}

// The server's destructor, run with a client still connected, must end the postmaster and that
// client's backend and remove the folder.
TEST(ThrowawayPostgres, RunsAServerOfItsOwnAndTakesItAlongWhenItGoes) {
    pid_t postmaster = -1;
    pid_t backend = -1;
    fs::path folder;
    PgConnection client;
    {
        ThrowawayPostgres server;
        postmaster = server.ServerPid();
        folder = server.Folder();
        ASSERT_TRUE(server.IsRunning());
        // A zero TCP port and empty listen_addresses mean the server is reachable only through its
        // local socket.
        EXPECT_EQ(server.TcpPort(), 0);
        client = ConnectOrThrow(server.ConnectionString());
        EXPECT_EQ(QueryValue(client.get(), "select 40 + 2"), "42");
        EXPECT_EQ(QueryValue(client.get(), "show server_encoding"), "UTF8");
        EXPECT_EQ(QueryValue(client.get(), "show listen_addresses"), "");
        backend = std::stoi(QueryValue(client.get(), "select pg_backend_pid()"));

        // When the tests run as root, the server runs under the postgres account; otherwise it
        // runs under the test's own account.
        const uid_t account = RunsAsRoot() ? ::getpwnam("postgres")->pw_uid : ::geteuid();
        EXPECT_EQ(OwnerOf(postmaster), account);
        EXPECT_EQ(OwnerOf(backend), account);

        // Beside the shared server, as beside another test program's.
        ThrowawayPostgres& shared = SharedPostgres();
        EXPECT_NE(shared.Folder(), server.Folder());
        EXPECT_TRUE(Answers(ConnectOrThrow(shared.ConnectionString()).get()));
        EXPECT_TRUE(Answers(client.get()));
        // Goes with a client still connected.
    }
    EXPECT_TRUE(Gone(postmaster));
    EXPECT_TRUE(Gone(backend));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(Answers(client.get()));
}

TEST(ThrowawayPostgres, ServerDiesWithACrashedTestProgram) {
    int report[2];
    // O_CLOEXEC keeps the server processes the child starts from inheriting the write end.
    // Otherwise the read loop below would not see end-of-file while the server lives.
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    Fd reading(report[0]);
    Fd writing(report[1]);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The child drops its copy of the reading end, which it does not use.
        reading.Reset();
        try {
            ThrowawayPostgres server;
            const std::string line =
                std::to_string(server.ServerPid()) + " " + server.Folder().string() + "\n";
            // The child kills itself only after the whole line is written, so no destructor runs.
            // Any earlier failure ends in _exit(1), which the parent catches because WIFSIGNALED
            // is then false.
            if (::write(writing.Get(), line.data(), line.size()) ==
                static_cast<ssize_t>(line.size())) {
                ::raise(SIGKILL);
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    // The parent closes its write end so that read returns 0 once the child's copy is gone.
    writing.Reset();
    std::string line;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(reading.Get(), buffer, sizeof buffer)) > 0) {
        line.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not start its server";
    const auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos);
    const pid_t postmaster = std::stoi(line.substr(0, space));
    // The folder lies between the space and the trailing newline. For "4711 /tmp/x\n", the size is
    // 12 and the space is at 4, so substr(5, 6) gives "/tmp/x".
    const fs::path folder = line.substr(space + 1, line.size() - space - 2);

    if (!GoneWithin(postmaster, 10s)) {
        ADD_FAILURE() << "the server outlived the program that started it";
        ::kill(postmaster, SIGQUIT);
    }
    // The crashed program could not tidy up; here it is done for it.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A stop and a crash alike keep what was committed, and only that.
struct Interruption {
    const char* name;
    // Pointer to the member function, Stop or Kill, that the parameterised test calls.
    void (ThrowawayPostgres::*act)();
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << interruption.name;
}

class ThrowawayPostgresInterrupted : public testing::TestWithParam<Interruption> {};

// 1000 rows are committed, one row (-1) is left uncommitted in an open transaction, and a third
// backend spins in an endless loop. After the interruption every backend must be gone. After a
// restart on the same TCP port, only the committed rows must be there.
TEST_P(ThrowawayPostgresInterrupted, StartsAgainWithCommittedDataOnly) {
    ThrowawayPostgres server({.tcp = true});
    const int tcpPort = server.TcpPort();
    PgConnection writer = ConnectOrThrow(server.ConnectionString());
    ExecOrThrow(writer.get(), "create table kept (n int)");
    ExecOrThrow(writer.get(), "insert into kept select generate_series(1, 1000)");
    PgConnection open = ConnectOrThrow(server.ConnectionString());
    ExecOrThrow(open.get(), "begin");
    ExecOrThrow(open.get(), "insert into kept values (-1)");
    // A backend busy computing does not notice its postmaster's death by itself.
    PgConnection busy = ConnectOrThrow(server.ConnectionString());
    ASSERT_EQ(PQsendQuery(busy.get(), "do $$begin loop end loop; end$$"), 1);
    // Waits until the spinning backend shows as active, so the interruption lands while it is
    // busy.
    const auto deadline = Clock::now() + 10s;
    while (QueryValue(writer.get(), "select count(*) from pg_stat_activity where pid = " +
                                        std::to_string(PQbackendPID(busy.get())) +
                                        " and state = 'active'") != "1") {
        ASSERT_LT(Clock::now(), deadline);
        std::this_thread::sleep_for(10ms);
    }

    (server.*GetParam().act)();
    EXPECT_FALSE(server.IsRunning());
    // Every server process is gone, or a new server would not start beside it.
    for (PGconn* client : {writer.get(), open.get(), busy.get()}) {
        EXPECT_TRUE(Gone(PQbackendPID(client)));
    }
    EXPECT_FALSE(Answers(open.get()));
    EXPECT_THROW(ConnectOrThrow(server.ConnectionString()), std::runtime_error);

    server.Start();
    ASSERT_TRUE(server.IsRunning());
    EXPECT_EQ(server.TcpPort(), tcpPort);
    PgConnection reader = ConnectOrThrow(server.TcpConnectionString());
    // "1000 1" means 1000 rows with minimum 1. Had the uncommitted -1 survived, the result would
    // read "1001 -1".
    EXPECT_EQ(QueryValue(reader.get(), "select count(*) || ' ' || min(n) from kept"), "1000 1");
}

INSTANTIATE_TEST_SUITE_P(ThrowawayPostgres, ThrowawayPostgresInterrupted,
                         testing::Values(Interruption{"Stop", &ThrowawayPostgres::Stop},
                                         Interruption{"Kill", &ThrowawayPostgres::Kill}),
                         [](const auto& info) { return std::string(info.param.name); });

// With its port held by another socket, Start must throw with the bind error within 10 seconds
// rather than waiting out a startup timeout. It must start normally once the port is free again.
TEST(ThrowawayPostgres, StartThatFailsSaysWhyAtOnce) {
    ThrowawayPostgres server({.tcp = true});
    server.Stop();
    // Another program has taken the port meanwhile.
    Fd squatter(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(server.TcpPort()));
    ASSERT_EQ(::bind(squatter.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(squatter.Get(), 1), 0);

    const auto started = Clock::now();
    try {
        server.Start();
        ADD_FAILURE() << "started on a port in use";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("could not bind"), std::string::npos) << e.what();
    }
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_FALSE(server.IsRunning());

    squatter.Reset();
    server.Start();
    EXPECT_TRUE(Answers(ConnectOrThrow(server.TcpConnectionString()).get()));
}

TEST(ThrowawayPostgres, CreateDatabaseGivesEachItsOwnEmptyDatabase) {
    ThrowawayPostgres& server = SharedPostgres();
    // These names carry a space, quotes, a backslash and a semicolon, so each must reach the
    // server intact as one database name.
    const std::string names[] = {"plain", "with space", R"(quote ' "double" back\slash; drop)"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        PgConnection connection = ConnectOrThrow(server.CreateDatabase(name));
        EXPECT_EQ(QueryValue(connection.get(), "select current_database()"), name);
        EXPECT_EQ(
            QueryValue(connection.get(), "select count(*) from pg_class where relname = 'mine'"),
            "0");
        ExecOrThrow(connection.get(), "create table mine (n int)");
    }
    // Creating a database name a second time throws.
    EXPECT_THROW(server.CreateDatabase("plain"), std::runtime_error);
}

TEST(ThrowawayPostgres, TlsServerTakesOnlyTlsOverTcpAndKeepsItsKeyPrivate) {
    ThrowawayPostgres& server = SharedTlsPostgres();
    const std::string encrypted = "select ssl from pg_stat_ssl where pid = pg_backend_pid()";
    // The tests' own superuser sessions over the socket need no certificate.
    PgConnection local = ConnectOrThrow(server.ConnectionString());
    EXPECT_EQ(QueryValue(local.get(), encrypted), "f");
    // The TLS connection string gives an encrypted session. Plain TCP must be turned away with a
    // message mentioning "no encryption".
    EXPECT_EQ(QueryValue(ConnectOrThrow(server.TlsConnectionString()).get(), encrypted), "t");
    try {
        ConnectOrThrow(server.TcpConnectionString());
        ADD_FAILURE() << "plain TCP was let in";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no encryption"), std::string::npos) << e.what();
    }

    // As the server has it: the key it reads, nobody else's to read.
    struct stat key {};
    const std::string keyFile = QueryValue(local.get(), "show ssl_key_file");
    ASSERT_EQ(::stat(keyFile.c_str(), &key), 0) << keyFile;
    // The key is readable and writable by its owner alone (mode 0600), and that owner is the
    // server's account.
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_EQ(key.st_uid, RunsAsRoot() ? ::getpwnam("postgres")->pw_uid : ::geteuid());
    EXPECT_NE(server.WrongCaCertificate(), server.CaCertificate());
    EXPECT_TRUE(fs::exists(server.WrongCaCertificate()));
}

TEST(TcpProxy, ForwardsLargeMessagesBothWays) {
    ThrowawayPostgres& server = SharedPostgres();
    const std::string database = "proxy_forward";
    server.CreateDatabase(database);
    // The proxy is held in an optional so it can be destroyed midway and its effect on the open
    // connection checked.
    std::optional<TcpProxy> proxy(std::in_place, server.TcpPort());
    ASSERT_NE(proxy->Port(), server.TcpPort());
    PgConnection connection = ConnectOrThrow(server.TcpConnectionString(database, proxy->Port()));
    EXPECT_EQ(QueryValue(connection.get(), "select inet_server_port()"),
              std::to_string(server.TcpPort()));

    // Far more than a socket buffer, so both directions must wait for the other end.
    std::string upload(6 << 20, 'u');
    for (std::size_t i = 0; i < upload.size(); i += 4099) {
        upload[i] = static_cast<char>('a' + i % 26);
    }
    const char* values[] = {upload.c_str()};
    PgResult echoed(PQexecParams(connection.get(), "select $1::text || $1::text", 1, nullptr,
                                 values, nullptr, nullptr, 0));
    ASSERT_EQ(PQresultStatus(echoed.get()), PGRES_TUPLES_OK) << PQerrorMessage(connection.get());
    EXPECT_EQ(std::string(PQgetvalue(echoed.get(), 0, 0)), upload + upload);

    // Once the proxy is gone, the connection through it must fail.
    proxy.reset();
    EXPECT_FALSE(Answers(connection.get()));
}

// Blocking, but not for ever when the proxy loses something.
void WithTimeouts(int fd) {
    // With 5-second send and receive timeouts, a stalled proxy makes send or recv fail instead of
    // hanging the test.
    const timeval fiveSeconds{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &fiveSeconds, sizeof fiveSeconds);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &fiveSeconds, sizeof fiveSeconds);
}

// Everything until the sender's end; nothing when that end does not come.
std::optional<std::string> ReadToEnd(int fd) {
    std::string received;
    char buffer[16384];
    ssize_t n;
    // recv returns 0 only on an orderly end from the sender. A timeout or error returns -1, which
    // yields nullopt.
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return n == 0 ? std::optional(received) : std::nullopt;
}

// The target listens on a port the system picks (port 0, read back with getsockname). The client
// pushes 16 MiB while the target starts reading only after 300 ms, so the proxy must hold data
// back rather than drop it. The client's half-close must arrive as an end, and the target's reply
// and close must still reach the client.
TEST(TcpProxy, HoldsBackForASlowReceiverAndPassesOnEachEnd) {
    Fd target(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(target.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(target.Get(), 1), 0);
    ASSERT_EQ(::getsockname(target.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    TcpProxy proxy(ntohs(address.sin_port));

    Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    WithTimeouts(client.Get());
    address.sin_port = htons(static_cast<std::uint16_t>(proxy.Port()));
    ASSERT_EQ(::connect(client.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Fd server(::accept4(target.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(server.Get(), 0);
    WithTimeouts(server.Get());

    // Far more than the socket buffers take while nobody reads.
    std::string sent(16 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // The i / 65521 term shifts the pattern between blocks, so a repeated or swapped block
        // compares unequal.
        sent[i] = static_cast<char>(i * 7 + i / 65521);
    }
    bool allSent = false;
    std::thread sender([&] {
        std::size_t at = 0;
        while (at < sent.size()) {
            const ssize_t n =
                ::send(client.Get(), sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
            // A failed or timed-out send ends the thread with allSent still false.
            if (n <= 0) {
                return;
            }
            at += static_cast<std::size_t>(n);
        }
        // allSent is set only when the half-close itself succeeds.
        allSent = ::shutdown(client.Get(), SHUT_WR) == 0;
    });
    std::this_thread::sleep_for(300ms);
    const std::optional<std::string> received = ReadToEnd(server.Get());
    sender.join();
    EXPECT_TRUE(allSent);
    ASSERT_TRUE(received) << "the client's end was not passed on";
    EXPECT_EQ(received->size(), sent.size());
    EXPECT_TRUE(*received == sent);

    // The other way still works after the client's end, and the server's end follows.
    const std::string answer = "all of it";
    ASSERT_EQ(::send(server.Get(), answer.data(), answer.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(answer.size()));
    // Closing the target's socket must reach the client as an end after the answer.
    server.Reset();
    EXPECT_EQ(ReadToEnd(client.Get()), std::optional(answer));
}

struct Cutting {
    CutMode mode;
    const char* name;
    // Lower bound on how long a new connection takes to fail. For Silent it is near the 2-second
    // connect_timeout, since nothing answers.
    Clock::duration fastest;  // a silent network leaves the client to its timeout
    Clock::duration slowest;
};

void PrintTo(const Cutting& cutting, std::ostream* out) {
    *out << cutting.name;
}

class TcpProxyCut : public testing::TestWithParam<Cutting> {};

// After Cut, the open connection must fail within a second, and a new connection must fail within
// the case's bounds. After Restore, both a new connection and PQreset on the old one must work.
TEST_P(TcpProxyCut, BreaksOpenConnectionsAndFailsNewOnesUntilRestored) {
    ThrowawayPostgres& server = SharedPostgres();
    const std::string database = std::string("proxy_cut_") + GetParam().name;
    server.CreateDatabase(database);
    TcpProxy proxy(server.TcpPort());
    const std::string conninfo =
        server.TcpConnectionString(database, proxy.Port()) + " connect_timeout=2";
    PgConnection open = ConnectOrThrow(conninfo);
    ASSERT_TRUE(Answers(open.get()));

    proxy.Cut(GetParam().mode);
    auto started = Clock::now();
    EXPECT_FALSE(Answers(open.get()));
    EXPECT_LT(Clock::now() - started, 1s);

    started = Clock::now();
    EXPECT_THROW(ConnectOrThrow(conninfo), std::runtime_error);
    const auto took = Clock::now() - started;
    EXPECT_GE(took, GetParam().fastest);
    EXPECT_LT(took, GetParam().slowest);

    proxy.Restore();
    EXPECT_TRUE(Answers(ConnectOrThrow(conninfo).get()));
    // PQreset reconnects the broken connection through the restored proxy.
    PQreset(open.get());
    EXPECT_TRUE(Answers(open.get()));
}

INSTANTIATE_TEST_SUITE_P(TcpProxy, TcpProxyCut,
                         testing::Values(Cutting{CutMode::Silent, "Silent", 1500ms, 6s},
                                         Cutting{CutMode::Refuse, "Refuse", 0s, 1s}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::test
