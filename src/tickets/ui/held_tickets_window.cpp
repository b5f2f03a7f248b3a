/*
 * The recall window for held tickets: a number box that takes every key, and a read-only grid that
 * follows a HeldTicketList. Listing, moving and searching each preview the current ticket's lines
 * on the cashier window, through the shared desk and the redraw callback. Enter either recalls the
 * ticket whose number is in the box or searches with that text. Escape puts the desk back to the
 * new ticket number with an empty ticket, and closing is allowed only once one of these two exits
 * runs. The grid is filled as the list reads more rows, and the current one is marked in its row
 * header.
 */
#include "tickets/ui/held_tickets_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/printer_device.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/read_only_grid.h"
#include "platform/ui/song_font.h"
#include "sale/sale_desk.h"

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

HeldTicketsWindow::HeldTicketsWindow(data::Connection& sales, SaleDesk& desk,
                                     const StationSettings& settings, const ReceiptPrinter& printer,
                                     std::string newTicketNumber,
                                     std::function<void()> redrawCashierWindow, QWidget* parent)
    : TicketListDialog(parent),
      list_(sales),
      desk_(desk),
      settings_(settings),
      printer_(printer),
      newTicketNumber_(std::move(newTicketNumber)),
      redrawCashierWindow_(std::move(redrawCashierWindow)) {
    setObjectName("HeldTicketsWindow");
    setWindowTitle("挂单列表");
    setFont(SongFont(16));

    AddNumberPanel(PanelLook::Plain);

    // Three columns, one per field of HeldTicketRow: the number, the due amount and the held time.
    ticketGrid = NewTable(this, "ticketGrid", {{"发票编号", 140}, {"合计", 72}, {"日期", 132}});
    // Every key belongs to the number box; the list only shows which ticket is current.
    MakeFollowingGrid(ticketGrid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(numberPanel);
    layout->addWidget(ticketGrid, 1);
    resize(389, 238);

    // The box's keys reach eventFilter before the line edit handles them.
    numberField->installEventFilter(this);
    connect(ticketGrid, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded([&] { TicketGridClicked(row); }); });

    PlaceInCashierCorner(CashierCorner::BottomRight);
    // Listed during construction, so the cashier window already previews the newest held ticket
    // when the dialog appears.
    ListHeldTickets();
}

void HeldTicketsWindow::ListHeldTickets() {
    // Closing stays refused until Escape or a recall has restored or replaced what the previews
    // put on the cashier window.
    SetCloseAllowed(false);
    list_.OpenNewestFirst();
    ShowRows();
    if (list_.HasRows()) {
        numberField->setText(Q(list_.CurrentNumber()));
        // Selected, so typing replaces the number with search text.
        numberField->selectAll();
        Preview();
    }
}

void HeldTicketsWindow::showEvent(QShowEvent* event) {
    TicketListDialog::showEvent(event);
    // The frame is known once shown; the corner is placed again with it.
    PlaceInCashierCorner(CashierCorner::BottomRight);
    numberField->setFocus();
}

bool HeldTicketsWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        // Only the number box is handled here; any other watched object goes to the base filter.
        if (watched != numberField)
            return TicketListDialog::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Escape:
                    BackToNewTicket();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    RecallOrSearch();
                    return true;
                case Qt::Key_Up:
                case Qt::Key_Down:
                    // Up and Down are only recorded on press; the matching release decides whether
                    // the list moves.
                    numberBoxKeys_.Pressed(*static_cast<QKeyEvent*>(event));
                    return true;  // acted on when released
                default:
                    // Any other key reaches the line edit as typed text.
                    return false;
            }
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                // A key held down moves once, when it is let go.
                if (numberBoxKeys_.Released(*key))
                    MoveByArrowKey(key->key());
                return true;
            }
        }
        return false;
    });
}

void HeldTicketsWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        switch (event->key()) {
            case Qt::Key_Escape:
                BackToNewTicket();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return;  // no default button here
            default:
                TicketListDialog::keyPressEvent(event);
        }
    });
}

void HeldTicketsWindow::RecallOrSearch() {
    const std::string box = numberField->text().toStdString();
    // Enter recalls only when the box holds the current number with its lines loaded; anything
    // else, including that number with no lines, is taken as search text.
    if (list_.CanRecall(box)) {
        Recall();
        return;
    }
    try {
        // Search closes the list before it opens again, so a failure leaves no rows listed.
        list_.Search(box);
    } catch (...) {
        // The list is closed now: the grid must not offer its old rows.
        ShowRows();
        throw;
    }
    ShowRows();
    // Nothing found: the cashier window keeps what it showed.
    if (list_.HasRows())
        Preview();
}

void HeldTicketsWindow::MoveByArrowKey(int key) {
    // ShowMovedTo runs only when the list reports that the current ticket moved.
    const bool moved =
        MoveCurrent([&] { return key == Qt::Key_Down ? list_.MoveDown() : list_.MoveUp(); },
                    [&] { ShowCurrentRow(); });
    if (moved)
        ShowMovedTo();
}

void HeldTicketsWindow::TicketGridClicked(int row) {
    // A click on the current row gives no move; the marking is redrawn anyway, so the grid
    // selection returns to the current ticket.
    const bool moved = MoveCurrent([&] { return list_.MoveTo(row); }, [&] { ShowCurrentRow(); });
    if (moved)
        ShowMovedTo();
    else
        ShowCurrentRow();
    // Focus goes back to the box, which takes every key.
    numberField->setFocus();
}

void HeldTicketsWindow::ShowMovedTo() {
    ShowCurrentRow();
    numberField->setText(Q(list_.CurrentNumber()));
    // Unlike the first listing, the number is left unselected, with the caret at its end.
    numberField->deselect();
    numberField->end(false);
    Preview();
}

void HeldTicketsWindow::BackToNewTicket() {
    SetCloseAllowed(true);
    SaleScreen& screen = desk_.Screen();
    // The desk goes back to the number given at construction, with a zero total and no lines,
    // undoing whatever the previews put there.
    screen.ticketNumber = newTicketNumber_;
    screen.totalDisplay = Money().FormatYuan();
    desk_.Ticket().ShowLines({});
    redrawCashierWindow_();
    done(kResultCancel);
}

void HeldTicketsWindow::Recall() {
    // Throws logic_error when CanRecall no longer holds, before anything is printed or changed.
    const RecalledTicket recalled = list_.Recall(settings_);
    // Printed before anything changes: a printer that fails leaves the window
    // open with no recall done.
    printer_.Burst([&](PrinterDevice& port) {
        for (const std::string& line : recalled.itemLines)
            port.Write(line);
    });

    CurrentTicket& ticket = desk_.Ticket();
    // The lines go to the desk in list order, and the profits follow in that same order, one per
    // line.
    ticket.ShowLines(list_.Lines());
    ticket.TakeShownLines(recalled.profits);
    ticket.TicketTotal = recalled.total;
    ticket.RecalledFromHold = true;
    // The ticket number comes from the stored lines, not from the box text.
    desk_.Screen().ticketNumber = list_.LinesNumber();
    desk_.Screen().totalDisplay = recalled.total.FormatYuan();
    SetCloseAllowed(true);
    redrawCashierWindow_();
    done(kResultYes);
}

void HeldTicketsWindow::Preview() {
    SaleScreen& screen = desk_.Screen();
    desk_.Ticket().ShowLines(list_.Lines());
    // With no lines loaded, the desk's lines are emptied but the number and total stay as they
    // were.
    if (list_.HasLines()) {
        screen.ticketNumber = list_.LinesNumber();
        screen.totalDisplay =
            list_.Rows()[static_cast<std::size_t>(list_.CurrentRow())].due.FormatYuan();
    }
    redrawCashierWindow_();
}

void HeldTicketsWindow::ShowRows() {
    ticketGrid->clearContents();
    // A row count of zero drops every row, so AddNewRows refills from row 0; markedRow_ is reset
    // because no header item is left to clear.
    ticketGrid->setRowCount(0);
    markedRow_ = -1;
    ShowCurrentRow();
}

// Adds the rows the list has read since the grid was last filled.
void HeldTicketsWindow::AddNewRows() {
    const auto& rows = list_.Rows();
    const int shown = ticketGrid->rowCount();
    // Rows already shown keep their items; only the newly read rows get items below.
    ticketGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = shown; r < static_cast<int>(rows.size()); ++r) {
        const HeldTicketRow& row = rows[static_cast<std::size_t>(r)];
        auto* due = new QTableWidgetItem(Q(row.due.FormatYuan()));
        due->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ticketGrid->setItem(r, 0, new QTableWidgetItem(Q(row.number)));
        ticketGrid->setItem(r, 1, due);
        ticketGrid->setItem(r, 2, new QTableWidgetItem(Q(row.heldAt.DisplayText())));
        // Each row gets an empty header item, so ShowCurrentRow can set and clear the mark through
        // its text.
        ticketGrid->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    }
}

void HeldTicketsWindow::ShowCurrentRow() {
    AddNewRows();
    const int current = list_.CurrentRow();
    // The old mark is cleared only if its row still exists and is not the row about to be marked.
    if (markedRow_ >= 0 && markedRow_ < ticketGrid->rowCount() && markedRow_ != current) {
        ticketGrid->verticalHeaderItem(markedRow_)->setText(QString());
    }
    markedRow_ = current;
    // With no ticket listed (-1), nothing is marked and the selection is cleared.
    if (current < 0 || current >= ticketGrid->rowCount()) {
        ticketGrid->clearSelection();
        return;
    }
    ticketGrid->verticalHeaderItem(current)->setText(kCurrentRowMark);
    ticketGrid->setCurrentCell(current, 0);
    ticketGrid->selectRow(current);
    // Scrolled so that the current row stays visible after a move past the rows in view.
    ticketGrid->scrollToItem(ticketGrid->item(current, 0));
}

}  // namespace pos
