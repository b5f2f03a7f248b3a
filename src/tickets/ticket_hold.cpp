/*
 * Holds the desk's ticket, then empties the desk and moves it to the next number before printing,
 * so a printer failure arrives only after the hold is stored and carries the stored result with
 * it.
 */
#include "tickets/ticket_hold.h"

#include "sale/sale_desk.h"

namespace pos {

HoldResult HoldTicket(data::Connection& sales, const ReceiptPrinter& printer, SaleDesk& desk,
                      TicketNumber& number, DateTime now) {
    const HoldResult held = StoreHeldTicket(sales, desk.Ticket(), desk.Screen().ticketNumber,
                                            desk.Screen().totalDisplay, number, now);
    desk.EmptyTicket();
    number.counter += 1;
    desk.Screen().ticketNumber = number.Text();
    try {
        printer.Print(HoldPrintBytes(printer));
    } catch (const PrinterError& e) {
        throw PrinterFailedAfterHold(e, held);
    }
    return held;
}

}  // namespace pos
