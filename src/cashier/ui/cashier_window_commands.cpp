#include "cashier/ui/cashier_window.h"

#include <exception>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "access/ui/lock_screen.h"
#include "checkout/settlement.h"
#include "checkout/ui/payment_window.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "sale/ui/delete_line_dialog.h"
#include "sale/ui/input_dialog.h"
#include "tickets/held_tickets.h"
#include "tickets/ticket_hold.h"
#include "tickets/ui/held_tickets_window.h"
#include "tickets/ui/ticket_browser_window.h"

// What the cashier does to the ticket from the cashier window: the questions,
// holding and recalling, the browser, the lock and the payment.
namespace pos {
namespace {

constexpr const char* kStoredButPrinterFailedAfterReceipt =
    "本单已结算并保存，收据已打印；之后走纸、打印下一单票头或打开钱箱时打印机出错。"
    "请勿重复收款。打印机恢复后，如需打开钱箱，请在商品编码栏输入 888 并回车。";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Redraws the window from the desk when it leaves scope, also when a command
// ends with an error, so the screen always shows the ticket as it is.
class ShowDeskAfter {
public:
    explicit ShowDeskAfter(CashierWindow* form) : form_(form) {}
    ~ShowDeskAfter() { form_->ShowDesk(); }
    ShowDeskAfter(const ShowDeskAfter&) = delete;
    ShowDeskAfter& operator=(const ShowDeskAfter&) = delete;

private:
    CashierWindow* form_;
};

}  // namespace

void CashierWindow::ResolveCodeField() {
    ShowDeskAfter show(this);
    PullCodeField();
    desk_->ResolveGoodsCode(*this);
}

void CashierWindow::ShowInputDialog(InputQuestion question, bool fromMenu) {
    ShowDeskAfter show(this);
    PullCodeField();
    LineInputDialog dialog(question, this);
    if (dialog.exec() == LineInputDialog::kResultYes) {
        desk_->ApplyInput(question, dialog.Text().toStdString());
    }
    if (fromMenu)
        desk_->Screen().codeField.clear();
    codeField->setFocus();
}

void CashierWindow::AskWhichLineToDelete() {
    ShowDeskAfter show(this);
    PullCodeField();
    DeleteLineDialog dialog(
        [this](const QString& number) { desk_->DeleteLineByNumber(number.toStdString()); }, this);
    if (lineList->topLevelItemCount() > 0) {
        QTreeWidgetItem* selected = lineList->currentItem();
        int index = selected != nullptr && selected->isSelected()
                        ? lineList->indexOfTopLevelItem(selected)
                        : -1;
        dialog.lineNumberField->setText(QString::number(index + 1));
    }
    dialog.exec();
    desk_->Screen().codeField.clear();
    codeField->setFocus();
}

void CashierWindow::ClearAllQuestion() {
    if (!env_.boxes->Ask("清空", "是否清空?")) {
        codeField->setFocus();
        return;
    }
    ShowDeskAfter show(this);
    desk_->ClearAll(ticket_.Text());
    codeField->setFocus();
}

// Lock: the station stays behind the lock screen until someone logs in; the
// ticket on the window is untouched.
void CashierWindow::LockStation() {
    EmptyCodeField();
    {
        LockScreen lock(databases_.sales, *env_.boxes, env_.programDir, this);
        lock.exec();
        if (lock.ProgramMustEnd() && env_.terminate)
            env_.terminate();
    }
    codeField->setFocus();
}

// Hold: the ticket goes to the held tables under its number (one transaction
// with the counter) and the window is ready for the next customer.
void CashierWindow::HoldTicket() {
    ShowDeskAfter show(this);
    EmptyCodeField();
    if (desk_->Ticket().IsEmpty()) {
        env_.boxes->Error("挂单错误", "找不到要挂单的资料!");
        return;
    }
    HoldResult result = HoldResult::Stored;
    std::exception_ptr printerFailure;
    try {
        result = pos::HoldTicket(databases_.sales, printer_, *desk_, ticket_, env_.now());
    } catch (const PrinterFailedAfterHold& e) {
        // Held all the same: reported once the counter's fate is told.
        result = e.held;
        printerFailure = std::current_exception();
    }
    if (result == HoldResult::NoCounterRow) {
        env_.boxes->Error("错误", "保存发票号出错,程序即将退出!");
        if (env_.terminate)
            env_.terminate();
    }
    if (printerFailure)
        std::rethrow_exception(printerFailure);
    codeField->setFocus();
}

void CashierWindow::RecallHeldTicket() {
    EmptyCodeField();
    if (!desk_->Ticket().IsEmpty()) {
        env_.boxes->Error("读挂单错误", "上面的列表还有数据,请先保存或取消后再读挂单!");
        return;
    }
    {
        ShowDeskAfter show(this);
        HeldTicketsWindow dialog(
            databases_.sales, *desk_, settings_, printer_, ticket_.Text(), [this] { ShowDesk(); },
            this);
        dialog.exec();
    }
    codeField->setFocus();
}

// The browser changes nothing of the ticket being entered, so it opens only
// when there is none.
void CashierWindow::OpenTicketBrowser() {
    EmptyCodeField();
    if (!desk_->Ticket().IsEmpty()) {
        env_.boxes->Error("错误", "请先保存或取消当前发票数据！");
        return;
    }
    {
        TicketBrowserWindow browser(databases_.sales, printer_, this);
        browser.exec();
    }
    codeField->setFocus();
}

void CashierWindow::OpenPaymentWindow() {
    payment_->PlaceBeside(frameGeometry());
    payment_->Open(Q(desk_->Ticket().TicketTotal.Format00()));
}

bool CashierWindow::SettleFromPaymentWindow() {
    ShowDeskAfter show(this);
    PaymentTexts texts{payment_->dueField->text().toStdString(),
                       payment_->tenderedField->text().toStdString(),
                       payment_->changeField->text().toStdString()};
    SettlementResult result;
    std::string whyNotStored;
    try {
        result = SettleTicket(databases_.sales, settings_, printer_, *desk_, ticket_, texts,
                              env_.now(), &whyNotStored);
    } catch (const PrinterFailedAfterSettlement& e) {
        // The sale is stored: this window must not settle it again, and the
        // cashier must know not to take the money a second time.
        env_.boxes->Error("错误",
                          std::string(kStoredButPrinterFailedAfterReceipt) + "\n" + e.what());
        result = e.settled;
    }
    payment_->tenderedField->setText(Q(texts.tendered));
    payment_->changeField->setText(Q(texts.change));
    switch (result) {
        case SettlementResult::TenderNotAnAmount:
            env_.boxes->Error("错误", "\"" + texts.tendered + "\" 不是有效的金额");
            return false;
        case SettlementResult::TenderTooSmall:
            env_.boxes->Error("错误", "实收不能少于应收！请按ESC键取消信息");
            return false;
        case SettlementResult::NotStored:
            // Nothing half-stored: the ticket stays here to be settled again.
            env_.boxes->Error("错误", MessageWithReason("保存失败!", whyNotStored));
            return false;
        case SettlementResult::SettledWithoutCounter:
            env_.boxes->Error("错误", "保存发票号出错,程序即将退出!");
            if (env_.terminate)
                env_.terminate();
            break;
        case SettlementResult::Settled:
            break;
    }
    activateWindow();
    codeField->setFocus();
    return true;
}

}  // namespace pos
