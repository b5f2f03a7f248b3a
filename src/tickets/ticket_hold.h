#pragma once

#include "common/date_time.h"
#include "data/receipt_printer.h"
#include "platform/printer_device.h"
#include "ticket_core/ticket_number.h"
#include "tickets/held_tickets.h"

namespace pos {

namespace data {
class Connection;
}
class SaleDesk;

// The hold is stored and the desk is ready for the next customer, but what
// ends the held ticket on paper did not print.
class PrinterFailedAfterHold : public PrinterError {
public:
    PrinterFailedAfterHold(const PrinterError& cause, HoldResult held)
        : PrinterError(cause), held(held) {}
    HoldResult held;
};

// Puts the desk's ticket (which has lines) on hold under the number shown:
// stored with the counter in one transaction, then the desk emptied and shown
// under the next number, then the paper fed when cutting is on and the next
// header printed in instant mode. A database failure throws with nothing
// stored and the ticket still on the desk; a printer failure escapes as
// PrinterFailedAfterHold.
HoldResult HoldTicket(data::Connection& sales, const ReceiptPrinter& printer, SaleDesk& desk,
                      TicketNumber& number, DateTime now);

}  // namespace pos
