// The work of a station killed at any moment: the goods and tickets a child
// process stores in a seeded random order, announcing each step before it
// starts, and what the checker expects of the files afterwards.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/sales_purge.h"
#include "backoffice/goods_initialisation.h"
#include "backoffice/goods_maintenance.h"
#include "backoffice/reports.h"
#include "checkout/settlement.h"
#include "common/number_text.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "ticket_core/ticket_number.h"
#include "sale/sale_desk.h"
#include "support/harness_report.h"
#include "support/station_folder_fixture.h"
#include "tickets/held_tickets.h"
#include "tickets/ticket_browser.h"

namespace pos::crash_test {

namespace fs = std::filesystem;

constexpr int kRounds = 240;
constexpr std::uint32_t kSeed = 20261212;

struct NoWindows : SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

// Ticket n is dated n hours after this moment, so spans and the purge find
// whole runs of tickets.
inline DateTime Clock(std::int64_t counter) {
    return DateTime::FromCivil(2026, 1, 1, 8, 0, 0).AddSeconds(counter * 3600);
}

// Ticket n has n % 4 + 1 lines, held or settled, so a reader can tell a whole
// ticket from a part of one.
inline int LinesOfTicket(std::int64_t counter) {
    return static_cast<int>(counter % 4) + 1;
}

// The goods the station starts with; every replacement of the goods file keeps
// them, so the till always has something to sell.
inline const std::vector<GoodsFields>& BaseGoods() {
    static const std::vector<GoodsFields> goods = {
        {"可口可乐", "A", "A", "", "", "瓶", "1.80", "2.50"},
        {"牛奶", "B", "B", "6900000000011", "", "盒", "10.00", "12.50"},
        {"面包", "C", "C", "6900000000028", "6900000000035", "个", "2.00", "3.00"},
    };
    return goods;
}

// Goods added while the station runs are numbered "N<k>"; everything about
// them follows from k, including how many extra barcodes they have.
inline GoodsFields AddedGoods(int k) {
    const std::string n = std::to_string(k);
    GoodsFields f{"商品" + n,
                  "N" + n,
                  "C" + n,
                  "",
                  "",
                  "件",
                  "1." + std::to_string(k % 90 + 10),
                  std::to_string(k % 7 + 2) + ".50"};
    if (k % 3 >= 1)
        f.barcode1 = "X" + n + "a";
    if (k % 3 == 2)
        f.barcode2 = "X" + n + "b";
    return f;
}

inline std::optional<GoodsFields> ExpectedGoods(const std::string& id) {
    for (const auto& g : BaseGoods()) {
        if (g.goodsId == id)
            return g;
    }
    if (id.size() > 1 && id[0] == 'N' &&
        id.find_first_not_of("0123456789", 1) == std::string::npos) {
        return AddedGoods(std::stoi(id.substr(1)));
    }
    return std::nullopt;
}

inline std::set<std::string> BarcodesOf(const GoodsFields& f) {
    std::set<std::string> codes;
    if (!f.barcode1.empty())
        codes.insert(f.barcode1);
    if (!f.barcode2.empty())
        codes.insert(f.barcode2);
    return codes;
}

// Rows of a query as texts; a failure to run it is a row "<error>".
inline std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        rows.push_back({"<error> " + std::string(sqlite3_errmsg(db))});
        return rows;
    }
    data::StatementHandle stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            row.push_back(text != nullptr ? text : "");
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        rows.push_back({"<error> " + std::string(sqlite3_errmsg(db))});
    return rows;
}

// What the child announces before each change of the goods file, one line
// each, written whole to a pipe: "add <id>" or "replace <id> <id> ...". An
// unexpected failure is "error <text>".
inline void Announce(int fd, const std::string& line) {
    std::string bytes = line.substr(0, 3000) + "\n";
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return;
        bytes.erase(0, static_cast<std::size_t>(n));
    }
}

// The counter of a stored ticket number; -1 when the text is not one.
inline std::int64_t CounterOf(const std::string& number, const std::string& prefix) {
    if (number.size() <= prefix.size() || number.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::string digits = number.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(digits);
}

inline void FillTicket(SaleDesk& desk, NoWindows& windows, std::int64_t counter) {
    for (int i = 0; i < LinesOfTicket(counter); ++i) {
        desk.Screen().codeField = BaseGoods()[static_cast<std::size_t>(i) % 3].goodsId;
        desk.ResolveGoodsCode(windows);
    }
}

enum class Step {
    Settle,
    Hold,
    RecallAndSettle,
    BrowserDelete,
    RangeDelete,
    Purge,
    AddGoods,
    ReplaceGoods
};

inline Step PickStep(std::mt19937& random, bool goodsOnly) {
    // Settling and holding fill the files, the rest empties or rebuilds them.
    // A change of the goods file takes long and comes seldom at the till, so
    // some rounds do nothing else, to be killed in the middle of one often.
    std::discrete_distribution<int> weights =
        goodsOnly ? std::discrete_distribution<int>({0, 0, 0, 0, 0, 0, 1, 2})
                  : std::discrete_distribution<int>({6, 3, 2, 1, 1, 1, 2, 2});
    return static_cast<Step>(weights(random));
}

[[noreturn]] inline void Fail(int fd, const std::string& what) {
    Announce(fd, "error " + what);
    _exit(2);
}

// The child's work until it is killed. It never returns.
[[noreturn]] inline void RunStation(const fs::path& dir, std::uint32_t seed, int round, int fd) {
    try {
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, dir);
        StationSettings settings;
        settings.PrintMode = std::string(kPrintAtSettlement);
        settings.TenderMustCover = false;
        CustomerDisplay display;
        ReceiptPrinter printer(settings, dir);
        SaleDesk desk(dbs.goods, settings, printer, display);
        NoWindows windows;
        GoodsMaintenance maintenance(dbs.goods);
        GoodsInitialisation initialisation(dbs, maintenance);
        TicketNumber number = *LoadNextTicketNumber(dbs.sales);
        std::mt19937 random(seed);
        int added = 0;
        for (;;) {
            desk.EmptyTicket();
            desk.Screen().ticketNumber = number.Text();
            switch (PickStep(random, round % 3 == 2)) {
                case Step::Settle: {
                    FillTicket(desk, windows, number.counter);
                    PaymentTexts texts{desk.Ticket().TicketTotal.Format00(), "100", "0"};
                    if (SettleTicket(dbs.sales, settings, printer, desk, number, texts,
                                     Clock(number.counter)) != SettlementResult::Settled) {
                        Fail(fd, "settlement not stored");
                    }
                    break;
                }
                case Step::Hold: {
                    FillTicket(desk, windows, number.counter);
                    if (StoreHeldTicket(dbs.sales, desk.Ticket(), number.Text(),
                                        desk.Screen().totalDisplay, number,
                                        Clock(number.counter)) != HoldResult::Stored) {
                        Fail(fd, "hold without a counter");
                    }
                    number.counter += 1;
                    break;
                }
                case Step::RecallAndSettle: {
                    HeldTicketList list(dbs.sales);
                    list.OpenNewestFirst();
                    if (!list.HasRows())
                        break;
                    list.MoveTo(static_cast<int>(random() % list.Rows().size()));
                    if (!list.CanRecall(list.CurrentNumber()))
                        Fail(fd, "held ticket without lines: " + list.CurrentNumber());
                    // As the recall window hands the ticket to the desk.
                    const RecalledTicket recalled = list.Recall(settings);
                    CurrentTicket& ticket = desk.Ticket();
                    ticket.ShowLines(list.Lines());
                    ticket.TakeShownLines(recalled.profits);
                    ticket.TicketTotal = recalled.total;
                    ticket.RecalledFromHold = true;
                    desk.Screen().ticketNumber = list.LinesNumber();
                    PaymentTexts texts{recalled.total.Format00(), "100", "0"};
                    if (SettleTicket(dbs.sales, settings, printer, desk, number, texts,
                                     Clock(number.counter)) != SettlementResult::Settled) {
                        Fail(fd, "recalled ticket not stored");
                    }
                    break;
                }
                case Step::BrowserDelete: {
                    TicketBrowser browser(dbs.sales);
                    for (int moves = static_cast<int>(random() % 4); moves > 0; --moves)
                        browser.MoveDown();
                    browser.DeleteCurrent();
                    break;
                }
                case Step::RangeDelete: {
                    const std::int64_t from =
                        std::max<std::int64_t>(0, number.counter - 1 - random() % 40);
                    const std::int64_t to = from + random() % 15;
                    if (DeleteSalesOfSpan(dbs.sales, Clock(from), Clock(to)).outcome ==
                        RangeDeletion::Outcome::Failed) {
                        Fail(fd, "range deletion failed");
                    }
                    break;
                }
                case Step::Purge:
                    // What the shut-down does with two days to keep.
                    PurgeOldSales(dbs.sales, 2, Clock(number.counter));
                    break;
                case Step::AddGoods: {
                    const GoodsFields fields = AddedGoods(round * 1000 + added++);
                    Announce(fd, "add " + fields.goodsId);
                    if (maintenance.Add(fields, Clock(number.counter)) != AddOutcome::Added)
                        Fail(fd, "goods not added: " + fields.goodsId);
                    break;
                }
                case Step::ReplaceGoods: {
                    // As the goods page: start unless the stored flag says an
                    // initialisation is under way, which is then carried on.
                    if (initialisation.StoredUseTemp() != std::optional<bool>(false))
                        initialisation.Start();
                    data::Query all(dbs.goods);
                    all.SetSql("select * from Goods");
                    all.Open();
                    std::vector<std::string> ids;
                    for (; !all.Eof(); all.Next())
                        ids.push_back(all.FieldByName("GoodsID").AsText());
                    all.Close();
                    for (const std::string& id : ids) {
                        // The base goods always stay; about two in three of the others.
                        if (id.size() == 1 || random() % 3 != 0)
                            initialisation.Scan(id);
                    }
                    data::Query scanned(dbs.goods);
                    scanned.SetSql("select * from TempGoods");
                    scanned.Open();
                    std::string line = "replace";
                    for (; !scanned.Eof(); scanned.Next())
                        line += " " + scanned.FieldByName("GoodsID").AsText();
                    scanned.Close();
                    Announce(fd, line);
                    // The goods page's finish with Yes.
                    initialisation.StoreUseTemp(true);
                    initialisation.Finish(true);
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        Fail(fd, e.what());
    } catch (...) {
        Fail(fd, "unknown exception");
    }
}

}  // namespace pos::crash_test
