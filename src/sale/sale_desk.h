#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/query.h"
#include "data/receipt_printer.h"
#include "data/station_settings.h"
#include "platform/customer_display.h"
#include "ticket_core/current_ticket.h"
#include "sale/line_input.h"

namespace pos {

namespace data {
class Connection;
}

inline constexpr const char* kLineAmountTooLarge = "数量或单价太大，金额超出范围，此商品未计入！";

// What the cashier window shows besides the list, as texts.
struct SaleScreen {
    std::string ticketNumber;  // the number of the ticket shown
    std::string codeField;
    bool codeSelected = false;
    // The goods of the line just added; empty once the pending line is reset.
    std::string goodsName;
    std::string unit;
    std::string goodsId;
    std::string totalDisplay = "￥0.00";
    std::string statusNote;  // second panel of the status bar
};

// The windows the desk needs while resolving a code.
class SaleDeskWindows {
public:
    virtual ~SaleDeskWindows() = default;
    // The goods query window; the chosen goods id, or nothing.
    virtual std::optional<std::string> ChooseGoods() = 0;
    // Closes the cashier window, which asks first.
    virtual void CloseStation() = 0;
};

// The sale entry of the cashier window without the window: the current ticket,
// the pending line and the texts shown, and every command that changes them.
class SaleDesk {
public:
    // Prints on `printer`: each line as it is added in instant mode, the
    // deletion notes, the drawer and what ends a cleared ticket.
    SaleDesk(data::Connection& goods, const StationSettings& settings,
             const ReceiptPrinter& printer, CustomerDisplay& display);

    CurrentTicket& Ticket() { return ticket_; }
    PendingLine& Pending() { return pending_; }
    SaleScreen& Screen() { return screen_; }
    const CurrentTicket& Ticket() const { return ticket_; }
    const PendingLine& Pending() const { return pending_; }
    const SaleScreen& Screen() const { return screen_; }

    // Enter in the code field. Printer errors escape as PrinterError after the
    // ticket is in a consistent state; database errors as DatabaseError.
    void ResolveGoodsCode(SaleDeskWindows& windows);

    // A result of the input window (after Enter: the validated text).
    void ApplyInput(InputQuestion question, const std::string& dialogText);

    // Deletes the line whose number is exactly the text. False when none is.
    bool DeleteLineByNumber(const std::string& numberText);

    // Clear-all after the cashier said yes: the ticket emptied and shown under
    // the number of a new ticket, then the paper fed when cutting is on and the
    // next header printed in instant mode.
    void ClearAll(const std::string& newTicketNumber);

    void EmptyTicket();
    void ResetPendingLine();

    // Prints, in order, the ticket's lines that are not on the paper yet, each
    // marked printed once written; a printer error stops at the line it hit.
    void PrintLinesAwaitingPaper(PrinterDevice& port);

private:
    void AddLine(const data::Query& goods, const std::optional<std::string>& labelValue);
    void SendToDisplay();

    data::Connection& goodsConnection_;
    const StationSettings& settings_;
    const ReceiptPrinter& printer_;
    CustomerDisplay& display_;
    data::Query barcodeLookup_;  // extra barcodes to goods ids
    data::Query goodsLookup_;
    CurrentTicket ticket_;
    PendingLine pending_;
    SaleScreen screen_;
};

}  // namespace pos
