/*
 * Puts a search box over a three-column goods table and drives a GoodsQuery from it. Enter hands
 * the box text to the query, Up and Down move the query's current row, and a click moves it to the
 * clicked row. After each step the window redraws from the query's rows and current row and writes
 * the box text back. Beyond markedRow_, the row whose vertical header carries the mark, the window
 * keeps no row state of its own. Enter that the query takes ends the dialog with kResultYes, and
 * Esc ends it with kResultNo.
 */
#include "sale/ui/goods_query_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ui/guarded_handler.h"
#include "platform/ui/read_only_grid.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const char* const kSearchHint = "可输入商品条形码,商品名称,商品编码进行模糊查询!";
const char* const kCurrentRowMark = "▶";

}  // namespace

GoodsQueryWindow::GoodsQueryWindow(data::Connection& goods, QWidget* parent)
    : QDialog(parent), query_(goods) {
    setObjectName("GoodsQueryWindow");
    setWindowTitle("查询商品");
    setFont(SongFont(16));

    searchField = new QLineEdit(this);
    searchField->setObjectName("searchField");
    searchField->setPlaceholderText(kSearchHint);
    searchField->setToolTip(kSearchHint);

    goodsList = NewTable(this, "goodsList", {{"商品名称", 198}, {"商品编码", 101}, {"单价", 113}});
    // Every key belongs to the search box; the list only shows where the pick is.
    MakeFollowingGrid(goodsList);
    // The vertical header is shown because ShowCurrentRow draws the mark there.
    goodsList->verticalHeader()->setVisible(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchField);
    layout->addWidget(goodsList, 1);
    resize(460, 365);

    // Keys in the search box are caught here before the box edits its text.
    searchField->installEventFilter(this);
    connect(goodsList, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded([&] { RowClicked(row); }); });
}

std::string GoodsQueryWindow::ChosenGoodsId() const {
    // Any other result, including a close from the title bar, gives an empty id.
    return result() == kResultYes ? query_.ChosenGoodsId() : std::string();
}

void GoodsQueryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    searchField->setFocus();
}

bool GoodsQueryWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == searchField && event->type() == QEvent::KeyPress) {
            return HandleKeyPress(watched, static_cast<QKeyEvent*>(event));
        }
        return QDialog::eventFilter(watched, event);
    });
}

void GoodsQueryWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        // Keys sent to the dialog itself get the same handling with target this, so Up and Down
        // fall through to QDialog here.
        if (!HandleKeyPress(this, event))
            QDialog::keyPressEvent(event);
    });
}

bool GoodsQueryWindow::HandleKeyPress(QObject* target, QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EnterInSearchField();
            return true;
        case Qt::Key_Escape:
            done(kResultNo);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Arrows move the pick only when they come from the box and the query has rows.
            // Otherwise they return false and reach the control as usual.
            if (target == searchField && query_.HasRows()) {
                MoveCurrentRow(event->key());
                return true;
            }
            return false;
        default:
            return false;
    }
}

void GoodsQueryWindow::EnterInSearchField() {
    std::string box = searchField->text().toStdString();
    bool taken = false;
    try {
        taken = query_.EnterPressed(box);
    } catch (...) {
        // The result set is closed now: the list must not offer its old rows.
        ShowRows();
        // Rethrown after the redraw, so the caller still sees the failure.
        throw;
    }
    if (taken) {
        done(kResultYes);
        return;
    }
    // Not taken: the list is rebuilt from the query's rows, and the typed text is written back and
    // selected.
    ShowRows();
    ShowBox(box);
}

void GoodsQueryWindow::MoveCurrentRow(int key) {
    std::string box = searchField->text().toStdString();
    if (key == Qt::Key_Down)
        query_.MoveDown(box);
    else
        query_.MoveUp(box);
    ShowCurrentRow();
    ShowBox(box);
}

void GoodsQueryWindow::RowClicked(int row) {
    std::string box = searchField->text().toStdString();
    query_.MoveTo(row, box);
    ShowCurrentRow();
    ShowBox(box);
    // Focus goes back to the box, so the next key again passes through the filter instead of going
    // to the table.
    searchField->setFocus();
}

void GoodsQueryWindow::ShowRows() {
    const auto& rows = query_.Rows();
    // clearContents deletes the old items, and setRowCount then fits the table to the query's
    // rows, which is 0 on an empty result.
    goodsList->clearContents();
    goodsList->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const GoodsQueryRow& row = rows[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(Q(row.name));
        auto* id = new QTableWidgetItem(Q(row.goodsId));
        auto* price = new QTableWidgetItem(Q(row.price.FormatYuan()));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        goodsList->setItem(r, 0, name);
        goodsList->setItem(r, 1, id);
        goodsList->setItem(r, 2, price);
        // Every row gets an empty header item, so ShowCurrentRow can set its text without a null
        // check.
        goodsList->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    }
    // Reset to -1 because the old marked row's header item was just replaced. ShowCurrentRow then
    // marks the query's current row.
    markedRow_ = -1;
    ShowCurrentRow();
}

void GoodsQueryWindow::ShowCurrentRow() {
    int current = query_.CurrentRow();
    // Clears the earlier mark only while it is still a valid row and differs from the new one. For
    // example, with row 2 marked and current row 5, row 2 is cleared and row 5 is marked.
    if (markedRow_ >= 0 && markedRow_ < goodsList->rowCount() && markedRow_ != current) {
        goodsList->verticalHeaderItem(markedRow_)->setText(QString());
    }
    markedRow_ = current;
    // A current row below 0 means none: no mark and no selection.
    if (current < 0) {
        goodsList->clearSelection();
        return;
    }
    goodsList->verticalHeaderItem(current)->setText(kCurrentRowMark);
    goodsList->setCurrentCell(current, 0);
    goodsList->selectRow(current);
    goodsList->scrollToItem(goodsList->item(current, 0));
}

void GoodsQueryWindow::ShowBox(const std::string& text) {
    QString shown = Q(text);
    // The same text is not set again, so the caret stays where it is.
    if (searchField->text() != shown)
        searchField->setText(shown);
    // While rows are shown, the text is selected so that typing replaces it with a new search.
    if (query_.HasRows())
        searchField->selectAll();
}

}  // namespace pos
