#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/date_time.h"
#include "data/station_settings.h"
#include "data/ticket_number.h"

namespace pos {

namespace data {
class Connection;
}
class SaleDesk;

// The payment window's three amounts as typed and shown.
struct PaymentTexts {
    std::string due;       // Edit1
    std::string tendered;  // Edit2
    std::string change;    // Edit3
};

// The change for a tendered text: the difference when more than due was
// given, else "0.00". nullopt when either text is not a number.
std::optional<std::string> ChangeText(const std::string& due, const std::string& tendered);

class CurrentTicket;

// Stores a settled ticket: its header, its lines, the removal of its held copy
// when it was recalled, and the counter, in one transaction. False when
// Ticknum has no row for the counter (the rest is stored). Throws on failure,
// leaving nothing stored.
bool StoreSettledTicket(data::Connection& sales, const CurrentTicket& ticket,
                        const PaymentTexts& texts, const data::TicketNumber& counter,
                        const std::string& ticketNumber, DateTime settledAt);

enum class SettlementResult {
    TenderTooSmall,         // nothing printed or stored
    Settled,                // printed, stored, next number shown
    NotStored,              // printed, but storing failed: the ticket stays on screen
    SettledWithoutCounter,  // stored, but Ticknum has no row: the program must end
};

// Settles the desk's ticket: the tender check, both printing bursts, storing
// the ticket (header, lines, the held copy's removal and the counter, all in
// one transaction), the reset of the ticket and the next number.
// Printer errors escape as PrinterError before anything is stored; a tendered
// text that is not a number escapes as ConversionError.
SettlementResult SettleTicket(data::Connection& sales, const StationSettings& settings,
                              const std::filesystem::path& workDir, SaleDesk& desk,
                              data::TicketNumber& number, PaymentTexts& texts, DateTime now);

}  // namespace pos
