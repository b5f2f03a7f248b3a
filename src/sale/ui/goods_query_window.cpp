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

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setPlaceholderText(kSearchHint);
    Edit1->setToolTip(kSearchHint);

    DBGrid1 = NewTable(this, "DBGrid1", {{"商品名称", 198}, {"商品编码", 101}, {"单价", 113}});
    // Every key belongs to the search box; the list only shows where the pick is.
    MakeFollowingGrid(DBGrid1);
    DBGrid1->verticalHeader()->setVisible(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Edit1);
    layout->addWidget(DBGrid1, 1);
    resize(460, 365);

    Edit1->installEventFilter(this);
    connect(DBGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded([&] { DBGrid1CellClicked(row); }); });
}

std::string GoodsQueryWindow::ChosenGoodsId() const {
    return result() == kResultYes ? query_.ChosenGoodsId() : std::string();
}

void GoodsQueryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
}

bool GoodsQueryWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == Edit1 && event->type() == QEvent::KeyPress) {
            return FormKeyDown(watched, static_cast<QKeyEvent*>(event));
        }
        return QDialog::eventFilter(watched, event);
    });
}

void GoodsQueryWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!FormKeyDown(this, event))
            QDialog::keyPressEvent(event);
    });
}

bool GoodsQueryWindow::FormKeyDown(QObject* target, QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Edit1KeyPress();
            return true;
        case Qt::Key_Escape:
            done(kResultNo);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (target == Edit1 && query_.HasRows()) {
                Edit1KeyDown(event->key());
                return true;
            }
            return false;
        default:
            return false;
    }
}

void GoodsQueryWindow::Edit1KeyPress() {
    std::string box = Edit1->text().toStdString();
    bool taken = false;
    try {
        taken = query_.EnterPressed(box);
    } catch (...) {
        // The result set is closed now: the list must not offer its old rows.
        ShowRows();
        throw;
    }
    if (taken) {
        done(kResultYes);
        return;
    }
    ShowRows();
    ShowBox(box);
}

void GoodsQueryWindow::Edit1KeyDown(int key) {
    std::string box = Edit1->text().toStdString();
    if (key == Qt::Key_Down)
        query_.MoveDown(box);
    else
        query_.MoveUp(box);
    ShowCurrentRow();
    ShowBox(box);
}

void GoodsQueryWindow::DBGrid1CellClicked(int row) {
    std::string box = Edit1->text().toStdString();
    query_.MoveTo(row, box);
    ShowCurrentRow();
    ShowBox(box);
    Edit1->setFocus();
}

void GoodsQueryWindow::ShowRows() {
    const auto& rows = query_.Rows();
    DBGrid1->clearContents();
    DBGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const GoodsQueryRow& row = rows[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(Q(row.name));
        auto* id = new QTableWidgetItem(Q(row.goodsId));
        auto* price = new QTableWidgetItem(Q(row.price.FormatYuan()));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(r, 0, name);
        DBGrid1->setItem(r, 1, id);
        DBGrid1->setItem(r, 2, price);
        DBGrid1->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    }
    markedRow_ = -1;
    ShowCurrentRow();
}

void GoodsQueryWindow::ShowCurrentRow() {
    int current = query_.CurrentRow();
    if (markedRow_ >= 0 && markedRow_ < DBGrid1->rowCount() && markedRow_ != current) {
        DBGrid1->verticalHeaderItem(markedRow_)->setText(QString());
    }
    markedRow_ = current;
    if (current < 0) {
        DBGrid1->clearSelection();
        return;
    }
    DBGrid1->verticalHeaderItem(current)->setText(kCurrentRowMark);
    DBGrid1->setCurrentCell(current, 0);
    DBGrid1->selectRow(current);
    DBGrid1->scrollToItem(DBGrid1->item(current, 0));
}

void GoodsQueryWindow::ShowBox(const std::string& text) {
    QString shown = Q(text);
    if (Edit1->text() != shown)
        Edit1->setText(shown);
    if (query_.HasRows())
        Edit1->selectAll();
}

}  // namespace pos
