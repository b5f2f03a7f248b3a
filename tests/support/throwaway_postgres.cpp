#include "support/throwaway_postgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/libpq_handles.h"
#include "support/owned_fd.h"
#include "support/server_tls.h"

namespace pos::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kInitdbDeadline = 120s;
constexpr auto kOpensslDeadline = 60s;
constexpr auto kStartDeadline = 30s;
constexpr auto kStopDeadline = 30s;
constexpr auto kGoneDeadline = 10s;
constexpr int kPortAttempts = 5;

bool IsServerBindir(const fs::path& dir) {
    return ::access((dir / "initdb").c_str(), X_OK) == 0 &&
           ::access((dir / "postgres").c_str(), X_OK) == 0;
}

fs::path FindBindir() {
    if (const char* chosen = std::getenv("POS_POSTGRES_BINDIR"); chosen && *chosen) {
        if (!IsServerBindir(chosen)) {
            throw std::runtime_error(std::string("POS_POSTGRES_BINDIR=") + chosen +
                                     " holds no initdb and postgres");
        }
        return chosen;
    }
    // Debian keeps each major version's server apart, out of PATH.
    fs::path newest;
    long newestVersion = -1;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long version = std::strtol(name.c_str(), &end, 10);
        if (end != name.c_str() && *end == '\0' && version > newestVersion &&
            IsServerBindir(entry.path() / "bin")) {
            newest = entry.path() / "bin";
            newestVersion = version;
        }
    }
    if (!newest.empty()) {
        return newest;
    }
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            if (!dir.empty() && IsServerBindir(dir)) {
                return dir;
            }
        }
    }
    throw std::runtime_error("no PostgreSQL server programs (initdb, postgres) found");
}

int FreeLoopbackPort() {
    Fd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe.Get() < 0 ||
        ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot find a free loopback port");
    }
    return ntohs(address.sin_port);
}

struct Account {
    bool change = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

void WriteError(const char* message) {
    // Best effort on the way out of a child that could not start.
    ssize_t ignored = ::write(2, message, std::strlen(message));
    (void)ignored;
}

// Starts `args` in `dir` as a child in a process group of its own, under
// `account`, with its output appended to `log`. The child gets SIGQUIT (for a
// postmaster: immediate shutdown) when this thread ends, so no server outlives
// a crashed test program.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& dir, const fs::path& log,
            const Account& account) {
    Fd logFd(::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    Fd nullFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (logFd.Get() < 0 || nullFd.Get() < 0) {
        throw std::runtime_error("cannot open " + log.string());
    }
    std::vector<std::string> owned = args;
    std::vector<char*> argv;
    for (auto& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string where = dir.string();
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork for " + args.front());
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: the test program may have threads.
        ::setpgid(0, 0);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(nullFd.Get(), 0) < 0 || ::dup2(logFd.Get(), 1) < 0 ||
            ::dup2(logFd.Get(), 2) < 0 || ::chdir(where.c_str()) != 0) {
            ::_exit(127);
        }
        // Nothing else of the test program's: a pipe or socket held open by the
        // server would not see its end when the test closes it.
        ::close_range(3, ~0U, 0);
        if (account.change && (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
                               ::setuid(account.uid) != 0)) {
            WriteError("cannot take the postgres account's ids\n");
            ::_exit(127);
        }
        // Set after the ids changed, which clears it; the parent may already be
        // gone by now, and then nobody would signal us.
        if (::prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        WriteError("cannot run the server program\n");
        ::_exit(127);
    }
    // Here too, so the group exists whichever of the two runs first.
    ::setpgid(child, child);
    return child;
}

// The wait status once `pid` has exited (and is reaped), nothing when it still
// runs after `timeout`.
std::optional<int> WaitForExit(pid_t pid, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return status;
        }
        if (done < 0 && errno != EINTR) {
            return -1;  // not our child (any more)
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// Reads /proc/<pid>/stat: the state letter and the parent's id.
bool ProcessState(pid_t pid, char& state, pid_t& parent) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return false;
    }
    // The command name in parentheses may hold anything, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream rest(line.substr(close + 1));
    return static_cast<bool>(rest >> state >> parent);
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        char state = 0;
        pid_t ppid = 0;
        if (ProcessState(pid, state, ppid) && ppid == parent) {
            children.push_back(pid);
        }
    }
    return children;
}

bool IsGone(pid_t pid) {
    char state = 0;
    pid_t parent = 0;
    // A zombie has let go of the shared memory already; only its exit status is left.
    return !ProcessState(pid, state, parent) || state == 'Z' || state == 'X';
}

std::string Tail(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kKeep = 3000;
    return text.size() > kKeep ? text.substr(text.size() - kKeep) : text;
}

}  // namespace

ThrowawayPostgres::ThrowawayPostgres(Options options)
    : options_(options), bindir_(FindBindir()), owner_(::getpid()) {
    if (options_.tls) {
        options_.tcp = true;
    }
    if (::geteuid() == 0) {
        const passwd* account = ::getpwnam("postgres");
        if (account == nullptr) {
            throw std::runtime_error(
                "the server refuses to run as root, and there is no postgres account to run it");
        }
        asPostgresAccount_ = true;
        uid_ = account->pw_uid;
        gid_ = account->pw_gid;
        if (::chown(Folder().c_str(), uid_, gid_) != 0) {
            throw std::runtime_error("cannot hand " + Folder().string() + " to postgres");
        }
    }

    RunToEnd({(bindir_ / "initdb").string(), "-D", (Folder() / "data").string(), "-U", "postgres",
              "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
             Folder() / "initdb.log", kInitdbDeadline);
    if (options_.tls) {
        SetUpTls();
    }

    // The free port found may be taken by another program before the server
    // binds it; then the server exits at once and another port is tried.
    for (int attempt = 1;; ++attempt) {
        port_ = FreeLoopbackPort();
        if (LaunchAndWait()) {
            return;
        }
        if (!options_.tcp || attempt == kPortAttempts) {
            throw std::runtime_error(Failure("the server did not start", LogPath()));
        }
    }
}

ThrowawayPostgres::~ThrowawayPostgres() {
    // A forked copy of the test program leaving by exit() must not stop the
    // parent's server.
    if (::getpid() != owner_) {
        return;
    }
    Stop();
}

std::string ThrowawayPostgres::ConnectionString(const std::string& database) const {
    return "host=" + ConninfoValue(Folder().string()) + " port=" + std::to_string(port_) +
           " user=postgres dbname=" + ConninfoValue(database);
}

std::string ThrowawayPostgres::TcpConnectionString(const std::string& database, int port) const {
    if (port == 0) {
        if (!options_.tcp) {
            throw std::logic_error("this server was started without TCP");
        }
        port = port_;
    }
    // No TLS or GSS negotiation: the same bytes on every run, whatever the machine offers.
    return "host=127.0.0.1 port=" + std::to_string(port) +
           " user=postgres sslmode=disable gssencmode=disable dbname=" + ConninfoValue(database);
}

std::string ThrowawayPostgres::TlsConnectionString(const std::string& database,
                                                   const std::string& user,
                                                   const std::string& extra) const {
    // The name the certificate carries, at the address the server listens on;
    // no GSS negotiation, which would come before TLS when a ticket is at hand.
    std::string conninfo =
        "host=localhost hostaddr=127.0.0.1 port=" + std::to_string(port_) +
        " sslmode=verify-full sslrootcert=" + ConninfoValue(Certificates().ca.string()) +
        " gssencmode=disable dbname=" + ConninfoValue(database) + " user=" + ConninfoValue(user);
    return extra.empty() ? conninfo : conninfo + " " + extra;
}

const fs::path& ThrowawayPostgres::CaCertificate() const {
    return Certificates().ca;
}

const fs::path& ThrowawayPostgres::WrongCaCertificate() const {
    return Certificates().wrongCa;
}

const ServerCertificates& ThrowawayPostgres::Certificates() const {
    if (!options_.tls) {
        throw std::logic_error("this server was started without TLS");
    }
    return certificates_;
}

void ThrowawayPostgres::RunToEnd(const std::vector<std::string>& args, const fs::path& log,
                                 Clock::duration deadline) const {
    const std::string name = fs::path(args.front()).filename().string();
    const pid_t child = Spawn(args, Folder(), log, {asPostgresAccount_, uid_, gid_});
    const std::optional<int> status = WaitForExit(child, deadline);
    if (!status) {
        ::kill(child, SIGKILL);
        WaitForExit(child, kGoneDeadline);
        throw std::runtime_error(Failure(name + " did not finish", log));
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error(Failure(name + " failed", log));
    }
}

void ThrowawayPostgres::SetUpTls() {
    // Made as the server's account, so its key is the server's own.
    const fs::path log = Folder() / "openssl.log";
    certificates_ = MakeServerCertificates(Folder(), [&](const std::vector<std::string>& args) {
        RunToEnd(args, log, kOpensslDeadline);
    });
    // Written over the file initdb made, which keeps its owner and mode.
    const fs::path hba = Folder() / "data" / "pg_hba.conf";
    std::ofstream out(hba, std::ios::trunc);
    out << TlsHbaRules();
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + hba.string());
    }
}

bool ThrowawayPostgres::LaunchAndWait() {
    const fs::path data = Folder() / "data";
    std::vector<std::string> args = {
        (bindir_ / "postgres").string(), "-D", data.string(), "-k", Folder().string(), "-p",
        std::to_string(port_), "-c",
        std::string("listen_addresses=") + (options_.tcp ? "127.0.0.1" : ""),
        // Safe against a killed server (the kernel still holds the writes),
        // not against a lost machine, which tests do not simulate.
        "-c", "fsync=off", "-c", "shared_buffers=16MB", "-c",
        "max_connections=" + std::to_string(options_.maxConnections), "-c", "huge_pages=off"};
    if (options_.tls) {
        args.insert(args.end(),
                    {"-c", "ssl=on", "-c", "ssl_cert_file=" + certificates_.certificate.string(),
                     "-c", "ssl_key_file=" + certificates_.key.string()});
    }
    postmaster_ = Spawn(args, Folder(), LogPath(), {asPostgresAccount_, uid_, gid_});
    const std::string conninfo = ConnectionString() + " connect_timeout=2";
    const auto deadline = Clock::now() + kStartDeadline;
    for (;;) {
        if (WaitForExit(postmaster_, 0s)) {
            postmaster_ = -1;
            return false;
        }
        if (PQping(conninfo.c_str()) == PQPING_OK) {
            return true;
        }
        if (Clock::now() >= deadline) {
            KillAll();
            throw std::runtime_error(
                Failure("the server did not accept connections in time", LogPath()));
        }
        std::this_thread::sleep_for(10ms);
    }
}

void ThrowawayPostgres::Start() {
    if (IsRunning()) {
        return;
    }
    if (!LaunchAndWait()) {
        throw std::runtime_error(Failure("the server did not start", LogPath()));
    }
}

void ThrowawayPostgres::Stop() {
    if (!IsRunning()) {
        return;
    }
    ::kill(postmaster_, SIGINT);
    if (WaitForExit(postmaster_, kStopDeadline)) {
        postmaster_ = -1;
        return;
    }
    KillAll();
}

void ThrowawayPostgres::Kill() {
    if (postmaster_ > 0) {
        KillAll();
    }
}

bool ThrowawayPostgres::IsRunning() {
    if (postmaster_ > 0 && WaitForExit(postmaster_, 0s)) {
        postmaster_ = -1;
    }
    return postmaster_ > 0;
}

void ThrowawayPostgres::KillAll() {
    // Each server process leads a session of its own, out of reach of a signal
    // to the postmaster's group, and one left alive keeps the shared memory
    // that a new postmaster refuses to start beside. So they are found while
    // the postmaster is stopped and cannot start more.
    ::kill(postmaster_, SIGSTOP);
    const std::vector<pid_t> children = ChildrenOf(postmaster_);
    for (pid_t child : children) {
        ::kill(child, SIGKILL);
    }
    ::kill(-postmaster_, SIGKILL);
    ::kill(postmaster_, SIGKILL);
    WaitForExit(postmaster_, kGoneDeadline);
    postmaster_ = -1;
    const auto deadline = Clock::now() + kGoneDeadline;
    while (!std::all_of(children.begin(), children.end(), IsGone) && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
}

std::string ThrowawayPostgres::CreateDatabase(const std::string& name) {
    PgConnection connection = ConnectOrThrow(ConnectionString());
    std::unique_ptr<char, decltype(&PQfreemem)> quoted(
        PQescapeIdentifier(connection.get(), name.c_str(), name.size()), &PQfreemem);
    if (!quoted) {
        throw std::runtime_error("cannot quote the database name: " +
                                 std::string(PQerrorMessage(connection.get())));
    }
    ExecOrThrow(connection.get(), "create database " + std::string(quoted.get()));
    return ConnectionString(name);
}

std::string ThrowawayPostgres::Failure(const std::string& what, const fs::path& log) const {
    return what + " (" + (bindir_ / "postgres").string() + ", port " + std::to_string(port_) +
           "); end of " + log.filename().string() + ":\n" + Tail(log);
}

ThrowawayPostgres& SharedPostgres() {
    static ThrowawayPostgres server(ThrowawayPostgres::Options{.tcp = true});
    return server;
}

ThrowawayPostgres& SharedTlsPostgres() {
    static ThrowawayPostgres server(ThrowawayPostgres::Options{.tls = true});
    return server;
}

}  // namespace pos::test
