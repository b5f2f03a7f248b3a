#include "sale/goods_query.h"

#include <optional>

#include "data/connection.h"

namespace pos {

GoodsQuery::GoodsQuery(data::Connection& goods) : ADOQuery1(goods), ADOQuery3(goods) {}

std::string GoodsQuery::CurrentGoodsId() const {
    if (!HasRows())
        return {};
    return ADOQuery1.FieldByName("GoodsID").AsText();
}

std::string GoodsQuery::ChosenGoodsId() const {
    return CurrentGoodsId();
}

bool GoodsQuery::EnterPressed(std::string& boxText) {
    if (HasRows() && boxText == CurrentGoodsId())
        return true;
    // An open result that already stands for the box text is not fetched again.
    if (ADOQuery1.IsOpen() && boxText == CurrentGoodsId())
        return false;
    Search(boxText);
    return false;
}

void GoodsQuery::Search(std::string& boxText) {
    // Closed first, so a failure below leaves no stale rows to pick from.
    ADOQuery1.Close();
    rows_.clear();

    std::string shown = boxText;
    std::optional<std::string> barcodeGoods;
    if (boxText.empty()) {
        ADOQuery1.SetSql(kFirstGoods);
    } else {
        ADOQuery3.SetSql(kByExtraBarcode);
        ADOQuery3.SetParam("x", boxText);
        ADOQuery3.Open();
        ADOQuery1.SetSql(kContaining);
        std::string pattern;
        if (ADOQuery3.RecordCount() == 1) {
            barcodeGoods = ADOQuery3.FieldByName("GoodsID").AsText();
            pattern = *barcodeGoods;
            shown = *barcodeGoods;
        } else {
            // The text goes into the pattern as typed: % and _ keep their meaning.
            pattern = "%" + boxText + "%";
        }
        ADOQuery3.Close();
        ADOQuery1.SetParam("x", pattern);
        ADOQuery1.SetParam("z", pattern);
    }
    ADOQuery1.Open();
    try {
        ReadRows();
    } catch (...) {
        // A row that does not read (a price that is no number) lists nothing.
        ADOQuery1.Close();
        rows_.clear();
        throw;
    }

    if (HasRows()) {
        // The barcode's goods id is used as a pattern, so an id holding % or _, or
        // a name equal to it, lists other goods too, possibly first. The scanned
        // article is the one to offer.
        if (barcodeGoods) {
            std::string wanted = data::FoldCase(*barcodeGoods);
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                if (data::FoldCase(rows_[i].goodsId) == wanted) {
                    ADOQuery1.MoveTo(static_cast<int>(i) + 1);
                    break;
                }
            }
        }
        shown = CurrentGoodsId();
    }
    boxText = shown;
}

void GoodsQuery::ReadRows() {
    rows_.clear();
    rows_.reserve(static_cast<std::size_t>(ADOQuery1.RecordCount()));
    for (ADOQuery1.First(); !ADOQuery1.Eof(); ADOQuery1.Next()) {
        rows_.push_back({ADOQuery1.FieldByName("GdsName").AsText(),
                         ADOQuery1.FieldByName("GoodsID").AsText(),
                         ADOQuery1.FieldByName("Price1").AsMoney()});
    }
    ADOQuery1.First();
}

void GoodsQuery::MoveDown(std::string& boxText) {
    if (!HasRows())
        return;
    ADOQuery1.Next();
    boxText = CurrentGoodsId();
}

void GoodsQuery::MoveUp(std::string& boxText) {
    if (!HasRows())
        return;
    ADOQuery1.Prior();
    boxText = CurrentGoodsId();
}

void GoodsQuery::MoveTo(int row, std::string& boxText) {
    if (!HasRows() || row < 0 || row >= ADOQuery1.RecordCount())
        return;
    ADOQuery1.MoveTo(row + 1);
    boxText = CurrentGoodsId();
}

}  // namespace pos
