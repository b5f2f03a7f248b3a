#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace pos::test {

struct PgConnCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct PgResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};

// A libpq connection, finished when it goes.
using PgConnection = std::unique_ptr<PGconn, PgConnCloser>;
// A libpq result, cleared when it goes.
using PgResult = std::unique_ptr<PGresult, PgResultClearer>;

// Connects or throws std::runtime_error with libpq's message.
PgConnection ConnectOrThrow(const std::string& conninfo);

// Runs `sql`; throws std::runtime_error with the server's message unless it
// succeeded.
PgResult ExecOrThrow(PGconn* connection, const std::string& sql);

// The first column of the first row `sql` returns ("" when it is null).
std::string QueryValue(PGconn* connection, const std::string& sql);

// `value` in single quotes as a connection string value, so spaces, quotes
// and backslashes in a path or name stay part of it.
std::string ConninfoValue(const std::string& value);

}  // namespace pos::test
