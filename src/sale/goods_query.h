#pragma once

#include <string>
#include <vector>

#include "common/money.h"
#include "data/query.h"

namespace pos {

namespace data {
class Connection;
}

// One listed goods item, as the query window shows it.
struct GoodsQueryRow {
    std::string name;     // GdsName
    std::string goodsId;  // GoodsID
    Money price;          // Price1
};

// The goods query window without its widgets: one search box, a result set of
// at most 100 goods and a current row. The box text is passed in and out by
// reference because the window owns the widget; every call leaves it as the box
// is to show it.
//
// Picking is two steps: the first Enter searches and puts the first match's id
// into the box, a second Enter on that id takes the row.
class GoodsQuery {
public:
    static constexpr const char* kFirstGoods = "select top 100 * from goods";
    static constexpr const char* kByExtraBarcode = "select * from GoodsIDList where GoodsBarID=:x";
    static constexpr const char* kContaining =
        "select top 100 * from goods where (GoodsID like :x)or(GdsName like :z)";

    explicit GoodsQuery(data::Connection& goods);

    // Enter. True when the box shows the current row's id: the row is taken and
    // the window closes. Otherwise searches for the box text unless the listed
    // result already stands for it. A database error propagates with the result
    // set closed, no rows listed and the box text unchanged.
    bool EnterPressed(std::string& boxText);
    // Arrow keys: move the current row and show its id. The first and the last
    // row stay where they are. Nothing happens while no row is listed.
    void MoveDown(std::string& boxText);
    void MoveUp(std::string& boxText);
    // A row picked in the list (0-based): it becomes the current row and its id
    // is shown, so the next Enter takes it, as after the arrow keys.
    void MoveTo(int row, std::string& boxText);

    bool IsOpen() const { return listed_.IsOpen(); }
    bool HasRows() const { return listed_.IsOpen() && listed_.RecordCount() > 0; }
    const std::vector<GoodsQueryRow>& Rows() const { return rows_; }
    // 0-based index of the current row; -1 when no row is listed.
    int CurrentRow() const { return HasRows() ? listed_.RecNo() - 1 : -1; }
    // goodsid of the current row; empty when no row is listed.
    std::string ChosenGoodsId() const;

private:
    void Search(std::string& boxText);
    void ReadRows();
    std::string CurrentGoodsId() const;

    data::Query listed_;         // the listed result
    data::Query barcodeLookup_;  // extra-barcode lookup
    std::vector<GoodsQueryRow> rows_;
};

}  // namespace pos
