/*
 * Stores a ticket on hold and lists the held tickets for recall. StoreHeldTicket removes any held
 * copy under the same number, writes the header and lines through the shared row writers, and
 * saves the counter, all inside one transaction that is committed only at the end. HeldTicketList
 * keeps two queries. The tickets query over tempMtick is copied into rows_ as its rows are
 * fetched, and the lines query over temptick is reloaded by LoadLines for the current ticket after
 * every listing or move. Recall builds the total, the profits and any print lines from those
 * loaded lines, and only while linesQueriedFor_ still matches the current number.
 */
#include "tickets/held_tickets.h"

#include "ticket_core/ticket_rows.h"

#include <stdexcept>

#include "common/number_text.h"
#include "data/transaction.h"
#include "platform/receipt_layout.h"

namespace pos {
namespace {

// The amount held as 应收: the display without its sign. The display is blank
// after a code that found nothing, and then the ticket's own total stands.
Money HeldDue(const CurrentTicket& ticket, const std::string& totalDisplay) {
    std::string_view text = WithoutYuanSign(totalDisplay);
    // An empty or all-space remainder counts as blank and takes TicketTotal instead of being
    // converted.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return ticket.TicketTotal;
    return ToMoney(text);
}

}  // namespace

HoldResult StoreHeldTicket(data::Connection& sales, const CurrentTicket& ticket,
                           const std::string& number, const std::string& totalDisplay,
                           const TicketNumber& counterToSave, DateTime now) {
    // Worked out before the transaction begins, so a display that fails to convert throws before
    // anything is touched.
    const Money due = HeldDue(ticket, totalDisplay);
    // Nothing below is kept unless Commit is reached; an exception on the way leaves the
    // transaction uncommitted.
    data::Transaction transaction(sales);

    data::Query held(sales);
    held.SetSql("select * from tempMtick where 发票编号=:x");
    held.SetParam("x", number);
    held.Open();
    // Holding the same number again replaces the earlier held copy, header and lines both, so the
    // lines of two holds never mix.
    if (!held.IsEmpty()) {
        held.Close();
        held.SetSql("delete from tempMtick where 发票编号=:x");
        held.Exec();
        held.SetSql("delete from temptick where 发票编号=:x");
        held.Exec();
    }
    held.Close();

    // Tendered and change are written as default Money values; only 应收 carries an amount.
    AppendTicketHeader(sales, "select top 1 * from tempMTick",
                       {number, due, Money(), Money(), now});
    AppendTicketLines(sales, "select top 10 * from temptick", number, ticket);

    // Saved inside the same transaction, but its result is only reported: a missing counter row
    // still lets the commit go ahead, so the held ticket stays stored.
    const bool counterSaved = SaveTicketCounter(sales, counterToSave);
    transaction.Commit();
    return counterSaved ? HoldResult::Stored : HoldResult::NoCounterRow;
}

std::string HoldPrintBytes(const ReceiptPrinter& printer) {
    return printer.TicketEndBytes();
}

// Fetch on demand makes the tickets query read rows a batch at a time as its cursor advances;
// ReadRows copies each new batch into rows_.
HeldTicketList::HeldTicketList(data::Connection& sales) : ticketsQuery_(sales), linesQuery_(sales) {
    ticketsQuery_.SetFetchOnDemand(true);
    ticketsQuery_.SetSql("select * from tempMtick");
}

int HeldTicketList::CurrentRow() const {
    // RecNo is 1-based, so the first record gives row 0.
    return HasRows() ? ticketsQuery_.RecNo() - 1 : -1;
}

std::string HeldTicketList::CurrentNumber() const {
    // CurrentRow indexes rows_, which relies on ReadRows having run after every move that can
    // fetch more rows.
    return HasRows() ? rows_[static_cast<std::size_t>(CurrentRow())].number : std::string();
}

void HeldTicketList::OpenNewestFirst() {
    ticketsQuery_.Close();
    // Emptied before the new query opens, so ReadRows starts again from row 0.
    rows_.clear();
    ticketsQuery_.SetSql(kNewestFirst);
    ticketsQuery_.Open();
    ReadRows();
    if (HasRows())
        LoadLines();
}

void HeldTicketList::Search(const std::string& text) {
    // Closed first, so a failure leaves no stale ticket to recall.
    ticketsQuery_.Close();
    rows_.clear();
    ticketsQuery_.SetSql(kContaining);
    // The text goes between two wildcards as typed; e.g. "12" matches any number containing 12.
    ticketsQuery_.SetParam("x", "%" + text + "%");
    ticketsQuery_.Open();
    ReadRows();
    if (HasRows())
        LoadLines();
}

// Takes the rows the list has read so far; it reads more as the cursor moves
// down, so a long list costs only what is shown.
void HeldTicketList::ReadRows() {
    try {
        // Starts at rows_.size(), so each call copies only the rows fetched since the last one;
        // right after a clear it copies the whole first batch.
        for (int r = static_cast<int>(rows_.size()); r < ticketsQuery_.FetchedCount(); ++r) {
            rows_.push_back({ticketsQuery_.FieldOfRow(r, "发票编号").AsText(),
                             ticketsQuery_.FieldOfRow(r, "应收").AsMoney(),
                             ticketsQuery_.FieldOfRow(r, "日期").AsDateTime()});
        }
    } catch (...) {
        // A half-read list is dropped entirely: the query is closed and rows_ emptied before the
        // error goes on, so HasRows is false afterwards.
        ticketsQuery_.Close();
        rows_.clear();
        throw;
    }
}

bool HeldTicketList::MoveDown() {
    if (!HasRows())
        return false;
    const int before = CurrentRow();
    ticketsQuery_.Next();  // reads further rows when it reaches the last one read
    ReadRows();
    // Next at the true last row leaves the cursor where it was; that is reported as no move, and
    // the loaded lines stay as they are.
    if (CurrentRow() == before)
        return false;
    LoadLines();
    return true;
}

bool HeldTicketList::MoveUp() {
    if (!HasRows() || CurrentRow() == 0)
        return false;
    ticketsQuery_.Prior();
    LoadLines();
    return true;
}

bool HeldTicketList::MoveTo(int row) {
    if (!HasRows() || row < 0 || row >= static_cast<int>(rows_.size()) || row == CurrentRow())
        return false;
    // The query takes a 1-based record number; e.g. row 2 becomes record 3.
    ticketsQuery_.MoveTo(row + 1);
    LoadLines();
    return true;
}

void HeldTicketList::LoadLines() {
    // Forgotten first: lines that failed to load must not be recalled as another ticket's.
    lines_.clear();
    stored_.clear();
    linesNumber_.clear();
    linesQueriedFor_.clear();

    const std::string number = CurrentNumber();
    linesQuery_.Close();
    linesQuery_.SetSql(kLinesOf);
    linesQuery_.SetParam("x", number);
    linesQuery_.Open();
    std::vector<TicketLine> lines;
    std::vector<StoredLine> stored;
    // Each stored row gives both the display texts and the numbers behind them, kept in two
    // vectors of the same length and order; Recall indexes stored_ by position in lines_.
    for (linesQuery_.First(); !linesQuery_.Eof(); linesQuery_.Next()) {
        StoredLine s{
            linesQuery_.FieldByName("单价").AsMoney(), linesQuery_.FieldByName("数量").AsFloat(),
            linesQuery_.FieldByName("金额").AsMoney(), linesQuery_.FieldByName("利润").AsMoney()};
        lines.push_back({linesQuery_.FieldByName("序号").AsText(),
                         linesQuery_.FieldByName("商品编码").AsText(),
                         linesQuery_.FieldByName("品名").AsText(),
                         linesQuery_.FieldByName("单位").AsText(), s.unitPrice.FormatYuan(),
                         linesQuery_.FieldByName("数量").AsText(), s.amount.Format00()});
        stored.push_back(s);
    }
    // LinesNumber comes from the stored line rows, so it stays empty when the ticket has no lines.
    if (!lines.empty()) {
        linesQuery_.First();
        linesNumber_ = linesQuery_.FieldByName("发票编号").AsText();
    }
    // The members are set only after every row has been read, so a failing read leaves them all
    // cleared.
    lines_ = std::move(lines);
    stored_ = std::move(stored);
    // Recorded last, so CanRecall sees a match only when loading finished for this very number.
    linesQueriedFor_ = number;
}

bool HeldTicketList::CanRecall(const std::string& boxText) const {
    // The box text must equal the current number exactly, and lines must be present and loaded for
    // that number; a held ticket with no lines can never be recalled.
    return !boxText.empty() && HasRows() && boxText == CurrentNumber() && HasLines() &&
           linesQueriedFor_ == CurrentNumber();
}

RecalledTicket HeldTicketList::Recall(const StationSettings& settings) const {
    if (!CanRecall(CurrentNumber()))
        throw std::logic_error("no held ticket to recall");
    RecalledTicket recalled;
    // The total is the held 应收 from the list row, not a sum of the lines.
    recalled.total = rows_[static_cast<std::size_t>(CurrentRow())].due;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const StoredLine& s = stored_[i];
        // Item lines are built only when the settings print instantly; profits are collected for
        // every line either way, one per line in list order.
        if (PrintsInstantly(settings)) {
            recalled.itemLines.push_back(PrintItemLine(lines_[i].name, s.unitPrice.Format00(),
                                                       FormatQuantity(s.quantity),
                                                       s.amount.Format00(), settings.PrinterWidth));
        }
        recalled.profits.push_back(s.profit.ShortText());
    }
    return recalled;
}

}  // namespace pos
