// A station killed at any moment of its work: a child process runs the
// station's own storing code paths in a seeded random order, the parent kills
// it with SIGKILL at a random moment, reopens both files and checks that every
// transaction was stored whole or not at all.
#include "reliability/crash_station_model.h"

namespace pos::crash_test {

// Collects broken invariants over all rounds and keeps the goods set found after the last check,
// so each round's goods file is judged against the state the previous round left behind.
class Checker {
public:
    explicit Checker(const fs::path& dir) : dir_(dir) {}

    // Every break is counted, but only the first 20 messages are kept, so a failure repeated in
    // many rounds does not flood the report.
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
            // A file that fails to open counts as one break and skips the other checks for this
            // round.
            data::OpenStationDatabases(dbs, dir_);
        } catch (const std::exception& e) {
            Broken("files do not open" + at + ": " + e.what());
            return;
        }
        for (auto* connection : {&dbs.goods, &dbs.sales}) {
            // SQLite's integrity_check returns a single row holding "ok" when the file is sound;
            // otherwise its rows describe problems, and the first one is quoted.
            auto rows = Rows(connection->Handle(), "pragma integrity_check");
            if (rows.size() != 1 || rows[0].empty() || rows[0][0] != "ok") {
                Broken(connection->FilePath().filename().string() + " integrity" + at + ": " +
                       (rows.empty() || rows[0].empty() ? "" : rows[0][0]));
            }
        }
        // A read that throws in either check becomes one break instead of ending the whole test.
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
        // Ticknum must hold exactly one row: the ticket number prefix and the last counter stored.
        auto counterRows = Rows(db, "select 发票号, 发票号数 from Ticknum");
        if (counterRows.size() != 1 || counterRows[0].size() != 2) {
            Broken("Ticknum is not one row" + at);
            return;
        }
        const std::string prefix = counterRows[0][0];
        const std::int64_t stored = std::stoll(counterRows[0][1]);

        std::set<std::string> seen;
        // Settled tickets (headers in maintick, lines in tick) and held ones (tempMtick and
        // temptick) go through the same checks; kind only picks which tally grows.
        for (const auto& [headers, lines, kind] : {std::tuple{"maintick", "tick", "settled"},
                                                   std::tuple{"tempMtick", "temptick", "held"}}) {
            int& tally = std::string(kind) == "held" ? held_ : settled_;
            // For each header row, its ticket number and the count of line rows carrying that
            // number, from a correlated subquery.
            auto counts =
                Rows(db, std::string("select h.发票编号, (select count(*) from ") + lines +
                             " l where l.发票编号=h.发票编号) from " + headers + " h");
            for (const auto& row : counts) {
                if (row.size() != 2) {
                    Broken(std::string(kind) + " tickets unreadable" + at + ": " + row[0]);
                    continue;
                }
                // A negative result from CounterOf marks a number this check cannot relate to the
                // prefix, and the row is skipped.
                const std::int64_t counter = CounterOf(row[0], prefix);
                if (counter < 0) {
                    Broken(std::string(kind) + " ticket with a strange number " + row[0] + at);
                    continue;
                }
                // The line count must equal what LinesOfTicket gives for that counter, so a ticket
                // stored only in part shows up here.
                if (std::stoi(row[1]) != LinesOfTicket(counter)) {
                    Broken(std::string(kind) + " ticket " + row[0] + " has " + row[1] + " lines" +
                           at);
                }
                // A ticket whose counter is above Ticknum's means the counter update and the
                // ticket were not stored together.
                if (counter > stored) {
                    Broken("Ticknum " + std::to_string(stored) + " below the " + kind + " ticket " +
                           row[0] + at);
                }
                // seen spans both kinds, so a number may not appear twice even once as settled and
                // once as held.
                if (!seen.insert(row[0]).second)
                    Broken("number " + row[0] + " stored twice" + at);
                ++tally;
            }
            // Lines whose ticket number has no header are the remains of a half-stored or
            // half-removed ticket.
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
        // Only index names starting with ix_goods are listed; each of the four expected ones must
        // be present after the kill.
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
        // The two working tables of the goods initialisation exist together or not at all; one
        // without the other means a step stopped halfway.
        const bool tempGoods = goods.TableExists("TempGoods");
        const bool tempList = goods.TableExists("TempGoodsList");
        if (tempGoods != tempList)
            Broken("one working table of the goods initialisation without the other" + at);

        // Every item is one the station knows, whole, with exactly its barcodes.
        std::set<std::string> ids;
        data::Query items(goods);
        items.SetSql("select * from Goods");
        items.Open();
        // Each Goods row must be unique, known to ExpectedGoods, and match its code, name, unit
        // and both prices, the prices compared as money values.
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
            // The row size is checked first; a repeated id and barcode pair is also a break.
            if (row.size() != 2 || !barcodes[row[0]].insert(row[1]).second)
                Broken("barcode row unreadable or twice: " + row[0] + at);
        }
        for (const auto& [id, codes] : barcodes) {
            if (ids.count(id) == 0)
                Broken("barcodes of a goods item that is not there: " + id + at);
        }
        for (const std::string& id : ids) {
            auto expected = ExpectedGoods(id);
            // barcodes[id] inserts an empty set for an item with no barcodes, which must then
            // equal what BarcodesOf expects.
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
        // Every announced line counts as a change begun, whether or not it landed before the kill.
        goodsChanges_ += static_cast<int>(announced.size());
        if (ids != before && ids != after) {
            Broken("goods file is neither the old nor the new one (" + std::to_string(ids.size()) +
                   " items)" + at);
        }
        // The file as found becomes the base for the next round, whether the change in flight
        // landed or not.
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
    // Runs in one process without a kill: a scoped initialisation stores the flag but never
    // finishes, then a new one on the same files must cope with what it left.
    test::StationFolder folder;
    GoodsMaintenance maintenance(folder.Goods());
    for (const auto& g : BaseGoods())
        ASSERT_EQ(maintenance.Add(g, Clock(0)), AddOutcome::Added) << g.goodsId;
    {
        GoodsInitialisation stopped(folder.Databases(), maintenance);
        stopped.Start();
        ASSERT_EQ(stopped.Scan("B").outcome, ScanOutcome::Copied);
        // Leaving the scope here destroys the initialisation without Finish.
        stopped.StoreUseTemp(true);  // and the station stops before Finish
    }
    GoodsInitialisation next(folder.Databases(), maintenance);
    ASSERT_EQ(next.StoredUseTemp(), std::optional<bool>(true));  // the page offers a start
    next.Start();
    // Start stores false and empties both leftover working tables.
    EXPECT_EQ(next.StoredUseTemp(), std::optional<bool>(false));
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select count(*) from TempGoods")[0][0], "0");
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select count(*) from TempGoodsList")[0][0], "0");
    ASSERT_EQ(next.Scan("C").outcome, ScanOutcome::Copied);
    next.StoreUseTemp(true);
    next.Finish(true);
    // Finish(true) leaves only the scanned item C in Goods, and two barcode rows in GoodsIDList.
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select GoodsID from Goods"),
              (std::vector<std::vector<std::string>>{{"C"}}));
    EXPECT_EQ(Rows(folder.Goods().Handle(), "select count(*) from GoodsIDList")[0][0], "2");
}

TEST(CrashConsistency, EveryTransactionIsWholeOrAbsentAfterAKillAtAnyMoment) {
    const auto started = std::chrono::steady_clock::now();
    test::StationFolder folder;
    {
        // Scoped so the maintenance object is gone before the connections are closed below.
        GoodsMaintenance maintenance(folder.Goods());
        for (const auto& g : BaseGoods())
            ASSERT_EQ(maintenance.Add(g, Clock(0)), AddOutcome::Added) << g.goodsId;
    }
    folder.Databases().goods.Close();
    folder.Databases().sales.Close();  // no connection may cross the fork
    // The receipts are not looked at here; they must not fill the disk either.
    fs::remove(folder.File("lpt1"));
    // Receipt output goes to /dev/null through the link, so nothing accumulates over the rounds.
    fs::create_symlink("/dev/null", folder.File("lpt1"));

    Checker checker(folder.Dir());
    // The checker's starting set must match what the setup above added.
    checker.SetCurrentGoods({"A", "B", "C"});
    // A fixed seed makes the child seeds and kill delays repeat from run to run.
    std::mt19937 random(kSeed);
    // Kills land between 2 and 30 ms after the fork.
    std::uniform_int_distribution<int> delayUs(2000, 30000);
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        // The child writes one line per announcement or failure into the pipe; the parent reads
        // them after the kill.
        ASSERT_EQ(::pipe(fds), 0);
        const std::uint32_t childSeed = static_cast<std::uint32_t>(random());
        const int delay = delayUs(random);
        // Flushing before fork keeps buffered output from being written twice, once by each
        // process.
        std::cout.flush();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child closes the read end and runs the station on the shared folder with its own
        // seed, writing into the pipe.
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
        // Reads until end of file or an error, after the child has been reaped.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        std::vector<std::string> announced;
        std::istringstream lines(output);
        // Lines starting with "error " are failures the child reported; all others are goods-file
        // announcements for Check.
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("error ", 0) == 0)
                checker.Broken("the station failed in round " + std::to_string(round) + ": " +
                               line.substr(6));
            else
                announced.push_back(line);
        }
        // A round counts as a kill only if SIGKILL ended the child; a child that ended on its own
        // was not interrupted, which is a break in itself.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++kills;
        else
            checker.Broken("the station ended by itself in round " + std::to_string(round));
        // The files are checked in every round, whether or not it ended in a kill.
        checker.Check(round, announced);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "crash: " << kills << " kills, " << checker.BrokenCount() << " broken invariants ("
              << checker.Seen() << "; " << static_cast<int>(seconds) << " s)" << std::endl;
    // A compact line of the kill count and the broken count, for ReportHarnessLine.
    test::ReportHarnessLine("crash " + std::to_string(kills) + " " +
                            std::to_string(checker.BrokenCount()));
    // Only the kept messages, at most 20, become separate failures; the count check below covers
    // the rest.
    for (const std::string& message : checker.Messages())
        ADD_FAILURE() << message;
    EXPECT_EQ(checker.BrokenCount(), 0);
    // At least 200 rounds must end in a real kill, so the test cannot pass by children finishing
    // before the delay runs out.
    EXPECT_GE(kills, 200);
}

}  // namespace pos::crash_test
