#pragma once

#include <optional>
#include <string>

#include "common/date_time.h"
#include "data/receipt_printer.h"
#include "data/station_settings.h"
#include "ticket_core/ticket_number.h"
#include "platform/printer_device.h"

namespace pos {

namespace data {
class Connection;
}
class SaleDesk;

// The payment window's three amounts as typed and shown.
struct PaymentTexts {
    std::string due;       // dueField
    std::string tendered;  // tenderedField
    std::string change;    // changeField
};

// The change for a tendered text: the difference when more than due was
// given, else "0.00". nullopt when either text is not an amount the station
// can hold (not a number, or too large).
std::optional<std::string> ChangeText(const std::string& due, const std::string& tendered);

class CurrentTicket;

// Stores a settled ticket: its header, its lines, the removal of its held copy
// when it was recalled, and the counter, in one transaction. False when
// Ticknum has no row for the counter (the rest is stored). Throws on failure,
// leaving nothing stored.
bool StoreSettledTicket(data::Connection& sales, const CurrentTicket& ticket,
                        const PaymentTexts& texts, const TicketNumber& counter,
                        const std::string& ticketNumber, DateTime settledAt);

enum class SettlementResult {
    TenderNotAnAmount,      // nothing printed or stored
    TenderTooSmall,         // nothing printed or stored
    Settled,                // printed, stored, next number shown
    NotStored,              // storing failed: the ticket stays on screen
    SettledWithoutCounter,  // stored, but Ticknum has no row: the program must end
};

// The sale is stored and the ticket reset, but what follows the receipt (the
// feed, the next header, the drawer) did not print: the cashier is told and
// opens the drawer by hand.
class PrinterFailedAfterSettlement : public PrinterError {
public:
    PrinterFailedAfterSettlement(const PrinterError& cause, SettlementResult settled)
        : PrinterError(cause), settled(settled) {}
    SettlementResult settled;  // Settled or SettledWithoutCounter
};

// Settles the desk's ticket: the tender check, the change of the tender, the
// receipt and the storing of the ticket (header, lines, the held copy's removal
// and the counter, in one transaction committed only once the receipt has
// printed), the reset of the ticket and the next number, then the feed, next
// header and drawer, all on `printer`. A printer error of the receipt escapes
// as PrinterError with nothing stored; one after it as
// PrinterFailedAfterSettlement. On NotStored, `whyNotStored` (when given) gets
// the reason, for the cashier.
SettlementResult SettleTicket(data::Connection& sales, const StationSettings& settings,
                              const ReceiptPrinter& printer, SaleDesk& desk,
                              TicketNumber& number, PaymentTexts& texts, DateTime now,
                              std::string* whyNotStored = nullptr);

}  // namespace pos
