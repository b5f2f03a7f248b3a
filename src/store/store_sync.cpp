#include "store/store_sync.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "data/database_error.h"
#include "data/transaction.h"
#include "store/folder_watch.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_transfer.h"
#include "store/till_handshake.h"
#include "store/till_rows.h"
#include "store/till_store_tables.h"

namespace pos::store {
namespace {

using namespace std::chrono_literals;

constexpr int kSalesBatch = 1000;
constexpr int kGoodsBatch = 500;

// A transaction left open at the server must not stall the till's sales: a
// statement gives up on a lock after a few seconds and the round goes on.
const PgSessionLimits kSyncLimits{3s, 30s};
constexpr const char* kGoodsBlocked = "商品同步被服务器上未结束的事务阻塞，稍后重试";

constexpr std::chrono::milliseconds kFirstRetry = 1s;
constexpr std::chrono::milliseconds kLongestRetry = 5s;
constexpr std::chrono::milliseconds kRefusedRetry = 20s;
// Entries left after a round that went well (goods held up at the server).
constexpr std::chrono::milliseconds kAgainSoon = 1s;
// A round now and then without news all the same, in case an event was lost.
constexpr std::chrono::milliseconds kQuietRound = 60s;
// A commit writes its log first and shows only after the sync to disk, with no
// event of its own: for a while after a write the outboxes are looked at
// every `kCommitLook`, as the commit may land after the round it woke.
constexpr std::chrono::milliseconds kCommitWindow = 2s;
constexpr std::chrono::milliseconds kCommitLook = 50ms;

std::string StatusKey(const SyncStatus& s) {
    return std::to_string(static_cast<int>(s.state)) + "|" + std::to_string(s.salesWaiting) + "|" +
           std::to_string(s.goodsWaiting) + "|" + s.lastError + "|" + s.problem + "|" +
           std::to_string(s.restored) + "|" + std::to_string(s.setAside);
}

// What the station writes: each file and its write-ahead log.
std::vector<std::filesystem::path> WrittenFiles(const data::StationDatabases& databases) {
    std::vector<std::filesystem::path> files;
    for (const data::Connection* c : {&databases.sales, &databases.goods}) {
        files.push_back(c->FilePath());
        files.push_back(c->FilePath().string() + "-wal");
    }
    return files;
}

}  // namespace

StoreSync::StoreSync(std::filesystem::path folder, StoreSettings settings, Log log)
    : folder_(std::move(folder)), settings_(std::move(settings)), log_(std::move(log)) {
    OpenFiles();
    status_.pid = getpid();
}

StoreSync::~StoreSync() = default;

std::optional<StoreSync::FileIdentity> StoreSync::IdentityOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino)};
}

void StoreSync::OpenFiles() {
    data::OpenStationDatabases(databases_, folder_);
    salesIdentity_ = IdentityOf(databases_.sales.FilePath());
    goodsIdentity_ = IdentityOf(databases_.goods.FilePath());
    CreateTillStoreTables(databases_.goods, databases_.sales);
}

void StoreSync::ReopenIfReplaced() {
    // Closed: the last try to reopen failed, and this one tries again.
    if (databases_.sales.IsOpen() && databases_.goods.IsOpen()) {
        const bool sales = IdentityOf(databases_.sales.FilePath()) != salesIdentity_;
        const bool goods = IdentityOf(databases_.goods.FilePath()) != goodsIdentity_;
        if (!sales && !goods)
            return;
        if (sales)
            Note("销售文件已被替换，重新打开");
        if (goods)
            Note("商品文件已被替换，重新打开");
    }
    pg_.reset();
    OpenFiles();
}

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
    {
        data::Transaction transaction(databases_.sales);
        TillStatement(databases_.sales.Handle(), "delete from store_outbox where id <= ?1",
                      {identity_.inheritedThrough})
            .Run();
        RaiseOutboxFloor(databases_.sales, identity_.inheritedThrough);
        transaction.Commit();
    }
    if (dropped > 0) {
        Note("本机的文件夹是收银台 " + identity_.inheritedCode + " 的副本：复制前待传的 " +
             std::to_string(dropped) + " 条销售记录属于 " + identity_.inheritedCode +
             "，由它自己上传，本机不以 " + settings_.till + " 的名义上传");
    }
}

void StoreSync::Connect() {
    status_.problem.clear();
    auto pg =
        std::make_unique<PgConnection>(settings_.server, "pos-sync " + settings_.till, kSyncLimits);
    const std::optional<int> version = ServerSchemaVersion(*pg);
    if (version != kServerSchemaVersion)
        Refused(SchemaMismatchText(version));
    identity_ = EnsureTillIdentity(databases_.goods, databases_.sales, folder_, settings_.till);
    const Outboxes waiting = ReadOutboxes(databases_.goods, databases_.sales);
    const Greeting greeting = [&] {
        try {
            return Greet(*pg, settings_.till, identity_, waiting);
        } catch (const StoreError& e) {
            // A login of another till, a retired one, or none of the store's:
            // nothing a retry mends, so said as a refusal.
            if (e.SqlState() == "42501")
                Refused(std::string(e.what()) + "；销售照常记在本机");
            throw;
        }
    }();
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
    const Healing healed = HealFromStore(databases_.sales, *pg, settings_.till, identity_,
                                         greeting.takeover, greeting.lastEntry);
    const int restored = healed.restored;
    if (healed.removed > 0) {
        Note("本机的销售文件比门店服务器旧：其中 " + std::to_string(healed.removed) +
             " 张小票已在本机删除过，按门店服务器的记录再次删除");
    }
    if (greeting.takeover) {
        pg->Exec("select store_takeover_done($1, $2::uuid)",
                 {settings_.till, identity_.installation});
    } else if (const int resent = ResendWhatTheStoreLost(databases_.sales, *pg, settings_.till,
                                                         identity_, greeting.lastEntry);
               resent > 0) {
        Note("门店服务器少了本机已上传的 " + std::to_string(resent) +
             " 张小票（服务器可能从旧备份恢复），已从本机补发");
    }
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
    ReopenIfReplaced();
    try {
        if (!pg_)
            Connect();
        // The tickets settled since the last round become their entries.
        MakeSettledEntries(databases_.sales);
        // Remembered before they go: should the sales file later go back in
        // time, the station numbers on past anything the store may hold.
        // Entries the station adds meanwhile wait for the next round.
        const WaitingHigh high = HighestWaiting(databases_.sales);
        if (high.entry > 0)
            RememberStoreProgress(databases_.goods, high.entry, high.ticket);
        for (bool more = high.entry > 0; more;) {
            const SalesUpload up = UploadSales(databases_.sales, *pg_, settings_.till, identity_,
                                               kSalesBatch, high.entry);
            if (up.refused) {
                // Handed over or taken meanwhile: the greeting says which, and
                // the store counts the refusal.
                pg_.reset();
                Connect();
                continue;
            }
            if (up.setAside > 0) {
                status_.setAside += up.setAside;
                Note(std::to_string(up.setAside) +
                     " 张小票与门店服务器上的同号小票不同，没有覆盖，另存在服务器的 "
                     "store_ticket_conflicts 表中");
            }
            if (up.sent > 0)
                RememberStoreProgress(databases_.goods, up.lastEntry, up.ticketHigh);
            more = up.sent == kSalesBatch;
        }
        const bool goodsInStep = SyncGoods();
        status_.state = SyncStatus::State::Online;
        status_.lastError = goodsInStep ? "" : kGoodsBlocked;
    } catch (const StoreError&) {
        pg_.reset();
        throw;
    }
}

bool StoreSync::SyncGoods() {
    try {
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
        return true;
    } catch (const StoreError& e) {
        // Someone holds store_goods at the server; the sales went already,
        // and the goods wait in the outbox for a later round.
        if (!e.TimedOut())
            throw;
        if (status_.lastError != kGoodsBlocked)
            Note(kGoodsBlocked);
        return false;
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
    const double heartbeat = std::chrono::duration<double>(heartbeat_).count();
    if (!force && key == published_ && now - publishedAt_ < heartbeat)
        return;
    status_.written = now;
    WriteSyncStatus(folder_, status_);
    published_ = key;
    publishedAt_ = now;
}

bool StoreSync::WaitForNews(const std::atomic<bool>& stop, std::chrono::milliseconds longest,
                            bool wakeOnNews) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + longest;
    // From the last write, so the status is never older than one heartbeat.
    const auto written = std::chrono::duration<double>(SecondsNow() - publishedAt_);
    auto beat =
        Clock::now() +
        std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(heartbeat_ - written), 0ms,
                   heartbeat_);
    try {
        // A notice that came in during the round waits in libpq, not on the socket.
        if (wakeOnNews && pg_ && pg_->WaitForNotifications(0ms) > 0)
            return true;
    } catch (const StoreError&) {
        pg_.reset();
        return true;
    }
    while (!stop) {
        auto now = Clock::now();
        if (now >= until)
            return false;
        if (now >= beat) {
            Publish(true);  // unchanged, but the station must see the sync is alive
            beat = now + heartbeat_;
        }
        const bool commitMayLand = wakeOnNews && now < filesWrittenUntil_;
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(until, beat) - now);
        if (commitMayLand)
            wait = std::min(wait, kCommitLook);
        pollfd fds[2];
        nfds_t count = 0;
        if (wakeOnNews && watch_)
            fds[count++] = {watch_->Descriptor(), POLLIN, 0};
        const nfds_t serverSlot = count;
        if (wakeOnNews && pg_)
            fds[count++] = {PQsocket(pg_->Handle()), POLLIN, 0};
        // A signal (the stop) ends the poll with EINTR.
        const int ready = ::poll(fds, count, static_cast<int>(wait.count()));
        if (ready == 0 && commitMayLand) {
            try {
                const Outboxes waiting = ReadOutboxes(databases_.goods, databases_.sales);
                if (waiting.salesEntries > 0 || waiting.goodsEntries > 0)
                    return true;
            } catch (const data::DatabaseError&) {
                return true;  // the round says what is wrong with the file
            }
        }
        if (ready <= 0)
            continue;
        if (serverSlot > 0 && fds[0].revents != 0 && watch_->Drain()) {
            filesWrittenUntil_ = Clock::now() + kCommitWindow;
            return true;
        }
        if (serverSlot < count && fds[serverSlot].revents != 0) {
            try {
                if (pg_->WaitForNotifications(0ms) > 0)
                    return true;
            } catch (const StoreError&) {
                pg_.reset();  // the round connects again and says how that went
                return true;
            }
        }
    }
    return false;
}

void StoreSync::Run(const std::atomic<bool>& stop, std::chrono::milliseconds heartbeat) {
    heartbeat_ = heartbeat;
    try {
        watch_ = std::make_unique<FolderWatch>(WrittenFiles(databases_));
    } catch (const std::system_error& e) {
        Note(std::string("无法监视站点文件，改为每秒检查一次：") + e.what());
    }
    std::chrono::milliseconds retry = kFirstRetry;
    Publish(true);
    while (!stop) {
        bool failed = false;
        try {
            Round();
            retry = kFirstRetry;
        } catch (const std::exception& e) {
            failed = true;
            const bool reported = status_.lastError == e.what();
            // Not in step, whatever the cause; refused when the store said no.
            status_.state =
                status_.problem.empty() ? SyncStatus::State::Offline : SyncStatus::State::Refused;
            status_.lastError = e.what();
            if (!reported)
                Note(std::string("同步失败，稍后重试：") + e.what());
        }
        RefreshWaiting();
        Publish(false);
        if (failed) {
            // Longer each time up to 5 s, whatever the station writes: a
            // server that is down is not hammered, and one that is back is
            // found soon.
            // A till the store refuses asks again now and then, for the
            // administrator's decision.
            WaitForNews(stop, status_.state == SyncStatus::State::Refused ? kRefusedRetry : retry,
                        false);
            retry = std::min(retry * 2, kLongestRetry);
            continue;
        }
        const bool left = status_.salesWaiting > 0 || status_.goodsWaiting > 0;
        WaitForNews(stop, left || !watch_ ? kAgainSoon : kQuietRound, true);
    }
    watch_.reset();
    Publish(true);
}

}  // namespace pos::store
