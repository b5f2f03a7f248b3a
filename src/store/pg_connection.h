#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pos::store {

// The store server could not be reached or refused a statement. Expected at a
// till (the network goes, the server restarts), so the sync process catches it,
// says so and tries again; the message is the server's or libpq's own words.
class StoreError : public std::runtime_error {
public:
    // `sqlState`: the server's five-character error code, when it refused.
    explicit StoreError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& SqlState() const { return sqlState_; }
    // The statement waited longer than the session's lock or statement
    // timeout: someone else holds what it needs, and a later try may pass.
    bool TimedOut() const { return sqlState_ == "55P03" || sqlState_ == "57014"; }

private:
    std::string sqlState_;
};

// How long a statement of this session may wait for a lock, and run at all,
// before the server gives up on it; zero leaves the server's setting.
struct PgSessionLimits {
    std::chrono::milliseconds lockTimeout{0};
    std::chrono::milliseconds statementTimeout{0};
};

struct PgConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultClearer {
    void operator()(PGresult* r) const { PQclear(r); }
};

// The rows of one statement.
class PgResult {
public:
    explicit PgResult(PGresult* r) : result_(r) {}
    int Rows() const { return PQntuples(result_.get()); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string Text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
    std::optional<std::string> Optional(int row, int column) const;
    long long Integer(int row, int column) const;

private:
    std::unique_ptr<PGresult, PgResultClearer> result_;
};

using PgParams = std::vector<std::optional<std::string>>;

// One libpq connection. Statements take text parameters ($1, $2, ...).
class PgConnection {
public:
    // Connects with the defaults a till needs under the user's own settings: a
    // connect timeout, TCP keepalives and a user timeout, so a network that
    // vanishes ends a statement in seconds instead of hanging it.
    // `limits` go in as the session's options, so an `options` of the user's
    // string replaces them.
    explicit PgConnection(const std::string& connectionString,
                          const std::string& applicationName = "pos-station",
                          const PgSessionLimits& limits = {});

    PgResult Exec(const std::string& sql, const PgParams& params = {});
    // Runs statements without parameters or rows (may hold several).
    void Script(const std::string& sql);

    // Notifications that arrived, waiting up to `wait` for the first one.
    // Returns how many arrived. Throws StoreError when the connection broke.
    int WaitForNotifications(std::chrono::milliseconds wait);

    PGconn* Handle() const { return conn_.get(); }

private:
    [[noreturn]] void Fail(const std::string& what) const;
    // Owns the result; throws StoreError unless the statement succeeded.
    PgResult Checked(PGresult* raw) const;
    std::unique_ptr<PGconn, PgConnCloser> conn_;
};

// Runs `body` in one server transaction: committed when it returns, rolled
// back when it throws.
void InServerTransaction(PgConnection& pg, const std::function<void()>& body);

}  // namespace pos::store
