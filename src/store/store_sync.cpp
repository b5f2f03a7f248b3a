#include "store/store_sync.h"

#include <unistd.h>

#include <thread>

#include "data/database_error.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_transfer.h"
#include "store/till_store_tables.h"

namespace pos::store {
namespace {

constexpr int kSalesBatch = 1000;
constexpr int kGoodsBatch = 500;

std::string StatusKey(const SyncStatus& s) {
    return std::to_string(static_cast<int>(s.state)) + "|" + std::to_string(s.salesWaiting) + "|" +
           std::to_string(s.goodsWaiting) + "|" + s.lastError;
}

}  // namespace

StoreSync::StoreSync(std::filesystem::path folder, StoreSettings settings, Log log)
    : folder_(std::move(folder)), settings_(std::move(settings)), log_(std::move(log)) {
    data::OpenStationDatabases(databases_, folder_);
    CreateTillStoreTables(databases_.goods, databases_.sales);
    status_.pid = getpid();
}

StoreSync::~StoreSync() = default;

void StoreSync::Connect() {
    pg_ = std::make_unique<PgConnection>(settings_.server, "pos-sync " + settings_.till);
    EnsureServerSchema(*pg_);
    pg_->Script("listen store_goods");
    Note("已连接门店服务器");
}

void StoreSync::Round() {
    try {
        if (!pg_)
            Connect();
        while (UploadSales(databases_.sales, *pg_, settings_.till, kSalesBatch) == kSalesBatch) {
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
            status_.state = SyncStatus::State::Offline;  // not in step, whatever the cause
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
