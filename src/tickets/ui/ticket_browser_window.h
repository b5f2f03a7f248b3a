#pragma once

#include "data/receipt_printer.h"
#include "platform/ui/key_press_memory.h"
#include "tickets/ticket_browser.h"
#include "tickets/ui/ticket_list_dialog.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QTableView;
class QTableWidget;

namespace pos {

namespace data {
class Connection;
}
class TicketListModel;

// The ticket browser: looks through the settled tickets, reprints one as a
// full receipt (Enter on its whole number) or deletes one (numeric-keypad "-",
// no confirmation). Shown modally over the cashier window; it closes only by
// Esc or after a reprint. The ticket list is read as it is scrolled, so opening
// costs the same however many tickets are stored.
class TicketBrowserWindow : public TicketListDialog {
    Q_OBJECT
public:
    // Lists the tickets, newest first, with the newest one's lines; database
    // errors escape from here. Reprints on `printer`.
    TicketBrowserWindow(data::Connection& sales, const ReceiptPrinter& printer,
                        QWidget* parent = nullptr);
    ~TicketBrowserWindow() override;

    QFrame* ticketGridPanel;
    QTableView* ticketGrid;
    QLabel* linesCaption;
    QFrame* linesGridPanel;
    QTableWidget* linesGrid;

protected:
    // The window sees keys before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowNewestTicket();
    bool KeyPressed(QKeyEvent* key, bool inNumberField);
    bool KeyReleased(QKeyEvent* key, bool inNumberField);
    void MoveByArrowKey(int key);
    void PutCursorAtNumberEnd();
    void EnterReleased();
    void DeleteReleased();
    void EscReleased();
    void TicketGridClicked(int row);
    void ShowMovedTo();
    void ShowList();
    void ShowCurrentRow();
    void ShowLines();

    TicketBrowser browser_;
    const ReceiptPrinter& printer_;
    TicketListModel* listModel_ = nullptr;
    KeyPressMemory pressed_;  // a release acts only on its own press
};

}  // namespace pos
