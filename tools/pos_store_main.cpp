// pos-store: the store administrator's program. See kUsage.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_admin.h"
#include "store/store_settings.h"

namespace {

constexpr const char* kUsage =
    "用法：pos-store 命令 服务器 [参数]\n"
    "\n"
    "门店服务器（PostgreSQL）的管理程序。服务器是 libpq 的连接串，例如\n"
    "\"host=192.168.1.10 dbname=store user=storeadmin\"。\n"
    "\n"
    "  pos-store init 服务器\n"
    "      建立门店的数据库结构，或把旧版本逐步升级到本程序的版本。\n"
    "      只有它改变数据库结构；收银台从不改变。\n"
    "  pos-store tills 服务器\n"
    "      列出每个收银台代码：哪台收银机（安装编号）在用、最后联系时间、\n"
    "      已收到的最后一条记录、小票数、被拒绝或另存的次数、待传条数和滞后。\n"
    "  pos-store replace-till 服务器 代码\n"
    "      让下一台以该代码连接的收银机接替它（换了新机器，或文件夹被复制），\n"
    "      原来的那台从此被拒绝；接替的收银机会取回该代码的全部小票，\n"
    "      票号接着往下编。\n"
    "\n"
    "退出码：0 成功；1 服务器不能连接或拒绝了操作；2 命令行有误；\n"
    "3 replace-till 的代码在门店里不存在。\n";

int Wrong(const std::string& what) {
    std::cerr << "pos-store：" << what << "\n（pos-store --help 查看用法）\n";
    return 2;
}

std::string Lag(const std::optional<double>& seconds) {
    if (!seconds)
        return "-";
    const long long s = static_cast<long long>(*seconds);
    if (s < 120)
        return std::to_string(s) + " 秒";
    if (s < 7200)
        return std::to_string(s / 60) + " 分钟";
    return std::to_string(s / 3600) + " 小时";
}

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
    std::cout << "代码\t状态\t安装编号\t最后联系\t最后记录\t小票\t被拒绝\t另存\t待传\t滞后\n";
    for (const auto& r : rows) {
        std::cout << r.till << '\t' << r.state << '\t'
                  << (r.installation.empty() ? "-" : r.installation) << '\t'
                  << (r.lastContact.empty() ? "-" : r.lastContact) << '\t' << r.lastEntry << '\t'
                  << r.tickets << '\t' << r.refusals << '\t' << r.setAside << '\t' << r.waiting
                  << '\t' << Lag(r.lagSeconds) << '\n';
    }
    return 0;
}

int HandOver(pos::store::PgConnection& pg, const std::string& till) {
    if (pos::store::ServerSchemaVersion(pg) != pos::store::kServerSchemaVersion) {
        std::cerr << "pos-store："
                  << pos::store::SchemaMismatchText(pos::store::ServerSchemaVersion(pg)) << "\n";
        return 1;
    }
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    if (args.empty())
        return Wrong("缺少命令");
    const std::string& command = args[0];
    const std::size_t wanted = command == "replace-till" ? 3 : 2;
    if (command != "init" && command != "tills" && command != "replace-till")
        return Wrong("不认识的命令“" + command + "”");
    if (args.size() != wanted)
        return Wrong(command == "replace-till" ? "replace-till 需要服务器和收银台代码"
                                               : command + " 需要服务器（一个连接串）");
    if (command == "replace-till" && !pos::store::IsValidTillCode(args[2]))
        return Wrong("“" + args[2] + "”不是收银台代码：应为 1 到 8 个字母、数字、- 或 _");
    try {
        pos::store::PgConnection pg(args[1], "pos-store");
        if (command == "init")
            return Init(pg);
        if (command == "tills")
            return Tills(pg);
        return HandOver(pg, args[2]);
    } catch (const pos::store::StoreError& e) {
        std::cerr << "pos-store：" << e.what() << "\n";
        return 1;
    }
}
