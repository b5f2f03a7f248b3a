#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/query.h"
#include "data/receipt_printer.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "ticket_core/ticket_number.h"
#include "platform/customer_display.h"
#include "platform/station_environment.h"
#include "platform/ui/key_press_memory.h"
#include "sale/line_input.h"
#include "sale/sale_desk.h"

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QStatusBar;
class QTimer;
class QTreeWidget;

namespace pos {

class PaymentWindow;

inline constexpr const char* kCashierWindowCaption = "POS收款系统";

// The cashier window: the station's main window, where a ticket is built; the
// ticket itself lives in the SaleDesk the window shows. The station lends it
// the databases, the settings and the ticket number, and outlives it.
class CashierWindow : public QWidget, private SaleDeskWindows {
    Q_OBJECT
public:
    // shutDown runs when the cashier said yes to quitting, before the window closes.
    CashierWindow(const StationEnvironment& environment, data::StationDatabases& databases,
                  const StationSettings& settings, TicketNumber& ticket,
                  std::function<void()> shutDown, QWidget* parent = nullptr);
    ~CashierWindow() override;

    // A cashier logged in: the clock runs, the ticket is empty and, when
    // printing instantly, the next header is printed.
    void StartSelling();

    PaymentWindow* Payment() const { return payment_.get(); }
    // The sale being entered.
    SaleDesk* Desk() const { return desk_.get(); }
    // Redraws every control from the desk.
    void ShowDesk();
    // The store sync's state, shown in the status bar's second panel after the
    // desk's own note; empty for a till without a store.
    void ShowStoreStatus(const std::string& text);

    QFrame* headerPanel;
    QLabel* shopTitle;
    QLabel* ticketNumberCaption;
    QLabel* ticketNumberLabel;
    QLabel* clockLabel;
    QTreeWidget* lineList;
    QLabel* codeCaption;
    QLineEdit* codeField;
    QLabel* quantityCaption;
    QLineEdit* pendingQuantityField;
    QLabel* priceCaption;
    QLabel* pendingPriceDisplay;
    QLabel* discountCaption;
    QLabel* discountDisplay;
    QLabel* percentSign;
    QLabel* totalDisplay;
    QLabel* goodsNameDisplay;
    QLabel* unitDisplay;
    QLabel* goodsIdDisplay;
    QStatusBar* statusBar;
    QLabel* keyHelpPanel;
    QLabel* statusNotePanel;
    QMenu* commandMenu;
    QTimer* clockTimer;

    // Opened on the ticket tables at the cashier login, so a missing table stops
    // the start-up; settlement itself appends through its own queries.
    std::unique_ptr<data::Query> linesWriter;
    std::unique_ptr<data::Query> headerWriter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowStatusNote();
    std::string storeStatus_;
    void ShowClock();
    void PrintNextHeader();
    void BuildWidgets();
    void BuildCommandMenu();

    // The key table: what a key does pressed, before the window's controls see
    // it, and let go, after a press the window saw. An action gets the control
    // the key went to and returns true when it took the key.
    using KeyAction = std::function<bool(QObject* receiver)>;
    struct KeyRule {
        int key;
        const char* text;  // matched instead of the key when set
        bool keypadOnly;
        KeyAction pressed;
        KeyAction letGo;
    };
    std::vector<KeyRule> KeyTable();
    const KeyRule* FindKeyRule(const QKeyEvent& event) const;
    bool HandleKeyPress(QKeyEvent* event, QObject* receiver);
    bool HandleKeyRelease(QKeyEvent* event, QObject* receiver);
    bool MoveIntoList(QObject* receiver);

    void ResolveCodeField();
    void ShowInputDialog(InputQuestion question, bool fromMenu);
    void AskWhichLineToDelete();
    void ClearAllQuestion();
    bool CommandMenuFromKey();
    void EmptyCodeField();
    void OpenPaymentWindow();
    void LockStation();
    void OpenTicketBrowser();
    void HoldTicket();
    void RecallHeldTicket();
    bool SettleFromPaymentWindow();
    void PullCodeField();

    // SaleDeskWindows
    std::optional<std::string> ChooseGoods() override;
    void CloseStation() override;

    StationEnvironment env_;
    data::StationDatabases& databases_;
    const StationSettings& settings_;
    TicketNumber& ticket_;
    std::function<void()> shutDown_;
    std::unique_ptr<PaymentWindow> payment_;
    CustomerDisplay display_;
    // The station's one receipt printer, lent to the desk and to every window
    // that prints; it outlives them.
    ReceiptPrinter printer_;
    std::unique_ptr<SaleDesk> desk_;
    std::vector<KeyRule> keyTable_;
    KeyPressMemory keys_;  // Esc, F8 and keypad "+" act when let go, after a press here
};

}  // namespace pos
