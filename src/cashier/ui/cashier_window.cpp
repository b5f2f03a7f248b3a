/*
 * Runs the cashier window: it builds its widgets, command menu and key table, starts a one-second
 * clock, and creates a SaleDesk over the goods database that borrows this window's printer and
 * customer display. The payment window is wired back so that it settles through this window and
 * then hands focus back. StartSelling resets the desk at each login, opens the ticket-table
 * queries, tests the display and may print a header. ShowDesk copies the desk's screen, pending
 * line and ticket lines into the controls. Closing asks the cashier first and runs shutDown only
 * on yes.
 */
#include "cashier/ui/cashier_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "checkout/ui/payment_window.h"
#include "platform/message_boxes.h"
#include "platform/printer_device.h"
#include "platform/ui/guarded_handler.h"
#include "sale/ui/goods_query_window.h"

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

CashierWindow::CashierWindow(const StationEnvironment& environment,
                             data::StationDatabases& databases, const StationSettings& settings,
                             TicketNumber& ticket, std::function<void()> shutDown,
                             QWidget* parent)
    : QWidget(parent),
      env_(environment),
      databases_(databases),
      settings_(settings),
      ticket_(ticket),
      shutDown_(std::move(shutDown)),
      display_([this](int port) {
          // A device named in the settings for the port is used first; an empty path falls back to
          // the environment's device for that port.
          std::filesystem::path named = DisplayDeviceFromSettings(settings_, port, env_.workDir);
          return named.empty() ? env_.displayDevice(port) : named;
      }),
      printer_(settings_, env_.workDir) {
    setObjectName("CashierWindow");
    setWindowTitle(kCashierWindowCaption);

    BuildWidgets();
    BuildCommandMenu();
    keyTable_ = KeyTable();

    // The clock runs from the window's creation on.
    clockTimer = new QTimer(this);
    clockTimer->setObjectName("clockTimer");
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, Guarded([this] { ShowClock(); }));
    clockTimer->start();
    // Called once directly so the label shows the time at once instead of after the first tick.
    ShowClock();

    ticketNumberLabel->setText(Q(ticket_.Text()));
    // The desk borrows printer_ and display_, which are declared before desk_, so they are built
    // before it and destroyed after it.
    desk_ = std::make_unique<SaleDesk>(databases_.goods, settings_, printer_, display_);
    desk_->Screen().ticketNumber = ticket_.Text();
    // The first handler settles the ticket and returns whether the payment window may close. The
    // second brings this window forward and empties the code field.
    payment_ = std::make_unique<PaymentWindow>(
        PaymentWindow::Handlers{[this] { return SettleFromPaymentWindow(); },
                                [this] {
                                    activateWindow();
                                    EmptyCodeField();
                                }},
        this);
}

CashierWindow::~CashierWindow() = default;

void CashierWindow::StartSelling() {
    // start() also restarts a timer that is already running.
    clockTimer->start();
    // Each login replaces both queries; the ones from an earlier login are released here.
    linesWriter = std::make_unique<data::Query>(databases_.sales);
    linesWriter->SetSql("select top 1 * from tick");
    linesWriter->Open();
    headerWriter = std::make_unique<data::Query>(databases_.sales);
    headerWriter->SetSql("select top 1 * from maintick");
    headerWriter->Open();
    desk_->Pending() = PendingLine();
    desk_->Ticket().TicketTotal = Money();
    desk_->ResetPendingLine();
    ShowDesk();
    if (settings_.DisplayInUse) {
        // Said once here, where it interrupts no sale; a failing line after this
        // is only noted in the status bar.
        std::string error;
        // Sending no text tests whether the display on the configured port and baud rate answers.
        if (!display_.Send(settings_.DisplayPort, settings_.DisplayBaud, {}, &error))
            env_.boxes->Error("错误", "顾客显示屏现在不能使用，收款照常进行。\r\n" + error);
    }
    if (PrintsInstantly(settings_)) {
        try {
            PrintNextHeader();
        } catch (const PrinterError& e) {
            // A printer that is off must not keep the till from selling.
            env_.boxes->Error("错误", e.what());
        }
    }
}

void CashierWindow::PrintNextHeader() {
    printer_.Print(printer_.Header());
}

void CashierWindow::ShowStoreStatus(const std::string& text) {
    storeStatus_ = text;
    ShowStatusNote();
}

void CashierWindow::ShowStatusNote() {
    const std::string note = desk_ ? desk_->Screen().statusNote : std::string();
    if (storeStatus_.empty())
        statusNotePanel->setText(Q(note));
    else if (note.empty())
        statusNotePanel->setText(Q(storeStatus_));
    else
        statusNotePanel->setText(Q(note + "　" + storeStatus_));
}

void CashierWindow::ShowDesk() {
    const SaleScreen& screen = desk_->Screen();
    const PendingLine& pending = desk_->Pending();
    const CurrentTicket& ticket = desk_->Ticket();
    ticketNumberLabel->setText(Q(screen.ticketNumber));
    if (codeField->text() != Q(screen.codeField))
        codeField->setText(Q(screen.codeField));
    if (screen.codeSelected)
        codeField->selectAll();
    pendingQuantityField->setText(Q(pending.PendingQuantity));
    pendingPriceDisplay->setText(Q(pending.PendingPrice));
    discountDisplay->setText(Q(pending.DiscountText));
    goodsNameDisplay->setText(Q(screen.goodsName));
    totalDisplay->setText(Q(screen.totalDisplay));
    unitDisplay->setText(Q(screen.unit));
    goodsIdDisplay->setText(Q(screen.goodsId));
    ShowStatusNote();

    const auto& lines = ticket.Lines();
    // The count from before trimming tells whether the ticket grew, which decides the scroll
    // below.
    int before = lineList->topLevelItemCount();
    // Surplus rows are removed from the end, so rows still in use keep their items.
    while (lineList->topLevelItemCount() > static_cast<int>(lines.size())) {
        delete lineList->takeTopLevelItem(lineList->topLevelItemCount() - 1);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TicketLine& line = lines[i];
        QStringList texts = {Q(line.number),    Q(line.goodsId),  Q(line.name),  Q(line.unit),
                             Q(line.unitPrice), Q(line.quantity), Q(line.amount)};
        QTreeWidgetItem* item = lineList->topLevelItem(static_cast<int>(i));
        if (item == nullptr) {
            item = new QTreeWidgetItem(lineList, texts);
        } else {
            // Only columns whose text changed are set; the seven columns match the seven texts
            // above.
            for (int c = 0; c < 7; ++c) {
                if (item->text(c) != texts[c])
                    item->setText(c, texts[c]);
            }
        }
    }
    // A new line scrolls into view.
    if (static_cast<int>(lines.size()) > before) {
        // For example, 3 rows before and 4 lines now scrolls to the fourth row; a removal or an
        // edit does not scroll.
        lineList->scrollToItem(lineList->topLevelItem(lineList->topLevelItemCount() - 1));
    }
}

void CashierWindow::PullCodeField() {
    // Copies the typed code into the desk before the desk reads it.
    desk_->Screen().codeField = codeField->text().toStdString();
}

void CashierWindow::EmptyCodeField() {
    codeField->clear();
    desk_->Screen().codeField.clear();
    codeField->setFocus();
}

std::optional<std::string> CashierWindow::ChooseGoods() {
    GoodsQueryWindow dialog(databases_.goods, this);
    std::optional<std::string> chosen;
    // Only an exec result of 6 counts as a choice; any other result returns no goods.
    if (dialog.exec() == 6)
        chosen = dialog.ChosenGoodsId();
    codeField->setFocus();
    return chosen;
}

void CashierWindow::CloseStation() {
    // Goes through close(), so the quit question in closeEvent still applies.
    close();
}

void CashierWindow::ShowClock() {
    clockLabel->setText(Q(env_.now().StorageText()));
}

void CashierWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    codeField->setFocus();
}

void CashierWindow::closeEvent(QCloseEvent* event) {
    if (!env_.boxes->AskNoByDefault("退出", "是否退出此程序?")) {
        // On no, the window stays open with an emptied code field that has focus.
        event->ignore();
        EmptyCodeField();
        return;
    }
    // shutDown runs only after a yes, and before the close is accepted.
    if (shutDown_)
        shutDown_();
    event->accept();
}

}  // namespace pos
