#include "tickets/held_tickets.h"

#include "sale/ticket_rows.h"

#include <stdexcept>

#include "common/number_text.h"
#include "data/transaction.h"
#include "platform/receipt_layout.h"

namespace pos {
namespace {

// Six line feeds carry the last receipt past the tear bar; ESC @ resets the printer.
constexpr std::string_view kFeedAndReset{"\n\n\n\n\n\n\x1B\x40"};

// The amount held as 应收: the display without its sign. The display is blank
// after a code that found nothing, and then the ticket's own total stands.
Money HeldDue(const CurrentTicket& ticket, const std::string& totalDisplay) {
    std::string_view text = WithoutYuanSign(totalDisplay);
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return ticket.TicketTotal;
    return ToMoney(text);
}

}  // namespace

HoldResult StoreHeldTicket(data::Connection& sales, const CurrentTicket& ticket,
                           const std::string& number, const std::string& totalDisplay,
                           const data::TicketNumber& counterToSave, DateTime now) {
    const Money due = HeldDue(ticket, totalDisplay);
    data::Transaction transaction(sales);

    data::Query held(sales);
    held.SetSql("select * from tempMtick where 发票编号=:x");
    held.SetParam("x", number);
    held.Open();
    if (!held.IsEmpty()) {
        held.Close();
        held.SetSql("delete from tempMtick where 发票编号=:x");
        held.Exec();
        held.SetSql("delete from temptick where 发票编号=:x");
        held.Exec();
    }
    held.Close();

    AppendTicketHeader(sales, "select top 1 * from tempMTick",
                       {number, due, Money(), Money(), now});
    AppendTicketLines(sales, "select top 10 * from temptick", number, ticket);

    const bool counterSaved = data::SaveTicketCounter(sales, counterToSave);
    transaction.Commit();
    return counterSaved ? HoldResult::Stored : HoldResult::NoCounterRow;
}

std::string HoldPrintBytes(const StationSettings& settings) {
    std::string bytes;
    if (settings.AutoCutPaper)
        bytes += kFeedAndReset;
    if (PrintsInstantly(settings)) {
        bytes += PrintHeader(settings.PrinterWidth, settings.CompanyName, settings.CompanyAddress,
                             settings.CompanyTel);
    }
    return bytes;
}

HeldTicketList::HeldTicketList(data::Connection& sales) : ADOQuery1(sales), ADOQuery2(sales) {
    ADOQuery1.SetFetchOnDemand(true);
    ADOQuery1.SetSql("select * from tempMtick");
}

int HeldTicketList::CurrentRow() const {
    return HasRows() ? ADOQuery1.RecNo() - 1 : -1;
}

std::string HeldTicketList::CurrentNumber() const {
    return HasRows() ? rows_[static_cast<std::size_t>(CurrentRow())].number : std::string();
}

void HeldTicketList::OpenNewestFirst() {
    ADOQuery1.Close();
    rows_.clear();
    ADOQuery1.SetSql(kNewestFirst);
    ADOQuery1.Open();
    ReadRows();
    if (HasRows())
        LoadLines();
}

void HeldTicketList::Search(const std::string& text) {
    // Closed first, so a failure leaves no stale ticket to recall.
    ADOQuery1.Close();
    rows_.clear();
    ADOQuery1.SetSql(kContaining);
    ADOQuery1.SetParam("x", "%" + text + "%");
    ADOQuery1.Open();
    ReadRows();
    if (HasRows())
        LoadLines();
}

// Takes the rows the list has read so far; it reads more as the cursor moves
// down, so a long list costs only what is shown.
void HeldTicketList::ReadRows() {
    try {
        for (int r = static_cast<int>(rows_.size()); r < ADOQuery1.FetchedCount(); ++r) {
            rows_.push_back({ADOQuery1.FieldOfRow(r, "发票编号").AsText(),
                             ADOQuery1.FieldOfRow(r, "应收").AsMoney(),
                             ADOQuery1.FieldOfRow(r, "日期").AsDateTime()});
        }
    } catch (...) {
        ADOQuery1.Close();
        rows_.clear();
        throw;
    }
}

bool HeldTicketList::MoveDown() {
    if (!HasRows())
        return false;
    const int before = CurrentRow();
    ADOQuery1.Next();  // reads further rows when it reaches the last one read
    ReadRows();
    if (CurrentRow() == before)
        return false;
    LoadLines();
    return true;
}

bool HeldTicketList::MoveUp() {
    if (!HasRows() || CurrentRow() == 0)
        return false;
    ADOQuery1.Prior();
    LoadLines();
    return true;
}

bool HeldTicketList::MoveTo(int row) {
    if (!HasRows() || row < 0 || row >= static_cast<int>(rows_.size()) || row == CurrentRow())
        return false;
    ADOQuery1.MoveTo(row + 1);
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
    ADOQuery2.Close();
    ADOQuery2.SetSql(kLinesOf);
    ADOQuery2.SetParam("x", number);
    ADOQuery2.Open();
    std::vector<TicketLine> lines;
    std::vector<StoredLine> stored;
    for (ADOQuery2.First(); !ADOQuery2.Eof(); ADOQuery2.Next()) {
        StoredLine s{
            ADOQuery2.FieldByName("单价").AsMoney(), ADOQuery2.FieldByName("数量").AsFloat(),
            ADOQuery2.FieldByName("金额").AsMoney(), ADOQuery2.FieldByName("利润").AsMoney()};
        lines.push_back({ADOQuery2.FieldByName("序号").AsText(),
                         ADOQuery2.FieldByName("商品编码").AsText(),
                         ADOQuery2.FieldByName("品名").AsText(),
                         ADOQuery2.FieldByName("单位").AsText(), s.unitPrice.FormatYuan(),
                         ADOQuery2.FieldByName("数量").AsText(), s.amount.Format00()});
        stored.push_back(s);
    }
    if (!lines.empty()) {
        ADOQuery2.First();
        linesNumber_ = ADOQuery2.FieldByName("发票编号").AsText();
    }
    lines_ = std::move(lines);
    stored_ = std::move(stored);
    linesQueriedFor_ = number;
}

bool HeldTicketList::CanRecall(const std::string& boxText) const {
    return !boxText.empty() && HasRows() && boxText == CurrentNumber() && HasLines() &&
           linesQueriedFor_ == CurrentNumber();
}

RecalledTicket HeldTicketList::Recall(const StationSettings& settings) const {
    if (!CanRecall(CurrentNumber()))
        throw std::logic_error("no held ticket to recall");
    RecalledTicket recalled;
    recalled.total = rows_[static_cast<std::size_t>(CurrentRow())].due;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const StoredLine& s = stored_[i];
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
