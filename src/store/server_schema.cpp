#include "store/server_schema.h"

#include <string>

#include "store/pg_connection.h"
#include "store/server_migrations.h"

namespace pos::store {
namespace {

// Step n takes the schema from version n to n + 1.
const char* Step(int to) {
    const char* const steps[] = {kServerMigration1, kServerMigration2, kServerMigration3,
                                 kServerMigration4};
    static_assert(sizeof steps / sizeof steps[0] == kServerSchemaVersion);
    return steps[to - 1];
}

}  // namespace

std::optional<int> ServerSchemaVersion(PgConnection& pg) {
    const PgResult present = pg.Exec(
        "select to_regclass('store_schema') is not null, "
        "to_regprocedure('store_schema_version()') is not null");
    if (present.Text(0, 0) != "t")
        return std::nullopt;
    // A till may not read the table; since tills have logins of their own,
    // the schema answers through a function.
    const PgResult version =
        pg.Exec(present.Text(0, 1) == "t" ? "select store_schema_version()"
                                          : "select max(version) from store_schema");
    if (version.IsNull(0, 0))
        return std::nullopt;
    return static_cast<int>(version.Integer(0, 0));
}

Migration MigrateServer(PgConnection& pg) {
    Migration done;
    InServerTransaction(pg, [&] {
        pg.Exec("select pg_advisory_xact_lock(730194601)");
        pg.Script("create table if not exists store_schema (version integer not null)");
        done.from = ServerSchemaVersion(pg).value_or(0);
        if (done.from > kServerSchemaVersion) {
            throw StoreError("门店服务器的数据库是第 " + std::to_string(done.from) +
                             " 版，比本程序认识的第 " + std::to_string(kServerSchemaVersion) +
                             " 版新；请用新版的 pos-store");
        }
        for (int version = done.from + 1; version <= kServerSchemaVersion; ++version) {
            pg.Script(Step(version));
            pg.Exec("delete from store_schema");
            pg.Exec("insert into store_schema (version) values ($1::integer)",
                    {std::to_string(version)});
        }
        if (done.from < kServerSchemaVersion) {
            for (const char* script : {kServerCallers, kServerFunctions, kServerReads})
                pg.Script(script);
        }
        // Every time: a database restored from a dump lacks the database's
        // own grants, and init is what the administrator runs then.
        pg.Script(kServerPrivileges);
        done.to = kServerSchemaVersion;
    });
    return done;
}

const char* SchemaMismatchText(const std::optional<int>& version) {
    if (version && *version == kServerSchemaVersion)
        return "";
    if (version && *version > kServerSchemaVersion)
        return "门店服务器的版本比本机新，请升级本机程序";
    return "门店服务器的数据库版本较旧或尚未建立，请管理员在服务器上运行 pos-store init 升级";
}

}  // namespace pos::store
