#pragma once

#include <string>
#include <vector>

namespace pos::store {

class PgConnection;

// A till's own login on the store server, as `pos-store add-till` makes it.
struct TillLogin {
    std::string login;     // the server role
    std::string password;  // generated; the server keeps only its SCRAM verifier
    // The till's `Server=`: where the administrator's connection went (host,
    // port, database and its TLS settings), as this login, with no password.
    std::string server;
};

// Makes (or, for a till that had one, renews and re-enables) the login of
// till `code`, a member of the store's group of tills, with a new password.
// Throws StoreError when the server refuses, or when a role of that name
// exists and is not this store's till.
TillLogin AddTillLogin(PgConnection& pg, const std::string& code);

// Disables every login of till `code`: it can no longer log in nor send,
// and its sales stay. Returns how many logins it had (0: none).
int RetireTillLogins(PgConnection& pg, const std::string& code);

// A line of a libpq password file giving `login` its password on any server.
std::string PasswordFileLine(const std::string& login, const std::string& password);

// `value` as a libpq connection string value: quoted when it must be.
std::string ConninfoValue(const std::string& value);

// A ticket a till deleted, kept on the server as void.
struct VoidRow {
    std::string till;
    std::string ticket;
    std::string settledAt;  // as the till stored it
    std::string due;        // the ticket's amount, to the cent
    std::string voidedAt;   // server time, to the second
    long long lines = 0;    // lines kept with it (0 for tickets deleted before voids were kept)
};

// The void tickets whose deletion reached the store on the days `from` to
// `to` (YYYY-MM-DD, either empty for no bound), oldest first.
std::vector<VoidRow> ListVoids(PgConnection& pg, const std::string& from, const std::string& to);

}  // namespace pos::store
