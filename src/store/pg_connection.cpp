/*
 * Wraps libpq for the sync process. PgConnection opens a connection with till defaults, then sends
 * statements through Checked, which owns each result and turns any failure into StoreError
 * carrying the server's SQLSTATE when there is one. PgResult reads rows as text.
 * InServerTransaction brackets a body in begin/commit, rolling back on an exception while the link
 * still stands.
 */
#include "store/pg_connection.h"

#include <poll.h>

#include <cstdlib>

#include "store/tls_refusal.h"

namespace pos::store {
namespace {

// libpq's message without its trailing line break.
std::string Trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The libpq `options` value setting the limits that are not zero.
std::string SessionOptions(const PgSessionLimits& limits) {
    std::string options;
    // Joins set limits with spaces; lockTimeout 2000 ms and statementTimeout 30000 ms give "-c
    // lock_timeout=2000 -c statement_timeout=30000", while both at zero give an empty string.
    auto add = [&](const char* name, std::chrono::milliseconds value) {
        if (value.count() > 0)
            options += std::string(options.empty() ? "" : " ") + "-c " + name + "=" +
                       std::to_string(value.count());
    };
    add("lock_timeout", limits.lockTimeout);
    add("statement_timeout", limits.statementTimeout);
    return options;
}

}  // namespace

std::optional<std::string> PgResult::Optional(int row, int column) const {
    if (IsNull(row, column))
        return std::nullopt;
    return Text(row, column);
}

long long PgResult::Integer(int row, int column) const {
    // SQL NULL reads as 0; strtoll with no end check gives 0 for non-numeric text.
    return IsNull(row, column) ? 0
                               : std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

PgConnection::PgConnection(const std::string& connectionString, const std::string& applicationName,
                           const PgSessionLimits& limits) {
    // The user's string comes last and is expanded, so whatever it says wins.
    // An empty value (no limits) counts as not given.
    const std::string options = SessionOptions(limits);
    // keywords and values are parallel arrays ended by nullptr, so an entry added to one needs its
    // partner at the same index.
    const char* keywords[] = {"connect_timeout",  "keepalives",
                              "keepalives_idle",  "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout",
                              "application_name", "options",
                              "dbname",           nullptr};
    const char* values[] = {"5",
                            "1",
                            "5",
                            "2",
                            "3",
                            "10000",
                            applicationName.c_str(),
                            options.c_str(),
                            connectionString.c_str(),
                            nullptr};
    conn_.reset(PQconnectdbParams(keywords, values, 1));
    // PQconnectdbParams returns null only when it cannot allocate; other failures come back as a
    // connection with a bad status.
    if (!conn_)
        throw StoreError("libpq 无法分配连接");
    // Throwing here still finishes the PGconn, because conn_ is already constructed and its
    // deleter runs.
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        // A refusal over TLS says so first: the status bar shows only the start.
        Fail(TlsRefusalReason(Trimmed(PQerrorMessage(conn_.get()))).value_or("连接门店服务器失败"));
    }
    // Quiet: the notices of "create ... if not exists" are no news.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
}

void PgConnection::Fail(const std::string& what) const {
    // The message is the caller's words, ": ", then libpq's last error trimmed.
    throw StoreError(what + ": " + Trimmed(PQerrorMessage(conn_.get())));
}

PgResult PgConnection::Exec(const std::string& sql, const PgParams& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    return Checked(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                                values.data(), nullptr, nullptr, 0));
}

void PgConnection::Script(const std::string& sql) {
    Checked(PQexec(conn_.get(), sql.c_str()));
}

PgResult PgConnection::Checked(PGresult* raw) const {
    // Wrapped before any check so the result is cleared even when Fail or the throw below leaves
    // early.
    PgResult result(raw);
    if (raw == nullptr)
        Fail("门店服务器没有回应");
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // A lost link is reported as an interruption and carries no SQLSTATE, so TimedOut stays
        // false for it.
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            Fail("与门店服务器的连接中断");
        const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
        throw StoreError("门店服务器拒绝了语句: " + Trimmed(PQresultErrorMessage(raw)),
                         state != nullptr ? state : "");
    }
    return result;
}

int PgConnection::WaitForNotifications(std::chrono::milliseconds wait) {
    int count = 0;
    auto drain = [&] {
        if (PQconsumeInput(conn_.get()) == 0)
            Fail("与门店服务器的连接中断");
        while (PGnotify* n = PQnotifies(conn_.get())) {
            PQfreemem(n);
            ++count;
        }
    };
    drain();
    // Notifications already buffered return at once; a wait of zero or less only drains what is
    // there.
    if (count > 0 || wait.count() <= 0)
        return count;
    pollfd fd{PQsocket(conn_.get()), POLLIN, 0};
    if (fd.fd < 0)
        Fail("与门店服务器的连接中断");
    // A timeout or a poll error leaves count at zero without throwing; only one wait happens.
    if (poll(&fd, 1, static_cast<int>(wait.count())) > 0)
        drain();
    return count;
}

void InServerTransaction(PgConnection& pg, const std::function<void()>& body) {
    pg.Script("begin");
    try {
        body();
        // Commit sits inside try, so a failed commit also takes the rollback path.
        pg.Script("commit");
    } catch (...) {
        // A broken connection has no transaction left to roll back.
        if (PQstatus(pg.Handle()) == CONNECTION_OK &&
            PQtransactionStatus(pg.Handle()) != PQTRANS_IDLE)
            PQclear(PQexec(pg.Handle(), "rollback"));
        throw;
    }
}

}  // namespace pos::store
