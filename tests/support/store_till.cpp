/*
 * Sets up a till joined to a store: a fresh station folder with [Store] settings, generated goods,
 * change recording switched on and the next ticket number loaded. Tickets are settled through the
 * real sale desk and settlement code. SyncNow runs the store sync in this process, collecting its
 * log lines, until both outboxes are empty. Settle relies on the number the constructor loaded.
 */
#include "support/store_till.h"

#include <stdexcept>

#include "checkout/settlement.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/transaction.h"
#include "demo_data.h"
#include "platform/customer_display.h"
#include "sale/sale_desk.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_transfer.h"
#include "store/till_store_tables.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

// Answers the desk without any window: no goods are ever chosen and closing does nothing.
struct NoWindows : SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

}  // namespace

// The id is G plus the 1-based index padded with zeros to seven digits, so n=0 gives G0000001 and
// n=41 gives G0000042.
std::string GeneratedGoodsId(int n) {
    std::string digits = std::to_string(n + 1);
    return "G" + std::string(7 - digits.size(), '0') + digits;
}

std::string CreateStoreServer(const std::string& name, ThrowawayPostgres& server) {
    // Creates the database first, then brings it to the store schema over its own connection, and
    // returns the same connection string.
    const std::string conninfo = server.CreateDatabase(name);
    store::PgConnection pg(conninfo);
    store::MigrateServer(pg);
    return conninfo;
}

void JoinStore(const std::filesystem::path& dir, const std::string& server,
               const std::string& till) {
    IniFile ini(FindSettingsFile(dir));
    WriteSetting(ini, setup_key::kStoreServer, server);
    WriteSetting(ini, setup_key::kStoreTill, till);
}

StoreTill::StoreTill(const std::string& server, const std::string& till, int goods)
    : settings_{server, till} {
    // The order matters: first the settings, then the goods, then recording, so the generated
    // goods are not queued for the store.
    JoinStore(folder_.Dir(), server, till);
    if (goods > 0)
        tools::GenerateGoods(folder_.Goods(), goods);
    store::RecordChangesForStore(folder_.Goods(), folder_.Sales());
    // Goods generated before the recording are this till's own, not the store's.
    number_ = LoadNextTicketNumber(folder_.Sales());
    if (!number_)
        throw std::runtime_error("no ticket counter");
}

std::string SettleGeneratedGoods(data::StationDatabases& databases,
                                 const std::filesystem::path& dir, TicketNumber& number,
                                 const std::vector<int>& goods, DateTime when) {
    StationSettings settings;
    // Prints at settlement and does not require the tender to cover the total.
    settings.PrintMode = std::string(kPrintAtSettlement);
    settings.TenderMustCover = false;
    CustomerDisplay display;
    ReceiptPrinter printer(settings, dir);
    SaleDesk desk(databases.goods, settings, printer, display);
    NoWindows windows;
    desk.EmptyTicket();
    desk.Screen().ticketNumber = number.Text();
    for (int g : goods) {
        desk.Screen().codeField = GeneratedGoodsId(g);
        desk.ResolveGoodsCode(windows);
    }
    // The first payment text is the ticket's own total, formatted as the settlement expects.
    PaymentTexts texts{desk.Ticket().TicketTotal.Format00(), "10000", "0"};
    std::string why;
    const SettlementResult result =
        SettleTicket(databases.sales, settings, printer, desk, number, texts, when, &why);
    // Any result other than Settled throws, with the result's number and the reason settlement
    // gave.
    if (result != SettlementResult::Settled) {
        throw std::runtime_error("ticket " + number.Text() + " not settled (" +
                                 std::to_string(static_cast<int>(result)) + "): " + why);
    }
    // The number moved on past the one settled, which may not be the one shown
    // before (the store brought tickets back meanwhile).
    return FormatTicketNumber(number.prefix, number.counter - 1);
}

std::string StoreTill::Settle(int lines, DateTime when) {
    std::vector<int> goods;
    // Cycles through goods indexes 0 to 19, so 25 lines sell 0 to 19 and then 0 to 4. With more
    // than as many lines as goods were generated, this needs at least 20 goods.
    for (int i = 0; i < lines; ++i)
        goods.push_back(i % 20);
    return SettleGeneratedGoods(folder_.Databases(), folder_.Dir(), *number_, goods, when);
}

void StoreTill::RecordStoredTickets() {
    data::Connection& sales = folder_.Sales();
    std::vector<std::string> numbers;
    {
        // Collects the numbers in date order, in their own scope, so the query is finished before
        // the writes begin.
        data::Query q(sales);
        q.SetSql("select 发票编号 from maintick order by 日期");
        q.SetFetchOnDemand(true);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            numbers.push_back(q.FieldAt(0).AsText());
    }
    // All entries are recorded in one transaction that is committed once at the end. A throw never
    // reaches Commit.
    data::Transaction transaction(sales);
    for (const std::string& number : numbers)
        store::RecordSettledTicket(sales, number);
    transaction.Commit();
}

void StoreTill::SyncNow() {
    // The sync is made on the first call and kept. Its log callback appends to log_, so Log builds
    // up across calls.
    if (!sync_)
        sync_ = std::make_unique<store::StoreSync>(
            folder_.Dir(), settings_, [this](const std::string& line) { log_.push_back(line); });
    // Runs up to 100 rounds and stops as soon as both outboxes read empty. An exception from a
    // round passes through unchanged.
    for (int i = 0; i < 100; ++i) {
        sync_->Round();
        const store::Outboxes waiting = store::ReadOutboxes(folder_.Goods(), folder_.Sales());
        if (waiting.salesEntries == 0 && waiting.goodsEntries == 0)
            return;
    }
    throw std::runtime_error("the outboxes do not empty");
}

long long StoreTill::SalesWaiting() {
    // Only the sales outbox is counted. Goods entries are left out.
    return store::ReadOutboxes(folder_.Goods(), folder_.Sales()).salesEntries;
}

SalesFigures StoreTill::Daily(DateTime day) {
    return DailyReport(folder_.Sales(), day);
}

}  // namespace pos::test
