// pos-store: the store administrator's program. See kUsage.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_admin.h"
#include "store/store_settings.h"
#include "store/till_logins.h"
#include "till_credentials.h"

namespace {

// Printed for --help or -h wherever either word appears among the arguments. The exit codes listed
// at its end are the ones main and the command functions return.
constexpr const char* kUsage =
    "用法：pos-store 命令 服务器 [参数]\n"
    "\n"
    "门店服务器（PostgreSQL）的管理程序。服务器是 libpq 的连接串，例如\n"
    "\"host=192.168.1.10 dbname=store user=storeadmin sslmode=verify-full\n"
    "sslrootcert=/etc/pos/store-ca.crt\"，以门店数据库的主人（管理员）登录。\n"
    "\n"
    "  pos-store init 服务器\n"
    "      建立门店的数据库结构，或把旧版本逐步升级到本程序的版本；同时建立\n"
    "      收银台的角色组：它什么也不拥有，只能调用门店的函数。\n"
    "      只有它改变数据库结构；收银台从不改变。\n"
    "  pos-store add-till 服务器 代码 [--folder 文件夹]\n"
    "      为收银台建立它自己的登录（口令随机生成，服务器只存其校验值）。\n"
    "      不带 --folder 时打印收银台需要的设置；带 --folder 时直接写入该收银台\n"
    "      文件夹：口令存入 store.pgpass（权限 0600，属于文件夹的主人），\n"
    "      setup.ini 的 [Store] 写入 Server=（不含口令，沿用本次连接的地址和\n"
    "      TLS 设置）和 Till=。对已有登录的收银台再运行一次即换新口令。\n"
    "  pos-store retire-till 服务器 代码\n"
    "      停用收银台的登录：它不能再登录、不能再上传；它的销售留在门店。\n"
    "  pos-store tills 服务器\n"
    "      列出每个收银台代码：哪台收银机（安装编号）在用、最后联系时间、\n"
    "      已收到的最后一条记录、小票数、作废数、被拒绝或另存的次数、待传条数、\n"
    "      滞后，以及服务器从旧备份恢复后收银台补发的小票数。\n"
    "  pos-store voids 服务器 [--from 日期] [--to 日期]\n"
    "      列出收银台删除、在门店作废保留的小票（按作废的日期，YYYY-MM-DD）。\n"
    "      门店的报表不计作废的小票。\n"
    "  pos-store replace-till 服务器 代码\n"
    "      让下一台以该代码连接的收银机接替它（换了新机器，或文件夹被复制），\n"
    "      原来的那台从此被拒绝；接替的收银机会取回该代码的全部小票，\n"
    "      票号接着往下编。\n"
    "\n"
    "退出码：0 成功；1 服务器不能连接或拒绝了操作，或文件夹不能写入；\n"
    "2 命令行有误；3 replace-till 或 retire-till 的代码在门店里不存在。\n";

// Every command-line error ends here, so each one exits with status 2 after one message on
// standard error.
int Wrong(const std::string& what) {
    std::cerr << "pos-store：" << what << "\n（pos-store --help 查看用法）\n";
    return 2;
}

// Formats a till's lag, truncating each time: seconds up to 119, whole minutes below two hours,
// whole hours beyond that. For example, 119 gives "119 秒", 150 gives "2 分钟" and 7300 gives "2 小时".
// No value prints "-".
std::string Lag(const std::optional<double>& seconds) {
    if (!seconds)
        return "-";
    // The fractional part is dropped here, before any comparison.
    const long long s = static_cast<long long>(*seconds);
    if (s < 120)
        return std::to_string(s) + " 秒";
    if (s < 7200)
        return std::to_string(s / 60) + " 分钟";
    return std::to_string(s / 3600) + " 小时";
}

// Only init runs against any schema version. It reports the versions MigrateServer returned, where
// a from of 0 means the schema was newly created.
int Init(pos::store::PgConnection& pg) {
    const pos::store::Migration m = pos::store::MigrateServer(pg);
    if (m.from == m.to)
        std::cout << "门店数据库已是第 " << m.to << " 版，不需要升级。\n";
    else if (m.from == 0)
        std::cout << "已建立门店数据库（第 " << m.to << " 版）。\n";
    else
        std::cout << "门店数据库已从第 " << m.from << " 版升级到第 " << m.to << " 版。\n";
    return 0;
}

// Lists tills only when the server schema is exactly this program's version. Any other version,
// older or newer, prints the mismatch text and returns 1.
int Tills(pos::store::PgConnection& pg) {
    const auto version = pos::store::ServerSchemaVersion(pg);
    if (version != pos::store::kServerSchemaVersion) {
        std::cerr << "pos-store：" << pos::store::SchemaMismatchText(version) << "\n";
        return 1;
    }
    const std::vector<pos::store::TillRow> rows = pos::store::ListTills(pg);
    if (rows.empty()) {
        std::cout << "门店里还没有收银台连接过。\n";
        return 0;
    }
    // Tab-separated columns, one row per till, in the order ListTills returned them. An empty
    // installation or last contact prints as "-".
    std::cout << "代码\t状态\t安装编号\t最后联系\t最后记录\t小票\t作废\t被拒绝\t另存\t待传\t滞后\t"
                 "补发\n";
    for (const auto& r : rows) {
        std::cout << r.till << '\t' << r.state << '\t'
                  << (r.installation.empty() ? "-" : r.installation) << '\t'
                  << (r.lastContact.empty() ? "-" : r.lastContact) << '\t' << r.lastEntry << '\t'
                  << r.tickets << '\t' << r.voids << '\t' << r.refusals << '\t' << r.setAside
                  << '\t' << r.waiting << '\t' << Lag(r.lagSeconds) << '\t'
                  << (r.resent > 0 ? std::to_string(r.resent) + "（" + r.resentAt + "）" : "-")
                  << '\n';
    }
    // After the table comes one explanatory paragraph for each till that resent tickets, spelling
    // out its 补发 column.
    for (const auto& r : rows) {
        if (r.resent > 0) {
            std::cout << "\n收银台 " << r.till << " 发现门店服务器少了它已上传的小票（服务器可能"
                      << "从旧备份恢复），已从本机补发 " << r.resent << " 张。\n";
        }
    }
    return 0;
}

// The schema must be this program's before it touches tills.
bool SchemaMatches(pos::store::PgConnection& pg) {
    // Any version other than kServerSchemaVersion, whether older or newer, is refused with the
    // mismatch text. Every command but init and tills exits with 1 on false.
    const auto version = pos::store::ServerSchemaVersion(pg);
    if (version == pos::store::kServerSchemaVersion)
        return true;
    std::cerr << "pos-store：" << pos::store::SchemaMismatchText(version) << "\n";
    return false;
}

// Serves replace-till. A false result from ReplaceTill is reported as an unknown code, with status
// 3.
int HandOver(pos::store::PgConnection& pg, const std::string& till) {
    if (!SchemaMatches(pg))
        return 1;
    if (!pos::store::ReplaceTill(pg, till)) {
        std::cerr << "pos-store：门店里没有收银台代码 " << till << "。\n";
        return 3;
    }
    std::cout << "收银台代码 " << till
              << " 将由下一台以它连接的收银机接替；原来的那台从此被拒绝。\n"
                 "接替的收银机连接后会取回 "
              << till << " 的全部小票，票号接着往下编。\n";
    return 0;
}

// The login is created first. Then the settings are either printed or written into the folder, so
// a failed write leaves a login on the server, and running add-till again issues a new password.
int AddTill(pos::store::PgConnection& pg, const std::string& till, const std::string& folder) {
    if (!SchemaMatches(pg))
        return 1;
    const pos::store::TillLogin login = pos::store::AddTillLogin(pg, till);
    // A till over the network that does not check the server's certificate
    // would hand its password to whoever answers at the address.
    const std::string host = PQhost(pg.Handle()) ? PQhost(pg.Handle()) : "";
    const bool local = host.empty() || host[0] == '/' || host == "localhost" || host == "127.0.0.1";
    // The check looks at login.server, the string the till is told to use. Without verify- it only
    // warns: the login is still made and handed out.
    if (!local && login.server.find("sslmode=verify-") == std::string::npos) {
        std::cerr << "pos-store：注意：本次连接没有验证服务器的证书（sslmode=verify-full），"
                     "收银台也将照样连接；请在连接串里加 sslmode=verify-full sslrootcert=证书文件，"
                     "见 docs/store.md。\n";
    }
    // Without --folder, everything the till needs goes to standard output, the password as a
    // .pgpass line built by PasswordFileLine, and the status is 0.
    if (folder.empty()) {
        std::cout << "收银台 " << till << " 的登录是 " << login.login
                  << "。在收银台文件夹的 setup.ini 里写：\n\n[Store]\nServer=" << login.server
                  << "\nTill=" << till
                  << "\n\n再把下面一行存入运行收银台的用户的 ~/.pgpass（权限 0600），"
                     "或存为单独的文件，在 Server= 末尾加 passfile=该文件的路径：\n\n"
                  << pos::store::PasswordFileLine(login.login, login.password)
                  << "\n口令只显示这一次；忘了就再运行一次 add-till 换新的。\n";
        return 0;
    }
    // WriteTillCredentials returns an empty string on success or a one-line reason. A failure
    // returns 1, not 3, because the login already exists.
    const std::string problem = pos::tools::WriteTillCredentials(folder, login, till);
    if (!problem.empty()) {
        std::cerr << "pos-store：登录 " << login.login << " 已建立，但写不进收银台文件夹："
                  << problem << "\n改好后再运行一次 add-till（会换新口令）。\n";
        return 1;
    }
    std::cout << "收银台 " << till << " 的登录 " << login.login << " 已建立，已写入 " << folder
              << "：口令在 store.pgpass（仅主人可读），setup.ini 的 [Store] 已指向门店。\n";
    return 0;
}

// Returns 3 when RetireTillLogins reports zero logins retired, whether the code is unknown or
// simply has no login.
int RetireTill(pos::store::PgConnection& pg, const std::string& till) {
    if (!SchemaMatches(pg))
        return 1;
    if (pos::store::RetireTillLogins(pg, till) == 0) {
        std::cerr << "pos-store：收银台代码 " << till << " 没有登录。\n";
        return 3;
    }
    std::cout << "收银台 " << till << " 的登录已停用：它不能再登录和上传；它的销售留在门店。\n";
    return 0;
}

// An omitted --from or --to arrives here as an empty string. Given values were already checked for
// the YYYY-MM-DD shape in main.
int Voids(pos::store::PgConnection& pg, const std::string& from, const std::string& to) {
    if (!SchemaMatches(pg))
        return 1;
    const auto rows = pos::store::ListVoids(pg, from, to);
    if (rows.empty()) {
        std::cout << "没有作废的小票。\n";
        return 0;
    }
    std::cout << "代码\t小票\t结算时间\t金额\t作废时间\t明细行\n";
    for (const auto& r : rows) {
        std::cout << r.till << '\t' << r.ticket << '\t' << r.settledAt << '\t' << r.due << '\t'
                  << r.voidedAt << '\t' << r.lines << '\n';
    }
    return 0;
}

// YYYY-MM-DD
bool IsDay(const std::string& text) {
    // Checks only the shape: "9999-99-99" passes, because month and day ranges are not checked.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    // Positions 4 and 7 are the dashes checked above. The other eight must be ASCII digits.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

}  // namespace

// Works in stages: --help anywhere wins, then options are split from plain words, then the words
// and options are checked against the command table, all before any connection is made.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help beats every error, even an unknown command.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    // --folder, --from and --to take the next word.
    std::map<std::string, std::string> options;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Anything not starting with "--" is a word, "-x" included. Only the three options below
        // are accepted, each taking the next argument, which must be non-empty, as its value.
        if (args[i].rfind("--", 0) != 0) {
            words.push_back(args[i]);
            continue;
        }
        if (args[i] != "--folder" && args[i] != "--from" && args[i] != "--to")
            return Wrong("不认识的选项“" + args[i] + "”");
        if (i + 1 == args.size() || args[i + 1].empty())
            return Wrong(args[i] + " 后面缺少值");
        // A repeated option keeps its last value.
        options[args[i]] = args[i + 1];
        ++i;
    }
    if (words.empty())
        return Wrong("缺少命令");
    const std::string& command = words[0];
    // For each command: how many words it needs (command, server and, when 3, a till code) and
    // which options it accepts.
    const std::map<std::string, std::pair<std::size_t, std::vector<std::string>>> kCommands = {
        {"init", {2, {}}},         {"tills", {2, {}}},       {"voids", {2, {"--from", "--to"}}},
        {"replace-till", {3, {}}}, {"retire-till", {3, {}}}, {"add-till", {3, {"--folder"}}}};
    const auto known = kCommands.find(command);
    if (known == kCommands.end())
        return Wrong("不认识的命令“" + command + "”");
    const auto& [wanted, allowed] = known->second;
    // For example, "pos-store add-till CONN" has two words where three are wanted, and is refused
    // with the till-code message.
    if (words.size() != wanted)
        return Wrong(wanted == 3 ? command + " 需要服务器和收银台代码"
                                 : command + " 需要服务器（一个连接串）");
    // Options are checked only once the command is known, so an option that is valid for another
    // command is still refused here.
    for (const auto& [name, value] : options) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            return Wrong(command + " 不接受 " + name);
        // --folder takes any path, while --from and --to must have the YYYY-MM-DD shape.
        if (name != "--folder" && !IsDay(value))
            return Wrong(name + " 的值“" + value + "”不是日期（YYYY-MM-DD）");
    }
    // The till code is validated before connecting, so a malformed code never reaches the server.
    if (wanted == 3 && !pos::store::IsValidTillCode(words[2]))
        return Wrong("“" + words[2] + "”不是收银台代码：应为 1 到 8 个字母、数字、- 或 _");
    // Returns the option's value, or an empty string when it was not given.
    const auto option = [&](const char* name) {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    };
    try {
        // The connection is opened only after the whole command line checks out. A StoreError from
        // connecting or from any command becomes exit 1.
        pos::store::PgConnection pg(words[1], "pos-store");
        if (command == "init")
            return Init(pg);
        if (command == "tills")
            return Tills(pg);
        if (command == "voids")
            return Voids(pg, option("--from"), option("--to"));
        if (command == "add-till")
            return AddTill(pg, words[2], option("--folder"));
        if (command == "retire-till")
            return RetireTill(pg, words[2]);
        // The command table leaves replace-till as the only command not handled above.
        return HandOver(pg, words[2]);
    } catch (const pos::store::StoreError& e) {
        std::cerr << "pos-store：" << e.what() << "\n";
        return 1;
    }
}
