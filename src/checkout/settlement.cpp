#include "checkout/settlement.h"

#include "checkout/printer_sequences.h"
#include "checkout/receipt_layout.h"
#include "common/number_text.h"
#include "data/database_error.h"
#include "data/query.h"
#include "data/transaction.h"
#include "platform/printer_device.h"
#include "sale/sale_desk.h"
#include "sale/ticket_rows.h"

namespace pos {
namespace {

void PrintReceipt(const StationSettings& settings, const std::filesystem::path& workDir,
                  const CurrentTicket& ticket, const PaymentTexts& texts, const std::string& number,
                  const std::string& settledAt) {
    PrinterDevice port;
    port.Open("lpt1", workDir);
    if (settings.PrintMode == kPrintAtSettlement) {
        port.Write(PrintHeader(settings.PrinterWidth, settings.CompanyName, settings.CompanyAddress,
                               settings.CompanyTel));
        for (const TicketLine& line : ticket.Lines()) {
            port.Write(PrintItemLine(line.name, WithoutYuanSign(line.unitPrice), line.quantity,
                                     line.amount, settings.PrinterWidth));
        }
    }
    port.Write(PrintFooter(ticket.TicketTotal.Format00(), texts.tendered, texts.change, number,
                           settledAt, settings.PrinterWidth));
    port.Close();

    port.Open("lpt1", workDir);
    if (settings.AutoCutPaper)
        FeedAndReset(port, 6);
    if (PrintsInstantly(settings)) {
        port.Write(PrintHeader(settings.PrinterWidth, settings.CompanyName, settings.CompanyAddress,
                               settings.CompanyTel));
    }
    // A shop that keeps its cash in the drawer expects it to open when a sale is paid.
    if (settings.DrawerInUse)
        port.Write(DrawerKickBytes());
    port.Close();
}

}  // namespace

bool StoreSettledTicket(data::Connection& sales, const CurrentTicket& ticket,
                        const PaymentTexts& texts, const data::TicketNumber& number,
                        const std::string& ticketNumber, DateTime settledAt) {
    data::Transaction transaction(sales);
    AppendTicketHeader(sales, "select top 1 * from maintick",
                       {ticketNumber, ToFloat(texts.due), ToFloat(texts.tendered),
                        ToFloat(texts.change), settledAt});
    AppendTicketLines(sales, "select top 1 * from tick", ticketNumber, ticket);

    if (ticket.RecalledFromHold) {
        data::Query held(sales);
        held.SetSql("delete * from tempMtick where 发票编号=:x");
        held.SetParam("x", ticketNumber);
        held.Exec();
        held.SetSql("delete * from temptick where 发票编号=:x");
        held.Exec();
    }
    bool counterSaved = data::SaveTicketCounter(sales, number);
    transaction.Commit();
    return counterSaved;
}

std::optional<std::string> ChangeText(const std::string& due, const std::string& tendered) {
    auto t = ParseFloat(tendered);
    auto d = ParseFloat(due);
    if (!t || !d)
        return std::nullopt;
    if (*t > *d)
        return (ToMoney(tendered) - ToMoney(due)).Format00();
    return std::string("0.00");
}

SettlementResult SettleTicket(data::Connection& sales, const StationSettings& settings,
                              const std::filesystem::path& workDir, SaleDesk& desk,
                              data::TicketNumber& number, PaymentTexts& texts, DateTime now) {
    if (texts.tendered.empty())
        texts.tendered.assign(1, '0');  // (plain assignment trips a false gcc 12 warning)
    if (settings.TenderMustCover && ToMoney(texts.tendered) - ToMoney(texts.due) < Money()) {
        return SettlementResult::TenderTooSmall;
    }
    // One time text: printed in the footer and stored, to the second.
    const std::string settledAtText = now.StorageText();
    const DateTime settledAt = *DateTime::Parse(settledAtText);
    const std::string ticketNumber = desk.Screen().ticketNumber;
    CurrentTicket& ticket = desk.Ticket();

    PrintReceipt(settings, workDir, ticket, texts, ticketNumber, settledAtText);

    bool counterSaved;
    try {
        counterSaved = StoreSettledTicket(sales, ticket, texts, number, ticketNumber, settledAt);
    } catch (const std::exception&) {
        // Nothing was stored: the ticket stays on screen to be settled again.
        return SettlementResult::NotStored;
    }

    desk.EmptyTicket();
    number.counter += 1;
    desk.Screen().ticketNumber = number.Text();
    return counterSaved ? SettlementResult::Settled : SettlementResult::SettledWithoutCounter;
}

}  // namespace pos
