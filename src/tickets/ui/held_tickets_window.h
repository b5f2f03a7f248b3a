#pragma once

#include <functional>
#include <string>

#include "data/receipt_printer.h"
#include "data/station_settings.h"
#include "platform/ui/key_press_memory.h"
#include "tickets/held_tickets.h"
#include "tickets/ui/ticket_list_dialog.h"

class QKeyEvent;
class QTableWidget;

namespace pos {

namespace data {
class Connection;
}
class SaleDesk;

// The held-ticket list: picks a held ticket, previews it on the cashier window
// through the desk, and makes it the current ticket on Enter. Shown modally;
// it closes only by Esc (the cashier window back to a new empty ticket) or by
// a recall (result 6).
class HeldTicketsWindow : public TicketListDialog {
    Q_OBJECT
public:
    // Creation lists the held tickets and previews the newest at once.
    // newTicketNumber is the number of the ticket being entered, shown again on
    // Esc; redrawCashierWindow runs after every change to the desk. A recall in
    // instant mode prints the ticket's lines on `printer`.
    HeldTicketsWindow(data::Connection& sales, SaleDesk& desk, const StationSettings& settings,
                      const ReceiptPrinter& printer, std::string newTicketNumber,
                      std::function<void()> redrawCashierWindow, QWidget* parent = nullptr);

    QTableWidget* ticketGrid;

protected:
    // The window sees keys before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ListHeldTickets();
    void RecallOrSearch();
    void MoveByArrowKey(int key);
    void BackToNewTicket();
    void TicketGridClicked(int row);
    void Recall();
    void Preview();
    void ShowMovedTo();
    void ShowRows();
    void ShowCurrentRow();
    void AddNewRows();

    HeldTicketList list_;
    SaleDesk& desk_;
    const StationSettings& settings_;
    const ReceiptPrinter& printer_;
    std::string newTicketNumber_;
    std::function<void()> redrawCashierWindow_;
    KeyPressMemory numberBoxKeys_;  // Up and Down move when let go
    int markedRow_ = -1;
};

}  // namespace pos
