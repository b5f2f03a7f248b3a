/*
 * Manages each till's login on the store server from the administrator's connection. AddTillLogin
 * draws a password, names the role after the database and till code, creates or re-enables it with
 * only a password verifier, and records it in store_till_logins and store_tills inside one server
 * transaction; the till's connection string is then derived from the administrator's connection.
 * RetireTillLogins marks logins retired and disables their roles, and ListVoids reports deleted
 * tickets by date. PasswordFileLine and ConninfoValue escape text for libpq's password file and
 * connection strings.
 */
#include "store/till_logins.h"

#include <libpq-fe.h>
#include <sys/random.h>

#include <memory>

#include "store/pg_connection.h"

namespace pos::store {
namespace {

// Deleters that hand libpq's buffers back to libpq when a unique_ptr lets go.
struct PqFree {
    void operator()(void* p) const { PQfreemem(p); }
};
struct ConninfoFree {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};

// 24 letters and digits: about 143 bits, and nothing a password file or a
// shell would need to escape.
std::string NewPassword() {
    // The alphabet has 57 characters: 256 % 57 is 28, so only bytes below 228 are kept, and each
    // character comes from exactly four byte values.
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr unsigned kSize = sizeof kAlphabet - 1;
    std::string password;
    // Rejected bytes can leave it short, so new bytes are drawn until 24 characters are kept.
    while (password.size() < 24) {
        unsigned char b[32];
        if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b))
            throw StoreError("无法取得随机数");
        for (unsigned char c : b) {
            // Only bytes below a multiple of the alphabet: every letter as likely.
            if (c < 256 - 256 % kSize && password.size() < 24)
                password += kAlphabet[c % kSize];
        }
    }
    return password;
}

// Quoted by libpq for this connection; the buffer is freed on return. Throws StoreError with the
// server's message when quoting fails.
std::string Identifier(PgConnection& pg, const std::string& name) {
    std::unique_ptr<char, PqFree> quoted(
        PQescapeIdentifier(pg.Handle(), name.c_str(), name.size()));
    if (!quoted)
        throw StoreError("无法引用名称 " + name + "：" + PQerrorMessage(pg.Handle()));
    return quoted.get();
}

std::string Literal(PgConnection& pg, const std::string& text) {
    std::unique_ptr<char, PqFree> quoted(PQescapeLiteral(pg.Handle(), text.c_str(), text.size()));
    if (!quoted)
        throw StoreError(std::string("无法引用文字：") + PQerrorMessage(pg.Handle()));
    return quoted.get();
}

// The administrator's connection as a till must make it: the same server
// and database and the same TLS checks, nothing of the administrator's own,
// and nothing libpq would do anyway.
std::string TillServerString(PgConnection& pg, const std::string& login) {
    // TLS and target settings only; user and password are left out, and the login is added at the
    // end.
    static const char* const kKept[] = {
        "host",        "hostaddr", "port",      "dbname",          "sslmode",
        "sslrootcert", "sslcrl",   "sslcrldir", "channel_binding", "ssl_min_protocol_version"};
    std::unique_ptr<PQconninfoOption, ConninfoFree> used(PQconninfo(pg.Handle()));
    std::unique_ptr<PQconninfoOption, ConninfoFree> defaults(PQconndefaults());
    auto valueIn = [](const PQconninfoOption* options, const std::string& keyword) {
        for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
            if (keyword == o->keyword)
                return std::string(o->val ? o->val : "");
        }
        return std::string();
    };
    std::string server;
    for (const char* keyword : kKept) {
        const std::string value = valueIn(used.get(), keyword);
        // Where to connect goes in whole: the administrator's environment
        // (PGHOST, PGPORT) is not the till's.
        const bool where = std::string(keyword).rfind("host", 0) == 0 ||
                           std::string(keyword) == "port" || std::string(keyword) == "dbname";
        // Other settings are written only when they differ from libpq's defaults, keeping the
        // string short.
        if (value.empty() || (!where && value == valueIn(defaults.get(), keyword)))
            continue;
        server += std::string(server.empty() ? "" : " ") + keyword + "=" + ConninfoValue(value);
    }
    return server + " user=" + ConninfoValue(login);
}

// A backslash goes before each ':' and '\', as the password file needs; "a:b" becomes "a\:b".
void Escaped(std::string& out, const std::string& field) {
    for (char c : field) {
        if (c == ':' || c == '\\')
            out += '\\';
        out += c;
    }
}

}  // namespace

// A value with no space, quote, backslash, '=', tab or newline goes bare; "my db" becomes 'my db',
// and an empty value becomes ''.
std::string ConninfoValue(const std::string& value) {
    bool plain = !value.empty();
    for (char c : value) {
        if (c == ' ' || c == '\'' || c == '\\' || c == '=' || c == '\t' || c == '\n')
            plain = false;
    }
    if (plain)
        return value;
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

std::string PasswordFileLine(const std::string& login, const std::string& password) {
    // Wildcards for host, port and database, so the line serves this login on any server.
    std::string line = "*:*:*:";
    Escaped(line, login);
    line += ':';
    Escaped(line, password);
    return line + "\n";
}

TillLogin AddTillLogin(PgConnection& pg, const std::string& code) {
    TillLogin made;
    made.password = NewPassword();
    InServerTransaction(pg, [&] {
        // The role name is the first 48 characters of the database name, an underscore and the
        // code. One row tells whether such a role exists and whether the store knows it as this
        // till's.
        const PgResult names = pg.Exec(
            "select left(current_database(), 48) || '_' || $1, (select tills_role from "
            "store_access), exists (select 1 from pg_roles where rolname = "
            "left(current_database(), "
            "48) || '_' || $1), exists (select 1 from store_till_logins where login = "
            "left(current_database(), 48) || '_' || $1 and till = $1)",
            {code});
        made.login = names.Text(0, 0);
        const std::string group = names.Text(0, 1);
        const bool exists = names.Text(0, 2) == "t";
        const bool ours = names.Text(0, 3) == "t";
        if (exists && !ours) {
            throw StoreError("服务器上已有名为 " + made.login +
                             " 的角色，它不是本门店的收银台；请换一个收银台代码");
        }
        // The server gets only the verifier: the password never crosses the
        // network nor reaches its logs.
        std::unique_ptr<char, PqFree> verifier(
            PQencryptPasswordConn(pg.Handle(), made.password.c_str(), made.login.c_str(), nullptr));
        if (!verifier)
            throw StoreError(std::string("无法生成口令：") + PQerrorMessage(pg.Handle()));
        const std::string role = Identifier(pg, made.login);
        const std::string secret = Literal(pg, verifier.get());
        // Role statements take no bind parameters, so the role name and verifier are spliced in
        // already quoted.
        if (exists)
            pg.Script("alter role " + role + " login password " + secret);
        else
            pg.Script("create role " + role + " login password " + secret + " in role " +
                      Identifier(pg, group));
        // For a known login, clearing retired_at undoes RetireTillLogins.
        pg.Exec(
            "insert into store_till_logins (login, till) values ($1, $2) on conflict (login) do "
            "update set retired_at = null",
            {made.login, code});
        pg.Exec("insert into store_tills (till) values ($1) on conflict do nothing", {code});
    });
    // Built after the transaction commits; it is taken from the administrator's connection and
    // holds no password.
    made.server = TillServerString(pg, made.login);
    return made;
}

int RetireTillLogins(PgConnection& pg, const std::string& code) {
    int retired = 0;
    InServerTransaction(pg, [&] {
        // The first retirement time is kept. Logins already retired still count, and their roles
        // are disabled again.
        const PgResult logins = pg.Exec(
            "update store_till_logins set retired_at = coalesce(retired_at, now()) where till = $1 "
            "returning login",
            {code});
        retired = logins.Rows();
        for (int i = 0; i < logins.Rows(); ++i) {
            const std::string login = logins.Text(i, 0);
            if (pg.Exec("select 1 from pg_roles where rolname = $1", {login}).Rows() > 0)
                pg.Script("alter role " + Identifier(pg, login) + " nologin");
        }
    });
    return retired;
}

std::vector<VoidRow> ListVoids(PgConnection& pg, const std::string& from, const std::string& to) {
    // An empty bound goes as null and bounds nothing; `to` includes its whole day through `+ 1`. A
    // null amount or settle time comes back as an empty string.
    const PgResult r = pg.Exec(
        "select d.till, d.ticket, coalesce(d.settled_at, ''), coalesce(to_char(d.due, "
        "'FM999999999990.00'), ''), to_char(d.at, 'YYYY-MM-DD HH24:MI:SS'), (select count(*) "
        "from store_lines l where l.till = d.till and l.ticket = d.ticket) from "
        "store_ticket_deletions d where ($1::date is null or d.at >= $1::date) and ($2::date is "
        "null or d.at < $2::date + 1) order by d.at, d.till, d.ticket",
        {from.empty() ? std::nullopt : std::optional<std::string>(from),
         to.empty() ? std::nullopt : std::optional<std::string>(to)});
    std::vector<VoidRow> rows;
    for (int i = 0; i < r.Rows(); ++i) {
        rows.push_back(VoidRow{r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Text(i, 4),
                               r.Integer(i, 5)});
    }
    return rows;
}

}  // namespace pos::store
