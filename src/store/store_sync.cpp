#include "store/store_sync.h"

#include <unistd.h>

#include <thread>

#include "data/database_error.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_transfer.h"
#include "store/till_handshake.h"
#include "store/till_rows.h"
#include "store/till_store_tables.h"

namespace pos::store {
namespace {

constexpr int kSalesBatch = 1000;
constexpr int kGoodsBatch = 500;

std::string StatusKey(const SyncStatus& s) {
    return std::to_string(static_cast<int>(s.state)) + "|" + std::to_string(s.salesWaiting) + "|" +
           std::to_string(s.goodsWaiting) + "|" + s.lastError + "|" + s.problem + "|" +
           std::to_string(s.restored) + "|" + std::to_string(s.setAside);
}

}  // namespace

StoreSync::StoreSync(std::filesystem::path folder, StoreSettings settings, Log log)
    : folder_(std::move(folder)), settings_(std::move(settings)), log_(std::move(log)) {
    data::OpenStationDatabases(databases_, folder_);
    CreateTillStoreTables(databases_.goods, databases_.sales);
    status_.pid = getpid();
}

StoreSync::~StoreSync() = default;

void StoreSync::Refused(const std::string& problem) {
    pg_.reset();
    status_.state = SyncStatus::State::Refused;
    status_.problem = problem;
    throw StoreError(problem);
}

void StoreSync::DropInheritedEntries() {
    // Under a code of its own, a copied folder sends only its own sales: what
    // waited when it was copied is the original's, which sends it itself.
    const long long dropped = [&] {
        TillStatement count(databases_.sales.Handle(),
                            "select count(*) from store_outbox where id <= ?1",
                            {identity_.inheritedThrough});
        count.Step();
        return count.Integer(0);
    }();
    TillStatement(databases_.sales.Handle(), "delete from store_outbox where id <= ?1",
                  {identity_.inheritedThrough})
        .Run();
    if (dropped > 0) {
        Note("本机的文件夹是收银台 " + identity_.inheritedCode + " 的副本：复制前待传的 " +
             std::to_string(dropped) + " 条销售记录属于 " + identity_.inheritedCode +
             "，由它自己上传，本机不以 " + settings_.till + " 的名义上传");
    }
}

void StoreSync::Connect() {
    status_.problem.clear();
    auto pg = std::make_unique<PgConnection>(settings_.server, "pos-sync " + settings_.till);
    const std::optional<int> version = ServerSchemaVersion(*pg);
    if (version != kServerSchemaVersion)
        Refused(SchemaMismatchText(version));
    identity_ = EnsureTillIdentity(databases_.goods, databases_.sales, folder_, settings_.till);
    const Outboxes waiting = ReadOutboxes(databases_.goods, databases_.sales);
    const Greeting greeting = Greet(*pg, settings_.till, identity_, waiting);
    if (greeting.state != Greeting::State::Accepted) {
        Refused(greeting.state == Greeting::State::Replaced
                    ? "收银台代码 " + settings_.till +
                          " 已由管理员交给另一台收银机接替，本机不再向门店上传；销售照常记在本机"
                    : "收银台代码 " + settings_.till +
                          " 已被另一台收银机使用，门店服务器拒绝了本机；销售照常记在本机，"
                          "待管理员处理");
    }
    if (identity_.inheritedThrough > 0 || !identity_.inheritedCode.empty()) {
        if (identity_.inheritedCode != settings_.till)
            DropInheritedEntries();
        ForgetInheritance(databases_.goods);
        identity_.inheritedCode.clear();
        identity_.inheritedThrough = 0;
    }
    ContinueNumbering(databases_.goods, databases_.sales, greeting.lastEntry, greeting.ticketHigh);
    const int restored = RestoreLostTickets(databases_.sales, *pg, settings_.till, identity_,
                                            greeting.takeover, greeting.lastEntry);
    if (greeting.takeover)
        pg->Exec("select store_takeover_done($1::uuid)", {identity_.installation});
    if (restored > 0) {
        status_.restored += restored;
        Note("已从门店服务器恢复 " + std::to_string(restored) + " 张小票");
    }
    pg->Script("listen store_goods");
    pg_ = std::move(pg);
    status_.problem.clear();
    Note("已连接门店服务器");
}

void StoreSync::Round() {
    try {
        if (!pg_)
            Connect();
        for (;;) {
            const SalesUpload up =
                UploadSales(databases_.sales, *pg_, settings_.till, identity_, kSalesBatch);
            if (up.refused) {
                Refused("收银台代码 " + settings_.till +
                        " 已被另一台收银机使用，门店服务器拒绝了本机；销售照常记在本机，"
                        "待管理员处理");
            }
            if (up.setAside > 0) {
                status_.setAside += up.setAside;
                Note(std::to_string(up.setAside) +
                     " 张小票与门店服务器上的同号小票不同，没有覆盖，另存在服务器的 "
                     "store_ticket_conflicts 表中");
            }
            if (up.sent > 0)
                RememberStoreProgress(databases_.goods, up.lastEntry, up.ticketHigh);
            if (up.sent < kSalesBatch)
                break;
        }
        for (;;) {
            const GoodsUpload up = UploadGoods(databases_.goods, *pg_, settings_.till, kGoodsBatch);
            if (up.conflicts > 0) {
                Note("上传商品时有 " + std::to_string(up.conflicts) +
                     " 个商品覆盖了他处较早的修改；被覆盖的版本保存在服务器的 "
                     "store_goods_conflicts 表中");
            }
            if (up.articles == 0)
                break;
        }
        // One indexed query when nothing changed: every round asks.
        int fetched = 0;
        int n = 0;
        while ((n = DownloadGoods(databases_.goods, *pg_, kGoodsBatch)) > 0)
            fetched += n;
        if (fetched > 0)
            Note("从门店服务器收到 " + std::to_string(fetched) + " 个商品的修改");
        status_.state = SyncStatus::State::Online;
        status_.lastError.clear();
    } catch (const StoreError&) {
        pg_.reset();
        throw;
    }
}

void StoreSync::RefreshWaiting() {
    try {
        const Outboxes waiting = ReadOutboxes(databases_.goods, databases_.sales);
        status_.salesWaiting = waiting.salesEntries;
        status_.goodsWaiting = waiting.goodsEntries;
        status_.oldestSale = waiting.oldestSale;
    } catch (const data::DatabaseError&) {
        // The figures stay as they were; the round's own error says why.
    }
}

void StoreSync::Publish(bool force) {
    const double now = SecondsNow();
    const std::string key = StatusKey(status_);
    if (!force && key == published_ && now - publishedAt_ < 1.0)
        return;
    status_.written = now;
    WriteSyncStatus(folder_, status_);
    published_ = key;
    publishedAt_ = now;
}

void StoreSync::Run(const std::atomic<bool>& stop, std::chrono::milliseconds idle) {
    std::chrono::milliseconds retry(1000);
    Publish(true);
    while (!stop) {
        bool failed = false;
        try {
            Round();
            retry = std::chrono::milliseconds(1000);
        } catch (const std::exception& e) {
            failed = true;
            const bool reported = status_.lastError == e.what();
            // Not in step, whatever the cause; refused when the store said no.
            status_.state = status_.problem.empty() ? SyncStatus::State::Offline
                                                    : SyncStatus::State::Refused;
            status_.lastError = e.what();
            if (!reported)
                Note(std::string("同步失败，稍后重试：") + e.what());
        }
        RefreshWaiting();
        Publish(false);
        if (failed) {
            // Interruptible, and longer each time up to 5 s: a server that is
            // down is not hammered, and one that is back is found soon.
            const auto until = std::chrono::steady_clock::now() + retry;
            while (!stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            retry = std::min(retry * 2, std::chrono::milliseconds(5000));
            continue;
        }
        // Idle: back as soon as the station wrote something, or the server
        // said goods changed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (!stop && std::chrono::steady_clock::now() < until) {
            try {
                if (pg_ && pg_->WaitForNotifications(idle) > 0)
                    break;
            } catch (const StoreError&) {
                pg_.reset();
                break;
            }
            if (!pg_)
                std::this_thread::sleep_for(idle);
            try {
                const Outboxes waiting = ReadOutboxes(databases_.goods, databases_.sales);
                if (waiting.salesEntries > 0 || waiting.goodsEntries > 0)
                    break;
            } catch (const data::DatabaseError&) {
                break;  // the round says what is wrong with the file
            }
        }
    }
    Publish(true);
}

}  // namespace pos::store
