#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/server_tls.h"
#include "support/temp_dir.h"

namespace pos::test {

// A real PostgreSQL server of the test's own: a fresh cluster in a temp
// folder, listening on a Unix socket in that folder and, when asked, on a
// free loopback TCP port. The postmaster is our child process: it dies with
// the test program even when that crashes, and the folder goes with the
// object. As root the server runs as the "postgres" account, since it refuses
// to run as root.
//
// The server dies when the thread that started it ends (the kernel ties the
// parent-death signal to that thread), so start it from the test's own thread.
//
// The server programs are taken from POS_POSTGRES_BINDIR when set, else from
// the newest /usr/lib/postgresql/<version>/bin, else from PATH.
class ThrowawayPostgres {
public:
    struct Options {
        // Also listen on 127.0.0.1, so a proxy can stand between client and server.
        bool tcp = false;
        // Sessions the server admits at once.
        int maxConnections = 40;
        // TLS on loopback TCP (implies `tcp`), with a certificate for
        // "localhost" from a test CA made for this server; pg_hba.conf as
        // TlsHbaRules says: plain TCP is rejected, the socket stays trusted.
        bool tls = false;
    };

    // Creates the cluster and starts the server; throws std::runtime_error,
    // with the end of the server's log, when either fails.
    explicit ThrowawayPostgres(Options options);
    ThrowawayPostgres() : ThrowawayPostgres(Options{}) {}
    // Stops the server if it runs and removes the folder.
    ~ThrowawayPostgres();
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    // libpq connection string over the Unix socket.
    std::string ConnectionString(const std::string& database = "postgres") const;
    // libpq connection string over loopback TCP to `port`, the server's own
    // TCP port when 0 (pass a proxy's port to go through the proxy). Without
    // TLS, so a `tls` server rejects it.
    std::string TcpConnectionString(const std::string& database = "postgres", int port = 0) const;
    // The loopback TCP port, 0 when the server has none.
    int TcpPort() const { return options_.tcp ? port_ : 0; }

    // libpq connection string over TLS to a server started with `tls`: the
    // name localhost at 127.0.0.1, checked against CaCertificate()
    // (sslmode=verify-full). `extra` is appended, so its settings win.
    std::string TlsConnectionString(const std::string& database = "postgres",
                                    const std::string& user = "postgres",
                                    const std::string& extra = "") const;
    // The authority the server's certificate comes from.
    const std::filesystem::path& CaCertificate() const;
    // An authority of its own that signed nothing of the server's.
    const std::filesystem::path& WrongCaCertificate() const;

    // Fast shutdown: clients are disconnected, committed data is kept.
    // Returns once the server has exited; kills it when it takes too long.
    void Stop();
    // Starts the server again on the same folder, socket and port and waits
    // until it accepts connections (after crash recovery when it was killed).
    // Throws std::runtime_error with the end of the log when it does not come up.
    void Start();
    // SIGKILL to the postmaster and every server process, as a crash would;
    // returns once they are gone.
    void Kill();
    // False once the server has stopped, was killed or died by itself.
    bool IsRunning();

    // Creates an empty database named `name` and returns its connection
    // string, so tests sharing one server do not share data. Throws when the
    // server refuses (for example when the name is taken).
    std::string CreateDatabase(const std::string& name);

    // The postmaster's process id, -1 when it does not run.
    pid_t ServerPid() const { return postmaster_; }
    const std::filesystem::path& Folder() const { return dir_.Path(); }
    // A program of the server's installation (pg_dump, pg_restore, ...).
    std::filesystem::path Program(const std::string& name) const { return bindir_ / name; }
    std::filesystem::path LogPath() const { return Folder() / "postgres.log"; }

private:
    // Runs `args` as the server's account to its end; throws with the end of
    // `log` when it fails or is not done within `deadline`.
    void RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& log,
                  std::chrono::steady_clock::duration deadline) const;
    void SetUpTls();
    const ServerCertificates& Certificates() const;
    bool LaunchAndWait();
    void KillAll();
    std::string Failure(const std::string& what, const std::filesystem::path& log) const;

    TempDir dir_;
    Options options_;
    std::filesystem::path bindir_;
    ServerCertificates certificates_;  // with `tls` only
    bool asPostgresAccount_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int port_ = 0;
    pid_t postmaster_ = -1;
    pid_t owner_;
};

// One server with loopback TCP for the whole test program, started on first
// use (initdb takes a while) and stopped at exit. Tests take a database of
// their own on it with CreateDatabase.
ThrowawayPostgres& SharedPostgres();
// The same with TLS, for the tests of encrypted connections.
ThrowawayPostgres& SharedTlsPostgres();

}  // namespace pos::test
