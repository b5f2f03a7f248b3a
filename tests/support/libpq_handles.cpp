/*
 * Thin libpq helpers that turn failure into std::runtime_error and leave closing to the unique_ptr
 * handles.
 */
#include "support/libpq_handles.h"

#include <stdexcept>

namespace pos::test {

PgConnection ConnectOrThrow(const std::string& conninfo) {
    // PQconnectdb returns null only when it cannot allocate the connection.
    PgConnection connection(PQconnectdb(conninfo.c_str()));
    if (!connection) {
        throw std::runtime_error("libpq: out of memory");
    }
    // On throwing, the failed connection is still finished by PgConnection as it goes.
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect: " +
                                 std::string(PQerrorMessage(connection.get())));
    }
    return connection;
}

PgResult ExecOrThrow(PGconn* connection, const std::string& sql) {
    // A null result has status PGRES_FATAL_ERROR, so it throws here too.
    PgResult result(PQexec(connection, sql.c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(sql + ": " + PQerrorMessage(connection));
    }
    return result;
}

std::string QueryValue(PGconn* connection, const std::string& sql) {
    PgResult result = ExecOrThrow(connection, sql);
    if (PQntuples(result.get()) < 1 || PQnfields(result.get()) < 1) {
        throw std::runtime_error(sql + ": no value");
    }
    return PQgetvalue(result.get(), 0, 0);
}

// Each quote or backslash gets a backslash before it: O'Brien becomes 'O\'Brien'.
std::string ConninfoValue(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace pos::test
