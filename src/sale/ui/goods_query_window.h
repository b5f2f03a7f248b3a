#pragma once

#include <QDialog>
#include <string>

#include "sale/goods_query.h"

class QKeyEvent;
class QLineEdit;
class QTableWidget;

namespace pos {

namespace data {
class Connection;
}

// The goods query window: a search box over a list of goods. Shown modally;
// the result 6 means a row was taken, and ChosenGoodsId() says which.
class GoodsQueryWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultNo = 7;

    explicit GoodsQueryWindow(data::Connection& goods, QWidget* parent = nullptr);

    // The goodsid of the taken row; empty unless the window closed with 6.
    std::string ChosenGoodsId() const;

    QLineEdit* searchField;
    QTableWidget* goodsList;

protected:
    // The window sees keys before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True when the key was handled here and goes no further.
    bool HandleKeyPress(QObject* target, QKeyEvent* event);
    void EnterInSearchField();
    void MoveCurrentRow(int key);
    void RowClicked(int row);
    void ShowRows();
    void ShowCurrentRow();
    void ShowBox(const std::string& text);

    GoodsQuery query_;
    int markedRow_ = -1;
};

}  // namespace pos
