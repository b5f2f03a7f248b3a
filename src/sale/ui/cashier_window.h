#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "app/station_environment.h"
#include "checkout/customer_display.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "data/ticket_number.h"
#include "platform/instance_lock.h"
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

class LoginWindow;
class ConsoleWindow;
class PaymentWindow;

// The cashier window: the station's main window. Its creation runs the whole
// start-up; closing it is the shut-down. Between them it is where a ticket is
// built; the ticket itself lives in the SaleDesk the window shows.
class CashierWindow : public QWidget, private SaleDeskWindows {
    Q_OBJECT
public:
    explicit CashierWindow(StationEnvironment environment, QWidget* parent = nullptr);
    ~CashierWindow() override;

    // The start-up. True when a cashier logged in and selling can start; false
    // when the program is to end (ExitCode() says how).
    bool StartUp();
    int ExitCode() const { return exitCode_; }

    const StationSettings& Settings() const { return settings_; }
    const data::TicketNumber& Ticket() const { return ticket_; }
    data::StationDatabases& Databases() { return databases_; }
    LoginWindow* Login() const { return login_.get(); }
    ConsoleWindow* Console() const { return console_.get(); }
    PaymentWindow* Payment() const { return payment_.get(); }
    // The sale being entered; exists once a cashier logged in.
    SaleDesk* Desk() const { return desk_.get(); }
    // Redraws every control from the desk.
    void ShowDesk();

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
    bool EndProgram(int exitCode);
    void ReadyForCashier();
    void ShowClock();
    void PrintNextHeader();
    void BuildCommandMenu();

    // Keys as the window sees them before its controls; true when handled.
    bool HandleKeyPress(QKeyEvent* event, QObject* receiver);
    bool HandleKeyRelease(QKeyEvent* event);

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
    data::StationDatabases databases_;
    StationSettings settings_;
    data::TicketNumber ticket_;
    std::optional<InstanceLock> instanceLock_;
    std::unique_ptr<PaymentWindow> payment_;
    std::unique_ptr<LoginWindow> login_;
    std::unique_ptr<ConsoleWindow> console_;
    CustomerDisplay display_;
    std::unique_ptr<SaleDesk> desk_;
    KeyPressMemory keys_;  // Esc, F8 and keypad "+" act when let go, after a press here
    int exitCode_ = 0;
};

}  // namespace pos
