#include "checkout/settlement.h"

#include <stdexcept>

#include "common/number_text.h"
#include "data/database_error.h"
#include "data/query.h"
#include "data/transaction.h"
#include "platform/printer_device.h"
#include "platform/receipt_layout.h"
#include "sale/sale_desk.h"
#include "ticket_core/ticket_rows.h"
#include "store/till_store_tables.h"

namespace pos {
namespace {

// The receipt itself: in settlement mode header and every line, in instant
// mode the lines the paper does not show yet; then the footer.
void PrintReceipt(const StationSettings& settings, const ReceiptPrinter& printer, SaleDesk& desk,
                  const PaymentTexts& texts, const std::string& number,
                  const std::string& settledAt) {
    const CurrentTicket& ticket = desk.Ticket();
    printer.Burst([&](PrinterDevice& port) {
        if (settings.PrintMode == kPrintAtSettlement) {
            printer.WriteHeader(port);
            for (const TicketLine& line : ticket.Lines()) {
                port.Write(PrintItemLine(line.name, WithoutYuanSign(line.unitPrice), line.quantity,
                                         line.amount, printer.Width()));
            }
        } else if (PrintsInstantly(settings)) {
            desk.PrintLinesAwaitingPaper(port);
        }
        port.Write(PrintFooter(ticket.TicketTotal.Format00(), texts.tendered, texts.change, number,
                               settledAt, printer.Width()));
    });
}

// After the receipt: the paper fed and cut, the next header, the drawer.
void PrintAfterReceipt(const StationSettings& settings, const ReceiptPrinter& printer) {
    printer.Burst([&](PrinterDevice& port) {
        printer.WriteTicketEnd(port);
        // A shop that keeps its cash in the drawer expects it to open when a sale is paid.
        if (settings.DrawerInUse)
            printer.WriteDrawerKick(port);
    });
}

// Writes the ticket's rows and the counter inside the open transaction. False
// when Ticknum has no row for the counter.
bool WriteSettledTicket(data::Connection& sales, const CurrentTicket& ticket,
                        const PaymentTexts& texts, const TicketNumber& number,
                        const std::string& ticketNumber, DateTime settledAt) {
    AppendTicketHeader(sales, "select top 1 * from maintick",
                       {ticketNumber, ToFloat(texts.due), ToFloat(texts.tendered),
                        ToFloat(texts.change), settledAt});
    AppendTicketLines(sales, "select top 1 * from tick", ticketNumber, ticket);
    // For the store, when this till has one: in this same transaction.
    store::RecordSettledTicket(sales, ticketNumber);

    if (ticket.RecalledFromHold) {
        data::Query held(sales);
        held.SetSql("delete * from tempMtick where 发票编号=:x");
        held.SetParam("x", ticketNumber);
        held.Exec();
        held.SetSql("delete * from temptick where 发票编号=:x");
        held.Exec();
    }
    return SaveTicketCounter(sales, number);
}

}  // namespace

bool StoreSettledTicket(data::Connection& sales, const CurrentTicket& ticket,
                        const PaymentTexts& texts, const TicketNumber& number,
                        const std::string& ticketNumber, DateTime settledAt) {
    data::Transaction transaction(sales);
    const bool counterSaved =
        WriteSettledTicket(sales, ticket, texts, number, ticketNumber, settledAt);
    transaction.Commit();
    return counterSaved;
}

std::optional<std::string> ChangeText(const std::string& due, const std::string& tendered) {
    // Both must be amounts the station can hold, and so must their difference.
    auto t = Money::Parse(tendered);
    auto d = Money::Parse(due);
    if (!t || !d || !ParseFloat(tendered) || !ParseFloat(due))
        return std::nullopt;
    if (*ParseFloat(tendered) <= *ParseFloat(due))
        return std::string("0.00");
    try {
        return (*t - *d).Format00();
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

SettlementResult SettleTicket(data::Connection& sales, const StationSettings& settings,
                              const ReceiptPrinter& printer, SaleDesk& desk,
                              TicketNumber& number, PaymentTexts& texts, DateTime now,
                              std::string* whyNotStored) {
    auto notStored = [whyNotStored](const std::exception& e) {
        if (whyNotStored != nullptr)
            *whyNotStored = e.what();
        return SettlementResult::NotStored;
    };
    if (texts.tendered.empty())
        texts.tendered.assign(1, '0');  // (plain assignment trips a false gcc 12 warning)
    // The change printed and stored is always the one of the tender settled,
    // whatever the window showed last.
    const std::optional<std::string> change = ChangeText(texts.due, texts.tendered);
    if (!change)
        return SettlementResult::TenderNotAnAmount;
    texts.change = *change;
    if (settings.TenderMustCover && ToMoney(texts.tendered) < ToMoney(texts.due))
        return SettlementResult::TenderTooSmall;
    // One time text: printed in the footer and stored, to the second.
    const std::string settledAtText = now.StorageText();
    const DateTime settledAt = *DateTime::Parse(settledAtText);
    // The number shown moves on when the file's counter went past it (the
    // store brought this till's tickets back meanwhile): a number is never used twice.
    if (desk.Screen().ticketNumber == number.Text()) {
        try {
            if (CatchUpTicketNumber(sales, number))
                desk.Screen().ticketNumber = number.Text();
        } catch (const std::exception& e) {
            return notStored(e);
        }
    }
    const std::string ticketNumber = desk.Screen().ticketNumber;

    // Stored first and committed only once the receipt has printed: a printer
    // failure undoes the storing, and a storing failure prints nothing.
    bool counterSaved = false;
    {
        std::optional<data::Transaction> transaction;
        try {
            transaction.emplace(sales);
            counterSaved =
                WriteSettledTicket(sales, desk.Ticket(), texts, number, ticketNumber, settledAt);
        } catch (const std::exception& e) {
            return notStored(e);
        }
        PrintReceipt(settings, printer, desk, texts, ticketNumber, settledAtText);
        try {
            transaction->Commit();
        } catch (const std::exception& e) {
            return notStored(e);
        }
    }

    desk.EmptyTicket();
    number.counter += 1;
    desk.Screen().ticketNumber = number.Text();
    const SettlementResult settled =
        counterSaved ? SettlementResult::Settled : SettlementResult::SettledWithoutCounter;
    try {
        PrintAfterReceipt(settings, printer);
    } catch (const PrinterError& e) {
        throw PrinterFailedAfterSettlement(e, settled);
    }
    return settled;
}

}  // namespace pos
