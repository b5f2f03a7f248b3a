// A till reaching its store over TLS, against a real server with a
// certificate from a test CA: sales go up only over a connection whose
// certificate and name were checked, and any refusal is said plainly, in the
// sync's error and in the status the station shows, while selling goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/sync_status.h"
#include "store/till_logins.h"
#include "support/libpq_handles.h"
#include "support/pos_sync_process.h"
#include "support/store_till.h"
#include "support/temp_dir.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

DateTime At(int minute) {
    return DateTime::FromCivil(2026, 5, 4, 9, 0, 0).AddSeconds(minute * 60LL);
}

std::string Scalar(const std::string& conninfo, const std::string& sql) {
    store::PgConnection pg(conninfo);
    return pg.Exec(sql).Text(0, 0);
}

// How the till logs in to the store's database `database` on `server`, made
// for it here; gives the till's Server= setting.
struct Login {
    const char* name;
    std::function<std::string(ThrowawayPostgres& server, const std::string& database,
                              const fs::path& scratch)>
        prepare;
};

void PrintTo(const Login& login, std::ostream* out) {
    *out << login.name;
}

// One TLS server for the program (SharedTlsPostgres), a database per test.
class StoreOverTls : public ::testing::TestWithParam<Login> {
protected:
    TempDir scratch_;
};

TEST_P(StoreOverTls, SettledTicketsReachTheStoreOverACheckedConnection) {
    ThrowawayPostgres& server = SharedTlsPostgres();
    // Lower case: the name goes unquoted into statements.
    std::string database = std::string("tls_") + GetParam().name;
    std::transform(database.begin(), database.end(), database.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string till = GetParam().prepare(server, database, scratch_.Path());
    const std::string admin = server.ConnectionString(database);

    StoreTill station(till, "T1");
    const std::string first = station.Settle(2, At(1));
    const std::string second = station.Settle(1, At(2));
    station.SyncNow();
    EXPECT_EQ(station.SalesWaiting(), 0);
    EXPECT_EQ(Scalar(admin,
                     "select string_agg(ticket, ',' order by ticket) from store_tickets "
                     "where till = 'T1'"),
              first + "," + second);
    EXPECT_EQ(Scalar(admin, "select count(*) from store_lines where till = 'T1'"), "3");
    // The sync's own session, still open, came over TLS from the loopback address.
    EXPECT_EQ(Scalar(admin,
                     "select string_agg(s.ssl::text || ' ' || host(a.client_addr), ',') "
                     "from pg_stat_ssl s join pg_stat_activity a using (pid) "
                     "where a.application_name = 'pos-sync T1' "
                     "and a.datname = current_database()"),
              "true 127.0.0.1");
}

INSTANTIATE_TEST_SUITE_P(
    Tls, StoreOverTls,
    ::testing::Values(
        // The superuser, trusted once the connection is encrypted.
        Login{"Superuser",
              [](ThrowawayPostgres& server, const std::string& database, const fs::path&) {
                  CreateStoreServer(database, server);
                  return server.TlsConnectionString(database);
              }},
        // As the docs set a store up: a role of its own, which may create
        // roles, owns the database and initialises it over TLS, its scram
        // password in a password file; the till gets a login of its own from
        // add-till, with the administrator's TLS checks, and its generated
        // password (checked by scram over TLS) in a file of its own.
        Login{"OwnRolesWithPasswordFiles",
              [](ThrowawayPostgres& server, const std::string& database, const fs::path& scratch) {
                  const std::string role = database + "_admin";
                  server.CreateDatabase(database);
                  PgConnection super = ConnectOrThrow(server.ConnectionString(database));
                  ExecOrThrow(super.get(),
                              "create role " + role + " login createrole password 'secret'");
                  ExecOrThrow(super.get(), "alter database " + database + " owner to " + role);
                  const fs::path passfile = scratch / "pgpass";
                  std::ofstream(passfile) << "localhost:" << server.TcpPort() << ":" << database
                                          << ":" << role << ":secret\n";
                  fs::permissions(passfile, fs::perms::owner_read | fs::perms::owner_write);
                  const std::string conninfo = server.TlsConnectionString(
                      database, role, "passfile=" + ConninfoValue(passfile.string()));
                  store::PgConnection admin(conninfo);
                  store::MigrateServer(admin);
                  const store::TillLogin login = store::AddTillLogin(admin, "T1");
                  EXPECT_NE(login.server.find("sslmode=verify-full"), std::string::npos)
                      << login.server;
                  EXPECT_NE(login.server.find("sslrootcert=" + server.CaCertificate().string()),
                            std::string::npos)
                      << login.server;
                  const fs::path secret = scratch / "store.pgpass";
                  std::ofstream(secret) << store::PasswordFileLine(login.login, login.password);
                  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
                  // A wrong password is refused: the password really is checked.
                  std::ofstream(scratch / "wrong.pgpass")
                      << store::PasswordFileLine(login.login, "not-the-password");
                  fs::permissions(scratch / "wrong.pgpass",
                                  fs::perms::owner_read | fs::perms::owner_write);
                  EXPECT_THROW(
                      store::PgConnection(login.server + " passfile=" +
                                          ConninfoValue((scratch / "wrong.pgpass").string())),
                      store::StoreError);
                  return login.server + " passfile=" + ConninfoValue(secret.string());
              }}),
    [](const auto& info) { return std::string(info.param.name); });

// The status file once the sync program `pid` has failed a round; nothing
// when it has not said so within `limit`.
std::optional<store::SyncStatus> FailedRoundStatus(const fs::path& dir, pid_t pid,
                                                   std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const auto status = store::ReadSyncStatus(dir);
        if (status && status->pid == pid && !status->lastError.empty())
            return status;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// A till whose Server= the connection is refused on, for a reason of TLS.
struct Refusal {
    const char* name;
    bool tlsServer;  // the store on the TLS server, else on one without TLS
    std::function<std::string(ThrowawayPostgres& server, const std::string& database)> till;
    const char* reason;  // the start of what the till says, in Chinese
    const char* libpq;   // libpq's own words, kept after it
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class StoreOverTlsRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(StoreOverTlsRefused, SaysWhyInTheSyncAndItsStatusWhileSellingGoesOn) {
    const Refusal& c = GetParam();
    ThrowawayPostgres& server = c.tlsServer ? SharedTlsPostgres() : SharedPostgres();
    const std::string database = std::string("refused_") + c.name;
    const std::string admin = CreateStoreServer(database, server);
    StoreTill till(c.till(server, database), "T1");
    till.Settle(1, At(1));

    std::string error;
    try {
        till.SyncNow();
        ADD_FAILURE() << "the sync went through";
    } catch (const store::StoreError& e) {
        error = e.what();
    }
    // The reason first, for the narrow status bar; libpq's words after it.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    EXPECT_NE(error.find(c.libpq), std::string::npos) << error;

    // The sync program as the station runs it, and what the station shows.
    PosSyncProcess sync(till.Dir());
    const std::optional<store::SyncStatus> status = FailedRoundStatus(till.Dir(), sync.Pid(), 15s);
    ASSERT_TRUE(status) << "no failed round in the status file";
    EXPECT_EQ(status->state, store::SyncStatus::State::Offline);
    EXPECT_EQ(status->lastError.rfind(c.reason, 0), 0u) << status->lastError;
    EXPECT_NE(store::StatusPanelText(status, status->written).find(c.reason), std::string::npos)
        << store::StatusPanelText(status, status->written);
    EXPECT_EQ(status->salesWaiting, 1);

    // Selling does not wait for the store; the tickets wait for it.
    till.Settle(2, At(2));
    EXPECT_EQ(till.SalesWaiting(), 2);
    EXPECT_EQ(Scalar(admin, "select count(*) from store_tickets"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Tls, StoreOverTlsRefused,
    ::testing::Values(
        Refusal{"WrongCa", true,
                [](ThrowawayPostgres& server, const std::string& database) {
                    return server.TlsConnectionString(
                        database, "postgres",
                        "sslrootcert=" + ConninfoValue(server.WrongCaCertificate().string()));
                },
                "门店服务器的证书未通过验证", "certificate verify failed"},
        // The certificate is for localhost, not for the address.
        Refusal{"NameMismatch", true,
                [](ThrowawayPostgres& server, const std::string& database) {
                    return server.TlsConnectionString(database, "postgres", "host=127.0.0.1");
                },
                "门店服务器的证书与连接的地址不符", "does not match host name \"127.0.0.1\""},
        Refusal{"Unencrypted", true,
                [](ThrowawayPostgres& server, const std::string& database) {
                    return server.TlsConnectionString(database, "postgres", "sslmode=disable");
                },
                "门店服务器不接受未加密的连接", "no encryption"},
        Refusal{"RootCertificateMissing", true,
                [](ThrowawayPostgres& server, const std::string& database) {
                    return server.TlsConnectionString(
                        database, "postgres",
                        "sslrootcert=" + ConninfoValue((server.Folder() / "absent.crt").string()));
                },
                "找不到或读不了根证书文件", "absent.crt\" does not exist"},
        Refusal{"ServerWithoutTls", false,
                [](ThrowawayPostgres& server, const std::string& database) {
                    return "host=127.0.0.1 port=" + std::to_string(server.TcpPort()) +
                           " sslmode=require gssencmode=disable user=postgres dbname=" +
                           ConninfoValue(database);
                },
                "门店服务器不接受加密连接，而本机要求加密", "server does not support SSL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::test
