// A station killed at any moment of its work: a child process runs the
// station's own storing code paths in a seeded random order, the parent kills
// it with SIGKILL at a random moment, reopens both files and checks that every
// transaction was stored whole or not at all.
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
#include "data/ticket_number.h"
#include "sale/sale_desk.h"
#include "support/harness_report.h"
#include "support/station_folder_fixture.h"
#include "tickets/held_tickets.h"
#include "tickets/ticket_browser.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 240;
constexpr std::uint32_t kSeed = 20261212;

struct NoWindows : SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

// Ticket n is dated n hours after this moment, so spans and the purge find
// whole runs of tickets.
DateTime Clock(std::int64_t counter) {
    return DateTime::FromCivil(2026, 1, 1, 8, 0, 0).AddSeconds(counter * 3600);
}

// Ticket n has n % 4 + 1 lines, held or settled, so a reader can tell a whole
// ticket from a part of one.
int LinesOfTicket(std::int64_t counter) {
    return static_cast<int>(counter % 4) + 1;
}

// The goods the station starts with; every replacement of the goods file keeps
// them, so the till always has something to sell.
const std::vector<GoodsFields>& BaseGoods() {
    static const std::vector<GoodsFields> goods = {
        {"可口可乐", "A", "A", "", "", "瓶", "1.80", "2.50"},
        {"牛奶", "B", "B", "6900000000011", "", "盒", "10.00", "12.50"},
        {"面包", "C", "C", "6900000000028", "6900000000035", "个", "2.00", "3.00"},
    };
    return goods;
}

// Goods added while the station runs are numbered "N<k>"; everything about
// them follows from k, including how many extra barcodes they have.
GoodsFields AddedGoods(int k) {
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

std::optional<GoodsFields> ExpectedGoods(const std::string& id) {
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

std::set<std::string> BarcodesOf(const GoodsFields& f) {
    std::set<std::string> codes;
    if (!f.barcode1.empty())
        codes.insert(f.barcode1);
    if (!f.barcode2.empty())
        codes.insert(f.barcode2);
    return codes;
}

// Rows of a query as texts; a failure to run it is a row "<error>".
std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql) {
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
void Announce(int fd, const std::string& line) {
    std::string bytes = line.substr(0, 3000) + "\n";
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return;
        bytes.erase(0, static_cast<std::size_t>(n));
    }
}

// The counter of a stored ticket number; -1 when the text is not one.
std::int64_t CounterOf(const std::string& number, const std::string& prefix) {
    if (number.size() <= prefix.size() || number.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::string digits = number.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(digits);
}

void FillTicket(SaleDesk& desk, NoWindows& windows, std::int64_t counter) {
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

Step PickStep(std::mt19937& random, bool goodsOnly) {
    // Settling and holding fill the files, the rest empties or rebuilds them.
    // A change of the goods file takes long and comes seldom at the till, so
    // some rounds do nothing else, to be killed in the middle of one often.
    std::discrete_distribution<int> weights =
        goodsOnly ? std::discrete_distribution<int>({0, 0, 0, 0, 0, 0, 1, 2})
                  : std::discrete_distribution<int>({6, 3, 2, 1, 1, 1, 2, 2});
    return static_cast<Step>(weights(random));
}

[[noreturn]] void Fail(int fd, const std::string& what) {
    Announce(fd, "error " + what);
    _exit(2);
}

// The child's work until it is killed. It never returns.
[[noreturn]] void RunStation(const fs::path& dir, std::uint32_t seed, int round, int fd) {
    try {
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, dir);
        StationSettings settings;
        settings.PrintMode = std::string(kPrintAtSettlement);
        settings.TenderMustCover = false;
        CustomerDisplay display;
        SaleDesk desk(dbs.goods, settings, dir, display);
        NoWindows windows;
        GoodsMaintenance maintenance(dbs.goods);
        GoodsInitialisation initialisation(dbs, maintenance);
        data::TicketNumber number = *data::LoadNextTicketNumber(dbs.sales);
        std::mt19937 random(seed);
        int added = 0;
        for (;;) {
            desk.EmptyTicket();
            desk.Screen().ticketNumber = number.Text();
            switch (PickStep(random, round % 3 == 2)) {
                case Step::Settle: {
                    FillTicket(desk, windows, number.counter);
                    PaymentTexts texts{desk.Ticket().TicketTotal.Format00(), "100", "0"};
                    if (SettleTicket(dbs.sales, settings, dir, desk, number, texts,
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
                    if (SettleTicket(dbs.sales, settings, dir, desk, number, texts,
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

class Checker {
public:
    explicit Checker(const fs::path& dir) : dir_(dir) {}

    void Broken(const std::string& what) {
        ++broken_;
        if (messages_.size() < 20)
            messages_.push_back(what);
    }
    int BrokenCount() const { return broken_; }
    const std::vector<std::string>& Messages() const { return messages_; }

    // Checks both files after round `round`; `announced` is what the child
    // said before each change of the goods file.
    void Check(int round, const std::vector<std::string>& announced) {
        const std::string at = " after kill " + std::to_string(round);
        data::StationDatabases dbs;
        try {
            data::OpenStationDatabases(dbs, dir_);
        } catch (const std::exception& e) {
            Broken("files do not open" + at + ": " + e.what());
            return;
        }
        for (auto* connection : {&dbs.goods, &dbs.sales}) {
            auto rows = Rows(connection->Handle(), "pragma integrity_check");
            if (rows.size() != 1 || rows[0].empty() || rows[0][0] != "ok") {
                Broken(connection->FilePath().filename().string() + " integrity" + at + ": " +
                       (rows.empty() || rows[0].empty() ? "" : rows[0][0]));
            }
        }
        try {
            CheckSales(dbs.sales, at);
            CheckGoods(dbs.goods, announced, at);
        } catch (const std::exception& e) {
            Broken(std::string("files unreadable") + at + ": " + e.what());
        }
    }

private:
    void CheckSales(data::Connection& sales, const std::string& at) {
        sqlite3* db = sales.Handle();
        auto counterRows = Rows(db, "select 发票号, 发票号数 from Ticknum");
        if (counterRows.size() != 1 || counterRows[0].size() != 2) {
            Broken("Ticknum is not one row" + at);
            return;
        }
        const std::string prefix = counterRows[0][0];
        const std::int64_t stored = std::stoll(counterRows[0][1]);

        std::set<std::string> seen;
        for (const auto& [headers, lines, kind] : {std::tuple{"maintick", "tick", "settled"},
                                                   std::tuple{"tempMtick", "temptick", "held"}}) {
            int& tally = std::string(kind) == "held" ? held_ : settled_;
            auto counts =
                Rows(db, std::string("select h.发票编号, (select count(*) from ") + lines +
                             " l where l.发票编号=h.发票编号) from " + headers + " h");
            for (const auto& row : counts) {
                if (row.size() != 2) {
                    Broken(std::string(kind) + " tickets unreadable" + at + ": " + row[0]);
                    continue;
                }
                const std::int64_t counter = CounterOf(row[0], prefix);
                if (counter < 0) {
                    Broken(std::string(kind) + " ticket with a strange number " + row[0] + at);
                    continue;
                }
                if (std::stoi(row[1]) != LinesOfTicket(counter)) {
                    Broken(std::string(kind) + " ticket " + row[0] + " has " + row[1] + " lines" +
                           at);
                }
                if (counter > stored) {
                    Broken("Ticknum " + std::to_string(stored) + " below the " + kind + " ticket " +
                           row[0] + at);
                }
                if (!seen.insert(row[0]).second)
                    Broken("number " + row[0] + " stored twice" + at);
                ++tally;
            }
            auto orphans =
                Rows(db, std::string("select count(*) from ") + lines +
                             " where 发票编号 not in (select 发票编号 from " + headers + ")");
            if (orphans.size() != 1 || orphans[0][0] != "0")
                Broken(std::string(kind) + " lines without a header" + at);
        }
    }

    void CheckGoods(data::Connection& goods, const std::vector<std::string>& announced,
                    const std::string& at) {
        sqlite3* db = goods.Handle();
        auto indexes =
            Rows(db, "select name from sqlite_master where type='index' and name like 'ix_goods%'");
        std::set<std::string> names;
        for (const auto& row : indexes)
            names.insert(row[0]);
        for (const char* wanted : {"ix_goods_goodsid", "ix_goods_code", "ix_goodsidlist_goodsbarid",
                                   "ix_goodsidlist_goodsid"}) {
            if (names.count(wanted) == 0)
                Broken(std::string("index ") + wanted + " missing" + at);
        }
        const bool tempGoods = goods.TableExists("TempGoods");
        const bool tempList = goods.TableExists("TempGoodsList");
        if (tempGoods != tempList)
            Broken("one working table of the goods initialisation without the other" + at);

        // Every item is one the station knows, whole, with exactly its barcodes.
        std::set<std::string> ids;
        data::Query items(goods);
        items.SetSql("select * from Goods");
        items.Open();
        for (; !items.Eof(); items.Next()) {
            const std::string id = items.FieldByName("GoodsID").AsText();
            if (!ids.insert(id).second)
                Broken("goods item " + id + " stored twice" + at);
            auto expected = ExpectedGoods(id);
            if (!expected) {
                Broken("unknown goods item " + id + at);
                continue;
            }
            if (items.FieldByName("Code").AsText() != expected->code ||
                items.FieldByName("GdsName").AsText() != expected->name ||
                items.FieldByName("Unit").AsText() != expected->unit ||
                items.FieldByName("Price").AsMoney() != ToMoney(expected->price) ||
                items.FieldByName("Price1").AsMoney() != ToMoney(expected->price1)) {
                Broken("goods item " + id + " differs from what was stored" + at);
            }
        }
        std::map<std::string, std::set<std::string>> barcodes;
        for (const auto& row : Rows(db, "select GoodsID, GoodsBarID from GoodsIDList")) {
            if (row.size() != 2 || !barcodes[row[0]].insert(row[1]).second)
                Broken("barcode row unreadable or twice: " + row[0] + at);
        }
        for (const auto& [id, codes] : barcodes) {
            if (ids.count(id) == 0)
                Broken("barcodes of a goods item that is not there: " + id + at);
        }
        for (const std::string& id : ids) {
            auto expected = ExpectedGoods(id);
            if (expected && BarcodesOf(*expected) != barcodes[id])
                Broken("goods item " + id + " without all its barcodes" + at);
        }

        // The file is the one before the change in flight or the one after it.
        std::set<std::string> before = current_;
        std::set<std::string> after = current_;
        for (const std::string& line : announced) {
            before = after;
            if (line.rfind("add ", 0) == 0) {
                after.insert(line.substr(4));
            } else if (line.rfind("replace", 0) == 0) {
                std::istringstream words(line.substr(7));
                after.clear();
                for (std::string id; words >> id;)
                    after.insert(id);
            }
        }
        goodsChanges_ += static_cast<int>(announced.size());
        if (ids != before && ids != after) {
            Broken("goods file is neither the old nor the new one (" + std::to_string(ids.size()) +
                   " items)" + at);
        }
        current_ = ids;
    }

public:
    void SetCurrentGoods(std::set<std::string> ids) { current_ = std::move(ids); }
    // What the checks looked at, summed over the kills: settled and held
    // tickets found, and changes of the goods file begun.
    std::string Seen() const {
        return std::to_string(settled_) + " settled and " + std::to_string(held_) +
               " held tickets checked, " + std::to_string(goodsChanges_) + " goods changes begun";
    }

private:
    fs::path dir_;
    std::set<std::string> current_;
    int broken_ = 0;
    int settled_ = 0;
    int held_ = 0;
    int goodsChanges_ = 0;
    std::vector<std::string> messages_;
};

// The goods page marks the initialisation finished in the sales file before
// the goods file is rebuilt; a stop in between leaves working tables that the
// next start must not trip over.
TEST(CrashConsistency, AStopBetweenTheTwoFilesDoesNotBlockTheNextInitialisation) {
    test::StationFolder folder;
    GoodsMaintenance maintenance(folder.Goods());
    for (const auto& g : BaseGoods())
        ASSERT_EQ(maintenance.Add(g, Clock(0)), AddOutcome::Added) << g.goodsId;
    {
        GoodsInitialisation stopped(folder.Databases(), maintenance);
        stopped.Start();
        ASSERT_EQ(stopped.Scan("B").outcome, ScanOutcome::Copied);
        stopped.StoreUseTemp(true);  // and the station stops before Finish
    }
    GoodsInitialisation next(folder.Databases(), maintenance);
    ASSERT_EQ(next.StoredUseTemp(), std::optional<bool>(true));  // the page offers a start
    next.Start();
    EXPECT_EQ(next.StoredUseTemp(), std::optional<bool>(false));
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select count(*) from TempGoods")[0][0], "0");
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select count(*) from TempGoodsList")[0][0], "0");
    ASSERT_EQ(next.Scan("C").outcome, ScanOutcome::Copied);
    next.StoreUseTemp(true);
    next.Finish(true);
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select GoodsID from Goods"),
              (std::vector<std::vector<std::string>>{{"C"}}));
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select count(*) from GoodsIDList")[0][0], "2");
}

TEST(CrashConsistency, EveryTransactionIsWholeOrAbsentAfterAKillAtAnyMoment) {
    const auto started = std::chrono::steady_clock::now();
    test::StationFolder folder;
    {
        GoodsMaintenance maintenance(folder.Goods());
        for (const auto& g : BaseGoods())
            ASSERT_EQ(maintenance.Add(g, Clock(0)), AddOutcome::Added) << g.goodsId;
    }
    folder.Databases().goods.Close();
    folder.Databases().sales.Close();  // no connection may cross the fork
    // The receipts are not looked at here; they must not fill the disk either.
    fs::remove(folder.File("lpt1"));
    fs::create_symlink("/dev/null", folder.File("lpt1"));

    Checker checker(folder.Dir());
    checker.SetCurrentGoods({"A", "B", "C"});
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delayUs(2000, 30000);
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::uint32_t childSeed = static_cast<std::uint32_t>(random());
        const int delay = delayUs(random);
        std::cout.flush();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunStation(folder.Dir(), childSeed, round, fds[1]);
        }
        ::close(fds[1]);
        usleep(static_cast<useconds_t>(delay));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        std::string output;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        std::vector<std::string> announced;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("error ", 0) == 0)
                checker.Broken("the station failed in round " + std::to_string(round) + ": " +
                               line.substr(6));
            else
                announced.push_back(line);
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++kills;
        else
            checker.Broken("the station ended by itself in round " + std::to_string(round));
        checker.Check(round, announced);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "crash: " << kills << " kills, " << checker.BrokenCount() << " broken invariants ("
              << checker.Seen() << "; " << static_cast<int>(seconds) << " s)" << std::endl;
    test::ReportHarnessLine("crash " + std::to_string(kills) + " " +
                            std::to_string(checker.BrokenCount()));
    for (const std::string& message : checker.Messages())
        ADD_FAILURE() << message;
    EXPECT_EQ(checker.BrokenCount(), 0);
    EXPECT_GE(kills, 200);
}

}  // namespace
}  // namespace pos
