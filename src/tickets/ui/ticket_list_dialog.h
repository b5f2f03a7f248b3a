#pragma once

#include <QDialog>
#include <functional>

class QFrame;
class QLineEdit;

namespace pos {

// The arrow in the row header of the current ticket.
inline constexpr char kCurrentRowMark[] = "▶";

// What the held-ticket list and the ticket browser have in common: a number
// field in a panel above a grid of tickets, a place in a bottom corner of the
// cashier window, and a modal showing that closes only when the window itself
// allows it.
class TicketListDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultCancel = 2;

    bool CloseAllowed() const { return closeAllowed_; }
    // Refused until the window allowed it (Esc, a recall or a reprint): the
    // close box, Alt+F4.
    void done(int result) override;

    QFrame* numberPanel = nullptr;
    QLineEdit* numberField = nullptr;

protected:
    enum class CashierCorner { BottomLeft, BottomRight };
    enum class PanelLook { Plain, Raised };

    explicit TicketListDialog(QWidget* parent);

    // Creates numberPanel with numberField in it; the caller lays it out.
    void AddNumberPanel(PanelLook look);
    // Against the cashier window's frame; nothing without a parent.
    void PlaceInCashierCorner(CashierCorner corner);
    void SetCloseAllowed(bool allowed) { closeAllowed_ = allowed; }

    // Runs a move of the current ticket. When it fails, showAfterFailure puts
    // the grid right before the failure goes on to the caller.
    static bool MoveCurrent(const std::function<bool()>& move,
                            const std::function<void()>& showAfterFailure);

private:
    bool closeAllowed_ = false;
};

}  // namespace pos
