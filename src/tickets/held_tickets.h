#pragma once

#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/money.h"
#include "data/query.h"
#include "data/receipt_printer.h"
#include "data/station_settings.h"
#include "ticket_core/ticket_number.h"
#include "ticket_core/current_ticket.h"

namespace pos {

namespace data {
class Connection;
}

enum class HoldResult {
    Stored,        // the held ticket and the counter are stored
    NoCounterRow,  // the held ticket is stored, but Ticknum has no row: the program must end
};

// Puts the ticket on hold under `number` (the number shown with it): an earlier
// held copy of that number goes, then the header, one row per line and the
// counter to save are written, all in one transaction. 应收 is the total display
// without its "￥" sign; a blank display (after an unknown code) stands for the
// ticket's total. A missing Ticknum row does not undo the hold: the ticket is
// kept so that nothing the cashier entered is lost while the program ends.
// Any database failure (and a display that is not an amount) throws with
// nothing stored. The caller refuses a ticket without lines.
HoldResult StoreHeldTicket(data::Connection& sales, const CurrentTicket& ticket,
                           const std::string& number, const std::string& totalDisplay,
                           const TicketNumber& counterToSave, DateTime now);

// What the printer gets after a hold, in one write: the paper fed and the
// printer reset when cutting is on, then in instant mode the header of the
// next receipt. GBK bytes.
std::string HoldPrintBytes(const ReceiptPrinter& printer);

// One held ticket as the list shows it.
struct HeldTicketRow {
    std::string number;  // 发票编号
    Money due;           // 应收
    DateTime heldAt;     // 日期
};

// What a recall makes of the held ticket that is current.
struct RecalledTicket {
    Money total;                         // the held 应收
    std::vector<std::string> profits;    // 利润 of each line, as money texts
    std::vector<std::string> itemLines;  // receipt lines to print; empty unless instant mode
};

// The held-ticket list of the recall window without its widgets: the held
// tickets (newest first, or those matching a search), a current one, and its
// lines as the cashier window previews them.
class HeldTicketList {
public:
    static constexpr const char* kNewestFirst = "select * from tempmtick order by 发票编号 desc ";
    static constexpr const char* kContaining = "select * from tempmtick where 发票编号 like :x";
    static constexpr const char* kLinesOf = "select * from temptick where 发票编号=:x";

    explicit HeldTicketList(data::Connection& sales);

    // Every held ticket, the highest number first; the first is current and its
    // lines are loaded.
    void OpenNewestFirst();
    // The held tickets whose number contains the text (as typed: % and _ keep
    // their meaning); the first is current and its lines are loaded. Finding
    // none leaves the lines of the ticket previewed before. A database failure
    // propagates with no ticket listed.
    void Search(const std::string& text);
    // Moves the current ticket and loads its lines. False, and nothing changes,
    // at the last (first) row or with no ticket listed.
    bool MoveDown();
    bool MoveUp();
    // Row as listed, 0-based.
    bool MoveTo(int row);

    bool HasRows() const { return !rows_.empty(); }
    const std::vector<HeldTicketRow>& Rows() const { return rows_; }
    // 0-based; -1 with no ticket listed.
    int CurrentRow() const;
    // Empty with no ticket listed.
    std::string CurrentNumber() const;

    // The lines of the ticket previewed last, as the cashier list shows them:
    // 单价 "￥0.00", 数量 the stored quantity's shortest text, 金额 "0.00".
    const std::vector<TicketLine>& Lines() const { return lines_; }
    bool HasLines() const { return !lines_.empty(); }
    // The number the lines belong to, as stored with them; empty with no lines.
    const std::string& LinesNumber() const { return linesNumber_; }

    // Enter recalls when the box holds exactly the current number and that
    // ticket's lines are loaded.
    bool CanRecall(const std::string& boxText) const;
    // The recall of the current ticket; item lines as the printer takes them in
    // instant mode (单价 "0.00", 数量 "0.###", 金额 "0.00"). Call when CanRecall.
    RecalledTicket Recall(const StationSettings& settings) const;

private:
    void ReadRows();
    void LoadLines();

    data::Query ticketsQuery_;  // the listed held tickets
    data::Query linesQuery_;    // the lines of the current one
    std::vector<HeldTicketRow> rows_;
    // The stored values behind each previewed line.
    struct StoredLine {
        Money unitPrice;
        double quantity = 0;
        Money amount;
        Money profit;
    };
    std::vector<TicketLine> lines_;
    std::vector<StoredLine> stored_;
    std::string linesNumber_;
    std::string linesQueriedFor_;  // the current number the lines were loaded for
};

}  // namespace pos
