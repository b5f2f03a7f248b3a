/*
 * Reads the goods file into one sheet and writes that sheet to a file. A GBK CSV is refused before
 * anything is written when some text cannot be encoded. GoodsSheet first gathers every extra
 * barcode by case-folded goods id. It then walks the articles, appends each one's barcodes after
 * its six fixed cells, and tracks the largest count so the header, built last, has enough barcode
 * captions. ExportGoods checks the finished sheet and only then hands it to WriteSheetFile.
 */
#include "backoffice/goods_export.h"

#include <unordered_map>

#include "backoffice/goods_sheet_columns.h"
#include "common/gbk.h"
#include "data/bulk_statement.h"
#include "data/connection.h"

namespace pos {

using data::ColumnKind;

sheets::NamedSheet GoodsSheet(data::Connection& goods) {
    std::unordered_map<std::string, std::vector<std::string>> barcodesOf;
    data::BulkStatement barcodes(goods,
                                 "select GoodsID, GoodsBarID from GoodsIDList order by rowid");
    barcodes.ForEachRow({}, {ColumnKind::Text, ColumnKind::Text},
                        [&](const std::vector<data::Value>& r) {
                            // Keyed by the folded id, so an extra barcode still joins its article
                            // when the two ids differ only in what FoldCase folds. Barcodes whose
                            // id matches no article are never written.
                            barcodesOf[data::FoldCase(r[0].AsText())].push_back(r[1].AsText());
                        });

    std::vector<sheets::CellRow> rows;
    // Rows vary in width: an article with two extra barcodes has eight cells, while the header may
    // have more captions.
    std::size_t mostBarcodes = 0;
    data::BulkStatement articles(
        goods, "select GoodsID, Code, GdsName, Unit, Price, Price1 from Goods order by rowid");
    articles.ForEachRow({},
                        {ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text,
                         ColumnKind::Currency, ColumnKind::Currency},
                        [&](const std::vector<data::Value>& r) {
                            sheets::CellRow row = {{r[0].AsText()},
                                                   {r[1].AsText()},
                                                   {r[2].AsText()},
                                                   {r[3].AsText()},
                                                   {r[4].AsMoney().ShortText(), true},
                                                   {r[5].AsMoney().ShortText(), true}};
                            auto extra = barcodesOf.find(data::FoldCase(r[0].AsText()));
                            if (extra != barcodesOf.end()) {
                                for (const std::string& barcode : extra->second)
                                    row.push_back({barcode});
                                mostBarcodes = std::max(mostBarcodes, extra->second.size());
                            }
                            rows.push_back(std::move(row));
                        });

    sheets::NamedSheet sheet{"商品", {}};
    sheet.rows.reserve(rows.size() + 1);
    sheets::CellRow header;
    // The header needs the largest barcode count, which is known only after every article has been
    // read.
    for (const std::string& caption : GoodsSheetHeader(mostBarcodes))
        header.push_back({caption});
    sheet.rows.push_back(std::move(header));
    for (sheets::CellRow& row : rows)
        sheet.rows.push_back(std::move(row));
    return sheet;
}

namespace {

// The first article with a text GBK cannot hold, named for the shop: its
// characters would otherwise be written as "?".
void RefuseWhatGbkLacks(const sheets::NamedSheet& sheet) {
    // One conversion of all the text first; most goods files pass it whole.
    std::string all;
    for (const sheets::CellRow& row : sheet.rows) {
        for (const sheets::Cell& cell : row)
            all += cell.text;
    }
    if (FirstCharacterGbkLacks(all).empty())
        return;
    // GoodsSheetHeader(0) gives the captions of the fixed columns only, so any cell past them is
    // an extra barcode.
    const std::vector<std::string> header = GoodsSheetHeader(0);
    // The search starts at the first article row, after the header, and the first offending cell
    // ends it with the error.
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        const sheets::CellRow& row = sheet.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string lacking = FirstCharacterGbkLacks(row[c].text);
            if (lacking.empty())
                continue;
            const std::string column = c < header.size() ? header[c] : "附加条码";
            throw sheets::SheetError("商品“" + row[0].text + "”（" + row[2].text + "）的" + column +
                                     "里有 GBK 编码没有的字符“" + lacking +
                                     "”，不能导出为 GBK 的 CSV 文件，没有写出任何文件。"
                                     "请改选“CSV（UTF-8）”或 Excel 工作簿（.xlsx）。");
        }
    }
}

}  // namespace

std::size_t ExportGoods(data::Connection& goods, const std::filesystem::path& file,
                        sheets::CsvEncoding encoding) {
    std::vector<sheets::NamedSheet> sheets = {GoodsSheet(goods)};
    // The count leaves out the header row.
    const std::size_t articles = sheets.front().rows.size() - 1;
    // An .xlsx file is written the same way whatever the encoding, so only a CSV is checked.
    if (encoding == sheets::CsvEncoding::Gbk && !sheets::IsXlsxFile(file))
        RefuseWhatGbkLacks(sheets.front());
    // Reached only after the check has passed, so a refused file leaves nothing written.
    sheets::WriteSheetFile(file, sheets, encoding);
    return articles;
}

}  // namespace pos
