#pragma once

#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/money.h"
#include "data/query.h"
#include "data/receipt_printer.h"

namespace pos {

namespace data {
class Connection;
}

// One settled ticket as the list shows it.
struct ListedTicket {
    std::string number;  // 发票编号
    Money due;           // 应收
    Money tendered;      // 实收
    Money change;        // 找零
    DateTime settledAt;  // 日期
};

// One stored line of a settled ticket.
struct StoredTicketLine {
    std::string lineNumber;  // 序号
    std::string goodsId;     // 商品编码
    std::string name;        // 品名
    std::string unit;        // 单位
    Money unitPrice;         // 单价
    double quantity = 0;     // 数量
    Money amount;            // 金额
};

// The ticket browser without its widgets: the settled tickets (newest first,
// or those matching a search), a current one with its lines, its reprint and
// its deletion. The list is read a little at a time as the cursor moves, so
// opening it costs the first rows only, however many tickets are stored.
class TicketBrowser {
public:
    static constexpr const char* kNewestFirst = "select * from maintick order by 发票编号 Desc";
    static constexpr const char* kContaining = "select * from maintick where 发票编号 like :x";
    static constexpr const char* kLinesOf = "select * from tick where 发票编号=:x";
    static constexpr const char* kDeleteLinesOf = "delete from tick where 发票编号=:x";

    // Lists every ticket, the highest number first; the first is current and
    // its lines are loaded.
    explicit TicketBrowser(data::Connection& sales);
    TicketBrowser(const TicketBrowser&) = delete;
    TicketBrowser& operator=(const TicketBrowser&) = delete;

    bool HasTickets() const;
    // 0-based; -1 with no ticket listed.
    int CurrentRow() const;
    // Empty with no ticket listed.
    std::string CurrentNumber() const;

    // Rows of the list read so far (0-based rows below this count can be shown).
    int ListedCount() const;
    ListedTicket ListedRow(int row) const;
    // True once the list is known to have no rows beyond those read, and while
    // nothing is listed after a failed search.
    bool ListComplete() const { return listComplete_ || !ticketsQuery_.IsOpen(); }
    // Reads the next rows of the list without moving the current ticket;
    // false when there were none.
    bool FetchMoreTickets();
    // The list's query, for what it has read.
    const data::Query& TicketList() const { return ticketsQuery_; }

    // Moves the current ticket and loads its lines. False, and nothing
    // changes, at the last (first) ticket or with no ticket listed.
    bool MoveDown();
    bool MoveUp();
    // Row as listed, 0-based, among the rows read.
    bool MoveTo(int row);

    // The tickets whose number contains the text ("%" + text + "%"; % and _
    // keep their meaning); the first is current with its lines. With none
    // found, nothing is listed and no lines are loaded. A database failure
    // propagates with nothing listed, so no stale ticket can be reprinted or
    // deleted.
    void Search(const std::string& text);

    // The lines of the current ticket as loaded, in stored order.
    const std::vector<StoredTicketLine>& Lines() const { return lines_; }

    // Enter reprints when the box holds exactly the current number.
    bool IsReprintRequest(const std::string& boxText) const {
        return HasTickets() && boxText == CurrentNumber();
    }
    // The bytes of the reprint burst of the current ticket, read afresh from the
    // stored rows: the feed when the paper is cut, the header, every stored
    // line, the footer, the feed in every case, then in instant mode the header
    // of the next receipt. Throws std::logic_error with no ticket listed.
    std::string ReprintBytes(const ReceiptPrinter& printer) const;
    // Sends the same bytes to the printer in one burst. Everything is composed
    // before the device is opened; a PrinterError escapes, with what was
    // written before it on the paper.
    void Reprint(const ReceiptPrinter& printer) const;

    // Deletes the current ticket: its lines and its header in one transaction,
    // so a failure leaves the ticket whole. The ticket that becomes current
    // (the next one, or the previous one after the last) gets its lines
    // loaded. False with no ticket listed.
    bool DeleteCurrent();

private:
    struct Receipt;
    Receipt ComposeReceipt(const ReceiptPrinter& printer) const;
    std::vector<StoredTicketLine> ReadLines(const std::string& number) const;
    void OpenList();
    void LoadLines();
    void ClearLines();

    data::Connection& sales_;
    data::Query ticketsQuery_;  // the listed tickets
    data::Query linesQuery_;    // the lines of the current one
    std::vector<StoredTicketLine> lines_;
    bool listComplete_ = false;
};

}  // namespace pos
