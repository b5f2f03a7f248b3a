#include "tickets/ui/held_tickets_window.h"

#include <QFrame>
#include <QHBoxLayout>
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

const char* const kCurrentRowMark = "▶";

}  // namespace

HeldTicketsWindow::HeldTicketsWindow(data::Connection& sales, SaleDesk& desk,
                                     const StationSettings& settings, std::filesystem::path workDir,
                                     std::string newTicketNumber,
                                     std::function<void()> redrawCashierWindow, QWidget* parent)
    : QDialog(parent),
      list_(sales),
      desk_(desk),
      settings_(settings),
      workDir_(std::move(workDir)),
      newTicketNumber_(std::move(newTicketNumber)),
      redrawCashierWindow_(std::move(redrawCashierWindow)) {
    setObjectName("HeldTicketsWindow");
    setWindowTitle("挂单列表");
    setFont(SongFont(16));

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(Edit1);

    DBGrid1 = NewTable(this, "DBGrid1", {{"发票编号", 140}, {"合计", 72}, {"日期", 132}});
    // Every key belongs to the number box; the list only shows which ticket is current.
    MakeFollowingGrid(DBGrid1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    resize(389, 238);

    Edit1->installEventFilter(this);
    connect(DBGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded([&] { DBGrid1CellClicked(row); }); });

    PlaceInCashierCorner();
    FormCreate();
}

void HeldTicketsWindow::FormCreate() {
    closeAllowed_ = false;
    list_.OpenNewestFirst();
    ShowRows();
    if (list_.HasRows()) {
        Edit1->setText(Q(list_.CurrentNumber()));
        Edit1->selectAll();
        Preview();
    }
}

void HeldTicketsWindow::PlaceInCashierCorner() {
    QWidget* cashier = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (cashier == nullptr)
        return;
    const QRect outer = cashier->frameGeometry();
    const QSize own = frameGeometry().size();
    move(outer.right() + 1 - own.width(), outer.bottom() + 1 - own.height());
}

void HeldTicketsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known once shown; the corner is placed again with it.
    PlaceInCashierCorner();
    Edit1->setFocus();
}

void HeldTicketsWindow::done(int result) {
    if (!closeAllowed_)
        return;
    QDialog::done(result);
}

bool HeldTicketsWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched != Edit1)
            return QDialog::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Escape:
                    FormKeyEsc();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    Edit1KeyPress();
                    return true;
                case Qt::Key_Up:
                case Qt::Key_Down:
                    numberBoxKeys_.Pressed(*static_cast<QKeyEvent*>(event));
                    return true;  // acted on when released
                default:
                    return false;
            }
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                // A key held down moves once, when it is let go.
                if (numberBoxKeys_.Released(*key))
                    Edit1KeyUp(key->key());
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
                FormKeyEsc();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return;  // no default button here
            default:
                QDialog::keyPressEvent(event);
        }
    });
}

void HeldTicketsWindow::Edit1KeyPress() {
    const std::string box = Edit1->text().toStdString();
    if (list_.CanRecall(box)) {
        Recall();
        return;
    }
    try {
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

void HeldTicketsWindow::Edit1KeyUp(int key) {
    bool moved = false;
    try {
        moved = key == Qt::Key_Down ? list_.MoveDown() : list_.MoveUp();
    } catch (...) {
        ShowCurrentRow();
        throw;
    }
    if (moved)
        ShowMovedTo();
}

void HeldTicketsWindow::DBGrid1CellClicked(int row) {
    bool moved = false;
    try {
        moved = list_.MoveTo(row);
    } catch (...) {
        ShowCurrentRow();
        throw;
    }
    if (moved)
        ShowMovedTo();
    else
        ShowCurrentRow();
    Edit1->setFocus();
}

void HeldTicketsWindow::ShowMovedTo() {
    ShowCurrentRow();
    Edit1->setText(Q(list_.CurrentNumber()));
    Edit1->deselect();
    Edit1->end(false);
    Preview();
}

void HeldTicketsWindow::FormKeyEsc() {
    closeAllowed_ = true;
    SaleScreen& screen = desk_.Screen();
    screen.ticketNumber = newTicketNumber_;
    screen.totalDisplay = Money().FormatYuan();
    desk_.Ticket().ShowLines({});
    redrawCashierWindow_();
    done(kResultCancel);
}

void HeldTicketsWindow::Recall() {
    const RecalledTicket recalled = list_.Recall(settings_);
    // Printed before anything changes: a printer that fails leaves the window
    // open with no recall done.
    PrinterDevice port;
    port.Open("lpt1", workDir_);
    for (const std::string& line : recalled.itemLines)
        port.Write(line);
    port.Close();

    CurrentTicket& ticket = desk_.Ticket();
    ticket.ShowLines(list_.Lines());
    ticket.TakeShownLines(recalled.profits);
    ticket.TicketTotal = recalled.total;
    ticket.RecalledFromHold = true;
    desk_.Screen().ticketNumber = list_.LinesNumber();
    desk_.Screen().totalDisplay = recalled.total.FormatYuan();
    closeAllowed_ = true;
    redrawCashierWindow_();
    done(kResultYes);
}

void HeldTicketsWindow::Preview() {
    SaleScreen& screen = desk_.Screen();
    desk_.Ticket().ShowLines(list_.Lines());
    if (list_.HasLines()) {
        screen.ticketNumber = list_.LinesNumber();
        screen.totalDisplay =
            list_.Rows()[static_cast<std::size_t>(list_.CurrentRow())].due.FormatYuan();
    }
    redrawCashierWindow_();
}

void HeldTicketsWindow::ShowRows() {
    DBGrid1->clearContents();
    DBGrid1->setRowCount(0);
    markedRow_ = -1;
    ShowCurrentRow();
}

// Adds the rows the list has read since the grid was last filled.
void HeldTicketsWindow::AddNewRows() {
    const auto& rows = list_.Rows();
    const int shown = DBGrid1->rowCount();
    DBGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int r = shown; r < static_cast<int>(rows.size()); ++r) {
        const HeldTicketRow& row = rows[static_cast<std::size_t>(r)];
        auto* due = new QTableWidgetItem(Q(row.due.FormatYuan()));
        due->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(r, 0, new QTableWidgetItem(Q(row.number)));
        DBGrid1->setItem(r, 1, due);
        DBGrid1->setItem(r, 2, new QTableWidgetItem(Q(row.heldAt.DisplayText())));
        DBGrid1->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    }
}

void HeldTicketsWindow::ShowCurrentRow() {
    AddNewRows();
    const int current = list_.CurrentRow();
    if (markedRow_ >= 0 && markedRow_ < DBGrid1->rowCount() && markedRow_ != current) {
        DBGrid1->verticalHeaderItem(markedRow_)->setText(QString());
    }
    markedRow_ = current;
    if (current < 0 || current >= DBGrid1->rowCount()) {
        DBGrid1->clearSelection();
        return;
    }
    DBGrid1->verticalHeaderItem(current)->setText(kCurrentRowMark);
    DBGrid1->setCurrentCell(current, 0);
    DBGrid1->selectRow(current);
    DBGrid1->scrollToItem(DBGrid1->item(current, 0));
}

}  // namespace pos
