#include "sale/goods_query.h"

#include <optional>

#include "data/connection.h"

namespace pos {

GoodsQuery::GoodsQuery(data::Connection& goods) : listed_(goods), barcodeLookup_(goods) {}

std::string GoodsQuery::CurrentGoodsId() const {
    if (!HasRows())
        return {};
    return listed_.FieldByName("GoodsID").AsText();
}

std::string GoodsQuery::ChosenGoodsId() const {
    return CurrentGoodsId();
}

bool GoodsQuery::EnterPressed(std::string& boxText) {
    if (HasRows() && boxText == CurrentGoodsId())
        return true;
    // An open result that already stands for the box text is not fetched again.
    if (listed_.IsOpen() && boxText == CurrentGoodsId())
        return false;
    Search(boxText);
    return false;
}

void GoodsQuery::Search(std::string& boxText) {
    // Closed first, so a failure below leaves no stale rows to pick from.
    listed_.Close();
    rows_.clear();

    std::string shown = boxText;
    std::optional<std::string> barcodeGoods;
    if (boxText.empty()) {
        listed_.SetSql(kFirstGoods);
    } else {
        barcodeLookup_.SetSql(kByExtraBarcode);
        barcodeLookup_.SetParam("x", boxText);
        barcodeLookup_.Open();
        listed_.SetSql(kContaining);
        std::string pattern;
        if (barcodeLookup_.RecordCount() == 1) {
            barcodeGoods = barcodeLookup_.FieldByName("GoodsID").AsText();
            pattern = *barcodeGoods;
            shown = *barcodeGoods;
        } else {
            // The text goes into the pattern as typed: % and _ keep their meaning.
            pattern = "%" + boxText + "%";
        }
        barcodeLookup_.Close();
        listed_.SetParam("x", pattern);
        listed_.SetParam("z", pattern);
    }
    listed_.Open();
    try {
        ReadRows();
    } catch (...) {
        // A row that does not read (a price that is no number) lists nothing.
        listed_.Close();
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
                    listed_.MoveTo(static_cast<int>(i) + 1);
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
    rows_.reserve(static_cast<std::size_t>(listed_.RecordCount()));
    for (listed_.First(); !listed_.Eof(); listed_.Next()) {
        rows_.push_back({listed_.FieldByName("GdsName").AsText(),
                         listed_.FieldByName("GoodsID").AsText(),
                         listed_.FieldByName("Price1").AsMoney()});
    }
    listed_.First();
}

void GoodsQuery::MoveDown(std::string& boxText) {
    if (!HasRows())
        return;
    listed_.Next();
    boxText = CurrentGoodsId();
}

void GoodsQuery::MoveUp(std::string& boxText) {
    if (!HasRows())
        return;
    listed_.Prior();
    boxText = CurrentGoodsId();
}

void GoodsQuery::MoveTo(int row, std::string& boxText) {
    if (!HasRows() || row < 0 || row >= listed_.RecordCount())
        return;
    listed_.MoveTo(row + 1);
    boxText = CurrentGoodsId();
}

}  // namespace pos
