// What a till's own login may do on the store server, and what it may not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/reports.h"
#include "backoffice/store_reports.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "data/ticket_deletion.h"
#include "store/pg_connection.h"
#include "store/store_settings.h"
#include "store/till_logins.h"
#include "support/harness_report.h"
#include "support/ordinary_user.h"
#include "support/station_folder_fixture.h"
#include "support/store_till.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

DateTime Day(int d, int hour = 10) {
    return DateTime::FromCivil(2026, 5, d, hour, 0, 0);
}

int RunPosStore(const std::string& args, std::string* out) {
    const std::string file = ::testing::TempDir() + "/pos-store-access.out";
    const int status =
        std::system((std::string(POS_STORE_EXE) + " " + args + " > " + file + " 2>&1").c_str());
    *out = ReadFileBytes(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StoreAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        server_ = CreateStoreServer("acc_" + std::string(info->name()).substr(0, 40));
    }

    std::string Scalar(const std::string& sql, const store::PgParams& params = {}) {
        store::PgConnection pg(server_);
        return pg.Exec(sql, params).Text(0, 0);
    }

    // The administrator's connection string as till `code`'s own login.
    std::string AsTill(const std::string& code) {
        store::PgConnection pg(server_);
        return server_ + " user=" + store::ConninfoValue(store::AddTillLogin(pg, code).login);
    }

    // Everything a till could want to change, in one text.
    std::string StoreState() {
        return Scalar(R"sql(
select md5(concat_ws('|',
    (select string_agg(concat_ws(',', till, ticket, due, paid, settled_at, voided_at), ';'
                       order by till, ticket) from store_tickets),
    (select string_agg(concat_ws(',', till, ticket, goods_code, amount), ';'
                       order by till, ticket, line) from store_lines),
    (select string_agg(concat_ws(',', goods_key, name, price, revision), ';' order by goods_key)
       from store_goods),
    (select string_agg(concat_ws(',', installation, till, state, last_entry), ';'
                       order by installation) from store_installations),
    (select string_agg(concat_ws(',', login, till, retired_at), ';' order by login)
       from store_till_logins),
    (select string_agg(md5(pg_get_functiondef(p.oid)), ';' order by p.oid::regprocedure::text)
       from pg_proc p where p.proname like 'store\_%' and p.prokind = 'f'),
    (select string_agg(c.relname, ';' order by c.relname) from pg_class c
      where c.relnamespace = 'public'::regnamespace)))
)sql");
    }

    std::string server_;
};

// Each of these, sent by till T1's own login, must be refused and change nothing.
TEST_F(StoreAccessTest, EveryAttackByATillsLoginIsRefusedAndChangesNothing) {
    StoreTill one(AsTill("T1"), "T1");
    StoreTill two(AsTill("T2"), "T2");
    one.Settle(2, Day(1));
    two.Settle(3, Day(1));
    one.SyncNow();
    two.SyncNow();
    const std::string other =
        Scalar("select installation::text from store_tills where till = 'T2'");
    const std::string otherLogin = Scalar("select login from store_till_logins where till = 'T2'");
    const std::string group = Scalar("select tills_role from store_access");
    const std::string deletion =
        "[{\"id\": 9000000000, \"tbl\": \"maintick\", \"op\": \"delete\", \"row\": {\"发票编号\": "
        "\"" +
        Scalar("select ticket from store_tickets where till = 'T2'") + "\"}}]";
    store::PgConnection attacker(AsTill("T1"));
    const std::string before = StoreState();

    struct Attack {
        const char* what;
        std::string sql;
    };
    const std::vector<Attack> attacks = {
        {"delete another till's tickets", "delete from store_tickets where till = 'T2'"},
        {"delete its own tickets", "delete from store_tickets where till = 'T1'"},
        {"empty the lines", "truncate store_lines"},
        {"change the store's goods by hand", "update store_goods set price = 0"},
        {"write a ticket by hand", "insert into store_tickets (till, ticket) values ('T2', 'X')"},
        {"read the tickets", "select count(*) from store_tickets"},
        {"read another till's lines", "select * from store_lines where till = 'T2'"},
        {"move a till's progress", "update store_installations set last_entry = 0"},
        {"speak for another till by changing its login",
         "update store_till_logins set till = 'T2'"},
        {"replace the store's function",
         "create or replace function store_apply_sales(p_till text, p_installation uuid, "
         "p_entries jsonb, p_waiting bigint, p_oldest double precision) returns table (state "
         "text, last_entry bigint, set_aside integer, ticket_high text) language sql as $$ "
         "select 'ok', 0::bigint, 0, null::text $$"},
        {"create a table", "create table store_shadow (a integer)"},
        {"create a temporary table", "create temp table shadow (a integer)"},
        {"create a schema", "create schema mine"},
        {"send for another till with its installation", "select * from store_apply_sales('T2', '" +
                                                            other + "'::uuid, '" + deletion +
                                                            "'::jsonb, 0, null)"},
        {"the old call with a till code", "select store_apply_sales('T2', '" + deletion + "')"},
        {"hand another till's code over", "select store_replace_till('T2')"},
        {"read another till's tickets back",
         "select * from store_tickets_to_restore('T2', true, null, 0)"},
        {"read another till's deletions",
         "select * from store_deleted_since('T2', '" + other + "'::uuid, 0)"},
        {"read another till's ticket numbers", "select store_ticket_numbers('T2')"},
        {"send goods in another till's name", "select store_put_goods('T2', 0, '[]'::jsonb)"},
        {"end another till's takeover", "select store_takeover_done('T2', '" + other + "'::uuid)"},
        {"mark another till as resending",
         "select store_note_resent('T2', '" + other + "'::uuid, 5)"},
        {"ask who it is for another code", "select store_caller_till('T2')"},
        {"change another till's password", "alter role \"" + otherLogin + "\" password 'taken'"},
        {"act as the group of tills", "set role \"" + group + "\"; delete from store_tickets"},
    };
    int refused = 0;
    for (const Attack& attack : attacks) {
        try {
            attacker.Script(attack.sql);
            ADD_FAILURE() << "allowed: " << attack.what;
        } catch (const store::StoreError& e) {
            ++refused;
            attacker.Script("reset role");
        }
    }
    ReportHarnessLine("attacks " + std::to_string(refused) + " " + std::to_string(attacks.size()));
    EXPECT_EQ(refused, static_cast<int>(attacks.size()));
    EXPECT_EQ(StoreState(), before);

    // What a till may do, it still does: its sales up, the store's figures.
    one.Settle(1, Day(2));
    one.SyncNow();
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'T1'"), "2");
    store::PgConnection asTill(AsTill("T1"));
    EXPECT_EQ(StoreDailyReport(asTill, Day(1)).SalesText(),
              (one.Daily(Day(1)).sales + two.Daily(Day(1)).sales).Format00());
}

// The till code comes from the login: one set up for another code is
// refused, says why, and sends nothing.
TEST_F(StoreAccessTest, ATillCodeCannotBeForgedThroughTheSettings) {
    StoreTill forger(AsTill("T1"), "T2");
    forger.Settle(1, Day(3));
    try {
        forger.SyncNow();
        ADD_FAILURE() << "a T1 login sent as T2";
    } catch (const store::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("不能代表收银台 T2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Scalar("select count(*) from store_tickets"), "0");
    EXPECT_EQ(Scalar("select count(*) from store_installations"), "0");
    EXPECT_EQ(forger.SalesWaiting(), 1);  // kept for when the settings are mended
}

// A retired till can no longer log in nor send, and what it sold stays.
TEST_F(StoreAccessTest, ARetiredTillIsShutOutAndItsSalesStay) {
    StoreTill till(AsTill("R1"), "R1");
    till.Settle(2, Day(4));
    till.SyncNow();
    std::string out;
    EXPECT_EQ(RunPosStore("retire-till '" + server_ + "' R1", &out), 0) << out;
    EXPECT_NE(out.find("已停用"), std::string::npos) << out;
    EXPECT_EQ(RunPosStore("retire-till '" + server_ + "' R9", &out), 3) << out;
    // Its open session is refused at its next call, a new one at the door.
    till.Settle(1, Day(4, 11));
    EXPECT_THROW(till.SyncNow(), store::StoreError);
    try {
        till.SyncNow();
        ADD_FAILURE() << "a retired login connected";
    } catch (const store::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("not permitted to log in"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'R1'"), "1");
    EXPECT_EQ(RunPosStore("tills '" + server_ + "'", &out), 0);
    EXPECT_NE(out.find("R1\t在用"), std::string::npos) << out;
    // Added again, it sends what waited.
    store::PgConnection pg(server_);
    store::AddTillLogin(pg, "R1");
    till.SyncNow();
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'R1'"), "2");
}

// add-till writes what the till needs into its folder: the password in a
// file only the folder's owner reads, and setup.ini naming it, holding none.
TEST_F(StoreAccessTest, AddTillWritesTheSecretForTheFolderOwnerAloneAndSettingsWithoutIt) {
    StationFolder folder;
    const uid_t owner = RunsAsRoot() ? 65534 : ::geteuid();
    if (RunsAsRoot())
        ASSERT_EQ(::chown(folder.Dir().c_str(), owner, owner), 0);
    // A link left where the secret goes is replaced, not written through.
    const std::filesystem::path secret = folder.File("store.pgpass");
    const std::filesystem::path victim = folder.File("victim");
    { std::ofstream(victim) << "precious"; }
    std::filesystem::create_symlink(victim, secret);
    std::string out;
    ASSERT_EQ(RunPosStore("add-till '" + server_ + "' F1 --folder " + folder.Dir().string(), &out),
              0)
        << out;
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    struct stat st {};
    ASSERT_EQ(::lstat(secret.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, owner);
    const std::string login = Scalar("select login from store_till_logins where till = 'F1'");
    const std::string line = ReadFileBytes(secret);
    ASSERT_EQ(line.rfind("*:*:*:" + login + ":", 0), 0u) << line;
    EXPECT_EQ(line.size(), std::string("*:*:*:" + login + ":").size() + 24 + 1);
    EXPECT_EQ(out.find(line.substr(line.size() - 25, 24)), std::string::npos)
        << "the password was printed";

    IniFile ini(FindSettingsFile(folder.Dir()));
    const store::StoreSetting setting = store::ReadStoreSetting(ini);
    ASSERT_EQ(setting.kind, store::StoreSetting::Kind::Configured);
    EXPECT_EQ(setting.settings.till, "F1");
    EXPECT_NE(setting.settings.server.find("user=" + login), std::string::npos);
    EXPECT_NE(setting.settings.server.find("passfile=" + secret.string()), std::string::npos)
        << setting.settings.server;
    EXPECT_EQ(setting.settings.server.find("password"), std::string::npos);
    EXPECT_EQ(store::ReadStoreSetting(ini).settings.server, setting.settings.server);

    // The settings work as written.
    StoreTill till(setting.settings.server, "F1");
    till.Settle(1, Day(5));
    till.SyncNow();
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'F1'"), "1");

    // Once more: a new password, the same login.
    ASSERT_EQ(RunPosStore("add-till '" + server_ + "' F1 --folder " + folder.Dir().string(), &out),
              0);
    EXPECT_NE(ReadFileBytes(secret), line);
    EXPECT_EQ(Scalar("select count(*) from store_till_logins"), "1");

    // A folder that is no station, a name taken by a role not the store's.
    EXPECT_EQ(RunPosStore("add-till '" + server_ + "' F2 --folder /nonexistent", &out), 1);
    EXPECT_NE(out.find("没有文件夹"), std::string::npos) << out;
    store::PgConnection pg(server_);
    pg.Script("create role \"" + Scalar("select current_database()") + "_Q1\"");
    EXPECT_EQ(RunPosStore("add-till '" + server_ + "' Q1", &out), 1);
    EXPECT_NE(out.find("不是本门店的收银台"), std::string::npos) << out;
    // Printed, for a till elsewhere: the settings and the line, once.
    EXPECT_EQ(RunPosStore("add-till '" + server_ + "' P1", &out), 0);
    EXPECT_NE(out.find("Server="), std::string::npos) << out;
    EXPECT_NE(out.find("*:*:*:"), std::string::npos) << out;
}

// A deleted ticket stays in the store, void: listed by pos-store voids and
// left out of the store's reports, which still equal the tills' own.
TEST_F(StoreAccessTest, VoidsAreKeptListedAndLeftOutOfTheReports) {
    StoreTill a(AsTill("A1"), "A1");
    StoreTill b(AsTill("B1"), "B1");
    std::vector<std::string> numbers;
    for (int d = 1; d <= 3; ++d) {
        numbers.push_back(a.Settle(2, Day(d)));
        b.Settle(1, Day(d, 11));
        b.Settle(3, Day(d, 12));
    }
    a.SyncNow();
    b.SyncNow();
    data::DeleteSettledTickets(a.Databases().sales, "select * from maintick where 发票编号=:x",
                               "delete from maintick where 发票编号=:x", {{"x", numbers[1]}});
    ASSERT_EQ(DeleteSalesOfSpan(b.Databases().sales, Day(3, 0), Day(3, 23)).tickets, 2);
    a.SyncNow();
    b.SyncNow();
    store::PgConnection pg(server_);
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(StoreDailyReport(pg, Day(d, 0)).SalesText(),
                  (a.Daily(Day(d, 0)).sales + b.Daily(Day(d, 0)).sales).Format00())
            << d;
    }
    std::string out;
    ASSERT_EQ(RunPosStore("voids '" + server_ + "'", &out), 0) << out;
    EXPECT_NE(out.find("A1\t" + numbers[1] + "\t2026-05-02 10:00:00\t"), std::string::npos) << out;
    int listed = 0;
    for (std::size_t at = 0; (at = out.find("\n", at)) != std::string::npos; ++at)
        ++listed;
    EXPECT_EQ(listed, 4);  // the heading and three voids
    const std::string today = Scalar("select current_date::text");
    const std::string tomorrow = Scalar("select (current_date + 1)::text");
    EXPECT_EQ(RunPosStore("voids '" + server_ + "' --from " + today + " --to " + today, &out), 0);
    EXPECT_NE(out.find("B1\t"), std::string::npos) << out;
    EXPECT_EQ(RunPosStore("voids '" + server_ + "' --from " + tomorrow, &out), 0);
    EXPECT_NE(out.find("没有作废的小票"), std::string::npos) << out;
    EXPECT_EQ(RunPosStore("voids '" + server_ + "' --from 2026-13-45x", &out), 2);
}

// A server put back to an older dump lacks what the tills sent since: each
// till sends it again from its own tickets, once, and says so.
TEST_F(StoreAccessTest, AServerRestoredFromAnOlderDumpGetsEveryTicketBackOnce) {
    StoreTill till(AsTill("D1"), "D1");
    for (int i = 0; i < 3; ++i)
        till.Settle(2, Day(6, 9 + i));
    till.SyncNow();
    const std::string database = Scalar("select current_database()");
    const std::filesystem::path dump = std::filesystem::path(::testing::TempDir()) / "older.dump";
    ThrowawayPostgres& cluster = SharedPostgres();
    const std::string socket = "--host=" + cluster.Folder().string() +
                               " --port=" + Scalar("select current_setting('port')") +
                               " --username=postgres";
    ASSERT_EQ(std::system((cluster.Program("pg_dump").string() + " " + socket +
                           " --format=custom --file=" + dump.string() + " " + database)
                              .c_str()),
              0);
    std::vector<std::string> later;
    for (int i = 0; i < 4; ++i)
        later.push_back(till.Settle(1, Day(7, 9 + i)));
    till.SyncNow();
    EXPECT_EQ(Scalar("select count(*) from store_tickets"), "7");
    {
        store::PgConnection admin(cluster.ConnectionString());
        admin.Script("drop database \"" + database + "\" with (force)");
        admin.Script("create database \"" + database + "\"");
    }
    ASSERT_EQ(std::system((cluster.Program("pg_restore").string() + " " + socket +
                           " --dbname=" + database + " " + dump.string())
                              .c_str()),
              0);
    ASSERT_EQ(Scalar("select count(*) from store_tickets"), "3");

    till.Settle(1, Day(8));
    try {
        till.SyncNow();
    } catch (const store::StoreError&) {
        till.SyncNow();  // the old session went with the database: it connects again
    }
    EXPECT_EQ(Scalar("select count(*) from store_tickets"), "8");
    EXPECT_EQ(Scalar("select count(*) from (select ticket from store_tickets group by till, "
                     "ticket having count(*) > 1) twice"),
              "0");
    EXPECT_EQ(Scalar("select count(*) from store_lines"), "11");
    EXPECT_EQ(Scalar("select count(*) from store_ticket_conflicts"), "0");
    bool said = false;
    for (const std::string& line : till.Log())
        said = said || line.find("少了本机已上传的 4 张小票") != std::string::npos;
    EXPECT_TRUE(said);
    std::string out;
    ASSERT_EQ(RunPosStore("tills '" + server_ + "'", &out), 0);
    EXPECT_NE(out.find("已从本机补发 4 张"), std::string::npos) << out;
    // Once: what follows goes as ever.
    till.Settle(1, Day(9));
    till.SyncNow();
    EXPECT_EQ(Scalar("select resent from store_installations where till = 'D1'"), "4");
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'D1'"), "9");
}

}  // namespace
}  // namespace pos::test
