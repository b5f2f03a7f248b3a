/*
 * Provides the parts shared by the two ticket-list windows: the number panel, placement in a
 * corner of the cashier window, the close gate that done enforces, and MoveCurrent's
 * redraw-then-rethrow on failure.
 */
#include "tickets/ui/ticket_list_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>

namespace pos {

TicketListDialog::TicketListDialog(QWidget* parent) : QDialog(parent) {}

// Any close that ends in done, such as reject from Esc or the close box, is dropped while
// closeAllowed_ is false.
void TicketListDialog::done(int result) {
    if (!closeAllowed_)
        return;
    QDialog::done(result);
}

void TicketListDialog::AddNumberPanel(PanelLook look) {
    numberPanel = new QFrame(this);
    numberPanel->setObjectName("numberPanel");
    if (look == PanelLook::Raised) {
        numberPanel->setFrameShape(QFrame::Panel);
        numberPanel->setFrameShadow(QFrame::Raised);
    }
    numberField = new QLineEdit(numberPanel);
    numberField->setObjectName("numberField");
    auto* row = new QHBoxLayout(numberPanel);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(numberField);
}

void TicketListDialog::PlaceInCashierCorner(CashierCorner corner) {
    QWidget* cashier = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (cashier == nullptr)
        return;
    // frameGeometry's right and bottom are inclusive, hence the +1. With the cashier window at x
    // 0..799 and a 300-wide dialog, BottomRight puts the dialog's left edge at 800 − 300 = 500.
    const QRect outer = cashier->frameGeometry();
    const QSize own = frameGeometry().size();
    const int left =
        corner == CashierCorner::BottomLeft ? outer.left() : outer.right() + 1 - own.width();
    move(left, outer.bottom() + 1 - own.height());
}

bool TicketListDialog::MoveCurrent(const std::function<bool()>& move,
                                   const std::function<void()>& showAfterFailure) {
    try {
        return move();
    } catch (...) {
        showAfterFailure();
        throw;
    }
}

}  // namespace pos
