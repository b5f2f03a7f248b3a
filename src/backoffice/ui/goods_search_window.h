#pragma once

#include <QDialog>

#include "platform/ui/key_press_memory.h"

class QKeyEvent;
class QLineEdit;
class QTableWidget;

namespace pos {

namespace data {
class Query;
}

// The goods found by a search of the goods page, one row each. The row picked
// in the list becomes the current row of the result set. Shown modally: a
// double-click or Enter closes it with 6, Esc with 2 after emptying the page's
// search field.
class GoodsSearchWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultCancel = 2;

    GoodsSearchWindow(data::Query& results, QLineEdit* searchField, QWidget* parent = nullptr);

    QTableWidget* resultsGrid;

protected:
    // The window sees keys before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillGrid();
    void CentreOnMainWindow();
    // True when the key was handled here.
    bool CancelOnEsc(int key);
    void FollowCurrentRow(int row);

    data::Query& results_;
    QLineEdit* searchField_;
    KeyPressMemory keys_;  // Enter and Esc act when let go, after a press here
};

}  // namespace pos
