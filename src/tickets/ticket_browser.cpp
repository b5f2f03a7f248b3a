#include "tickets/ticket_browser.h"

#include <stdexcept>
#include <string_view>

#include "common/number_text.h"
#include "data/transaction.h"
#include "platform/printer_device.h"
#include "platform/receipt_layout.h"

namespace pos {
namespace {

std::vector<StoredTicketLine> LinesOf(data::Query& lines) {
    std::vector<StoredTicketLine> read;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        read.push_back({lines.FieldByName("序号").AsText(), lines.FieldByName("商品编码").AsText(),
                        lines.FieldByName("品名").AsText(), lines.FieldByName("单位").AsText(),
                        lines.FieldByName("单价").AsMoney(), lines.FieldByName("数量").AsFloat(),
                        lines.FieldByName("金额").AsMoney()});
    }
    return read;
}

void WritePiece(PrinterDevice& port, std::string_view bytes) {
    port.Write(bytes);
    port.Flush();
}

}  // namespace

// The texts of one reprint, composed before the printer is touched, so a value
// that cannot be printed fails with nothing on the paper.
struct TicketBrowser::Receipt {
    std::string header;
    std::vector<std::string> items;
    std::string footer;
    std::string nextHeader;  // empty unless instant mode
};

TicketBrowser::TicketBrowser(data::Connection& sales)
    : sales_(sales), ticketsQuery_(sales), linesQuery_(sales) {
    ticketsQuery_.SetFetchOnDemand(true);
    ticketsQuery_.SetSql(kNewestFirst);
    OpenList();
}

bool TicketBrowser::HasTickets() const {
    return ticketsQuery_.IsOpen() && !ticketsQuery_.IsEmpty();
}

int TicketBrowser::CurrentRow() const {
    return HasTickets() ? ticketsQuery_.RecNo() - 1 : -1;
}

std::string TicketBrowser::CurrentNumber() const {
    return HasTickets() ? ticketsQuery_.FieldByName("发票编号").AsText() : std::string();
}

int TicketBrowser::ListedCount() const {
    return ticketsQuery_.IsOpen() ? ticketsQuery_.FetchedCount() : 0;
}

ListedTicket TicketBrowser::ListedRow(int row) const {
    return {ticketsQuery_.FieldOfRow(row, "发票编号").AsText(),
            ticketsQuery_.FieldOfRow(row, "应收").AsMoney(),
            ticketsQuery_.FieldOfRow(row, "实收").AsMoney(),
            ticketsQuery_.FieldOfRow(row, "找零").AsMoney(),
            ticketsQuery_.FieldOfRow(row, "日期").AsDateTime()};
}

// The query reads further rows only when its cursor steps past the last row
// read; the cursor is put back where it was.
bool TicketBrowser::FetchMoreTickets() {
    if (!ticketsQuery_.IsOpen() || listComplete_)
        return false;
    const int before = ticketsQuery_.FetchedCount();
    if (before == 0) {
        ticketsQuery_.Next();
        ticketsQuery_.First();
    } else {
        const int current = ticketsQuery_.RecNo();
        ticketsQuery_.MoveTo(before);
        try {
            ticketsQuery_.Next();
        } catch (...) {
            ticketsQuery_.MoveTo(current);
            throw;
        }
        ticketsQuery_.MoveTo(current);
    }
    const bool more = ticketsQuery_.FetchedCount() > before;
    if (!more)
        listComplete_ = true;
    return more;
}

void TicketBrowser::OpenList() {
    ClearLines();
    listComplete_ = false;
    ticketsQuery_.Open();
    if (HasTickets())
        LoadLines();
}

bool TicketBrowser::MoveDown() {
    if (!HasTickets())
        return false;
    const int before = CurrentRow();
    ticketsQuery_.Next();  // reads further rows when it is at the last one read
    if (CurrentRow() == before) {
        listComplete_ = true;
        return false;
    }
    LoadLines();
    return true;
}

bool TicketBrowser::MoveUp() {
    if (!HasTickets() || CurrentRow() == 0)
        return false;
    ticketsQuery_.Prior();
    LoadLines();
    return true;
}

bool TicketBrowser::MoveTo(int row) {
    if (!HasTickets() || row < 0 || row >= ticketsQuery_.FetchedCount() || row == CurrentRow())
        return false;
    ticketsQuery_.MoveTo(row + 1);
    LoadLines();
    return true;
}

void TicketBrowser::Search(const std::string& text) {
    // Closed first: a search that fails leaves nothing to reprint or delete.
    ClearLines();
    ticketsQuery_.SetSql(kContaining);
    ticketsQuery_.SetParam("x", "%" + text + "%");
    OpenList();
}

void TicketBrowser::ClearLines() {
    linesQuery_.Close();
    lines_.clear();
}

void TicketBrowser::LoadLines() {
    // Forgotten first: lines that failed to load must not pass for this ticket's.
    ClearLines();
    linesQuery_.SetSql(kLinesOf);
    linesQuery_.SetParam("x", CurrentNumber());
    linesQuery_.Open();
    lines_ = LinesOf(linesQuery_);
}

std::vector<StoredTicketLine> TicketBrowser::ReadLines(const std::string& number) const {
    data::Query lines(sales_);
    lines.SetSql(kLinesOf);
    lines.SetParam("x", number);
    lines.Open();
    return LinesOf(lines);
}

TicketBrowser::Receipt TicketBrowser::ComposeReceipt(const ReceiptPrinter& printer) const {
    if (!HasTickets())
        throw std::logic_error("no ticket to reprint");
    const std::string number = CurrentNumber();
    const std::string& width = printer.Width();
    Receipt receipt;
    receipt.header = printer.Header();
    // The stored lines themselves, not what a grid shows: each once, in stored order.
    for (const StoredTicketLine& line : ReadLines(number)) {
        receipt.items.push_back(PrintItemLine(line.name, line.unitPrice.Format00(),
                                              FormatQuantity(line.quantity), line.amount.Format00(),
                                              width));
    }
    receipt.footer =
        PrintFooter(ticketsQuery_.FieldByName("应收").AsMoney().Format00(),
                    ticketsQuery_.FieldByName("实收").AsMoney().Format00(),
                    ticketsQuery_.FieldByName("找零").AsMoney().Format00(), number,
                    ticketsQuery_.FieldByName("日期").AsDateTime().StorageText(), width);
    if (printer.PrintsInstantly())
        receipt.nextHeader = receipt.header;
    return receipt;
}

std::string TicketBrowser::ReprintBytes(const ReceiptPrinter& printer) const {
    const Receipt receipt = ComposeReceipt(printer);
    std::string bytes;
    if (printer.CutsPaper())
        bytes += ReceiptPrinter::FeedAndResetBytes();
    bytes += receipt.header;
    for (const std::string& item : receipt.items)
        bytes += item;
    bytes += receipt.footer;
    bytes += ReceiptPrinter::FeedAndResetBytes();
    bytes += receipt.nextHeader;
    return bytes;
}

void TicketBrowser::Reprint(const ReceiptPrinter& printer) const {
    const Receipt receipt = ComposeReceipt(printer);
    printer.Burst([&](PrinterDevice& port) {
        if (printer.CutsPaper())
            printer.FeedAndReset(port);
        WritePiece(port, receipt.header);
        for (const std::string& item : receipt.items)
            WritePiece(port, item);
        WritePiece(port, receipt.footer);
        // The paper is fed past the tear bar whether or not the shop cuts it.
        printer.FeedAndReset(port);
        if (!receipt.nextHeader.empty())
            WritePiece(port, receipt.nextHeader);
    });
}

bool TicketBrowser::DeleteCurrent() {
    if (!HasTickets())
        return false;
    const std::string number = CurrentNumber();
    const int deletedRecNo = ticketsQuery_.RecNo();
    bool leftTheList = false;
    try {
        data::Transaction transaction(sales_);
        data::Query lines(sales_);
        lines.SetSql(kDeleteLinesOf);
        lines.SetParam("x", number);
        lines.Exec();
        ticketsQuery_.Delete();
        leftTheList = true;
        transaction.Commit();
    } catch (...) {
        // The row left the list, but the engine kept the ticket: list again so
        // that what is shown is what is stored.
        if (leftTheList) {
            try {
                OpenList();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
    ClearLines();
    // The list keeps its cursor among the rows read so far; when the deleted
    // row was the last of those, the ticket after it may still be unread.
    if (deletedRecNo > ticketsQuery_.FetchedCount() && FetchMoreTickets())
        ticketsQuery_.MoveTo(deletedRecNo);
    if (HasTickets())
        LoadLines();
    return true;
}

}  // namespace pos
