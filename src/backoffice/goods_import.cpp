/*
 * Checks the rows of a read goods sheet against each other and against the goods file, then writes
 * the accepted articles in one transaction. CheckGoodsImport locates the header and lists the
 * unused columns. When adding or updating, it also reads who holds every id and barcode now. A
 * RowChecker then validates each row and claims its id and barcodes, so later rows cannot reuse
 * them. Rejected rows whose articles stay unwritten are removed from the set of rewritten ids, and
 * all rows are checked again until that set stops shrinking. ApplyGoodsImport takes the resulting
 * GoodsImportCheck and either replaces both tables or inserts and updates article by article.
 */
#include "backoffice/goods_import.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "backoffice/barcode_text.h"
#include "data/bulk_statement.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace pos {
namespace {

using data::ColumnKind;

// Only spaces and tabs are stripped; a cell holding nothing else becomes empty.
std::string Trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

const std::string& CellOf(const sheets::SheetRow& row, const std::optional<std::size_t>& column) {
    // A missing column and a row shorter than the column both read as this empty text. It outlives
    // the call, so a reference to it can be returned.
    static const std::string empty;
    if (!column || *column >= row.cells.size())
        return empty;
    return row.cells[*column];
}

// Characters, not bytes: the limit is the column's, in the shop's words.
std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted: "商品" is
        // six bytes and two characters.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Who holds each barcode and goods id in the goods file now, folded the way
// the goods file compares them.
struct BarcodeOwner {
    std::string goodsId;
    bool extra = false;  // an extra barcode, not the article's main one
};
struct GoodsFileKeys {
    std::unordered_map<std::string, std::string> idOf;           // folded id → stored id
    std::unordered_map<std::string, BarcodeOwner> barcodeOwner;  // by folded barcode
};

GoodsFileKeys ReadGoodsFileKeys(data::Connection& goods) {
    GoodsFileKeys keys;
    data::BulkStatement ids(goods, "select GoodsID, Code from Goods");
    ids.ForEachRow({}, {ColumnKind::Text, ColumnKind::Text},
                   [&](const std::vector<data::Value>& r) {
                       std::string id = r[0].AsText();
                       std::string code = r[1].AsText();
                       if (!code.empty())
                           keys.barcodeOwner.emplace(data::FoldCase(code), BarcodeOwner{id, false});
                       keys.idOf.emplace(data::FoldCase(id), std::move(id));
                   });
    data::BulkStatement barcodes(goods, "select GoodsBarID, GoodsID from GoodsIDList");
    barcodes.ForEachRow({}, {ColumnKind::Text, ColumnKind::Text},
                        [&](const std::vector<data::Value>& r) {
                            keys.barcodeOwner.emplace(data::FoldCase(r[0].AsText()),
                                                      BarcodeOwner{r[1].AsText(), true});
                        });
    return keys;
}

// Checks rows in sheet order and remembers the line of each id and barcode taken so far. The
// columns, keys and id set it refers to must outlive it.
class RowChecker {
public:
    RowChecker(const GoodsSheetColumns& columns, GoodsImportMode mode, const GoodsFileKeys& keys,
               const std::unordered_set<std::string>& idsInFile)
        : columns_(columns), mode_(mode), keys_(keys), idsInFile_(idsInFile) {}

    void Expect(std::size_t rows) {
        idLines_.reserve(rows);
        barcodeLines_.reserve(rows * 2);
    }

    // Whether the barcode stays with another article after the import: one the
    // file does not list, or one whose extra barcodes the file does not rewrite.
    bool KeptByAnother(const std::string& folded, const std::string& id,
                       std::string& ownerId) const {
        auto owner = keys_.barcodeOwner.find(folded);
        if (owner == keys_.barcodeOwner.end())
            return false;
        const std::string ownerFolded = data::FoldCase(owner->second.goodsId);
        // `id` is already folded, so the owner's stored id is folded before the comparison. A
        // barcode the row's own article holds is no conflict.
        if (ownerFolded == id)
            return false;
        ownerId = owner->second.goodsId;
        // These answers follow ApplyGoodsImport. An owner not in the file is never touched. A
        // stored main code survives a missing code column, because the update binds null there.
        // Stored extra barcodes are dropped only when the file has extra barcode columns.
        if (!idsInFile_.contains(ownerFolded))
            return true;
        // A column the file lacks is not rewritten: what it holds stays.
        return owner->second.extra ? columns_.barcodes.empty() : !columns_.code;
    }

    // The article of the row, or the reason it cannot be imported.
    std::variant<ImportedGoods, std::string> Check(const sheets::SheetRow& row) {
        ImportedGoods goods;
        goods.line = row.line;
        // Field checks come first and return before any key is claimed, so a row rejected for a
        // field leaves nothing in idLines_ or barcodeLines_.
        if (auto why = Text(row, columns_.goodsId, "商品编码", true, goods.goodsId))
            return *why;
        if (auto why = Text(row, columns_.name, "品名规格", true, goods.name))
            return *why;
        if (auto why = Text(row, columns_.unit, "单位", true, goods.unit))
            return *why;
        if (auto why = Barcode(row, columns_.code, goods.code))
            return *why;
        if (auto why = Amount(row, columns_.price, "进价", false, goods.price))
            return *why;
        if (auto why = Amount(row, columns_.price1, "售价", true, goods.price1))
            return *why;
        for (std::size_t column : columns_.barcodes) {
            std::string barcode;
            if (auto why = Barcode(row, column, barcode))
                return *why;
            if (!barcode.empty())
                goods.barcodes.push_back(std::move(barcode));
        }

        const std::string id = data::FoldCase(goods.goodsId);
        // One look-up per key: each is claimed as it is checked, and given back
        // when the row turns out to be rejected after all.
        auto [idAt, idFresh] = idLines_.try_emplace(id, row.line);
        // A duplicate is named by the line that claimed the id first. A row later rejected for a
        // barcode gives its id back, so the next row with that id is checked as the first.
        if (!idFresh)
            return "商品编码“" + goods.goodsId + "”与第 " + std::to_string(idAt->second) +
                   " 行重复";
        std::vector<std::unordered_map<std::string, std::size_t>::iterator> claimed;
        auto giveBack = [&] {
            for (auto at : claimed)
                barcodeLines_.erase(at);
            idLines_.erase(idAt);
        };

        std::vector<std::string> rowBarcodes;
        if (!goods.code.empty())
            rowBarcodes.push_back(goods.code);
        rowBarcodes.insert(rowBarcodes.end(), goods.barcodes.begin(), goods.barcodes.end());
        std::vector<std::string> inRow;  // folded; a row has a handful at most
        inRow.reserve(rowBarcodes.size());
        for (const std::string& barcode : rowBarcodes) {
            std::string folded = data::FoldCase(barcode);
            // A repeat inside the row is caught before the claim across rows, which would
            // otherwise report the row as duplicating its own line.
            if (std::find(inRow.begin(), inRow.end(), folded) != inRow.end()) {
                giveBack();
                return "条码“" + barcode + "”在这一行出现了两次";
            }
            inRow.push_back(folded);
            auto [at, fresh] = barcodeLines_.try_emplace(std::move(folded), row.line);
            if (!fresh) {
                giveBack();
                return "条码“" + barcode + "”与第 " + std::to_string(at->second) + " 行重复";
            }
            // Recorded before the ownership check, so giveBack also releases this barcode when
            // that check fails.
            claimed.push_back(at);
            std::string owner;
            // Only when adding or updating: Replace empties the goods file first, so no stored
            // owner survives the import.
            if (mode_ == GoodsImportMode::AddOrUpdate && KeptByAnother(at->first, id, owner)) {
                giveBack();
                return "条码“" + barcode + "”已是商品“" + owner + "”的条码";
            }
        }
        return goods;
    }

private:
    // An empty cell that is a formula with no stored result is not empty in
    // the sheet: its value is unknown, so the row cannot be taken.
    static std::optional<std::string> Uncomputed(const sheets::SheetRow& row,
                                                 const std::optional<std::size_t>& column,
                                                 const char* caption) {
        if (!column || std::find(row.formulasWithoutResult.begin(), row.formulasWithoutResult.end(),
                                 *column) == row.formulasWithoutResult.end())
            return std::nullopt;
        return std::string(caption) +
               "是一个公式，文件里没有保存它的计算结果；"
               "请在表格程序里打开这个文件，重新保存后再导入";
    }

    static std::optional<std::string> Barcode(const sheets::SheetRow& row,
                                              const std::optional<std::size_t>& column,
                                              std::string& out) {
        if (auto why = Text(row, column, "条码", false, out))
            return why;
        // Runs only on text that passed the text checks. It may turn a number with a ".0" tail
        // into its digits in place, or return why the digits are lost.
        return TakeBarcodeText(out);
    }

    static std::optional<std::string> Text(const sheets::SheetRow& row,
                                           const std::optional<std::size_t>& column,
                                           const char* caption, bool required, std::string& out) {
        if (auto why = Uncomputed(row, column, caption))
            return why;
        // Trimmed before the checks, so surrounding blanks count neither against the limit nor as
        // content.
        out = Trimmed(CellOf(row, column));
        if (required && out.empty())
            return std::string(caption) + "是空的";
        // The length is counted in characters after trimming. Any tab still present sits inside
        // the text and is refused below.
        if (CharacterCount(out) > kGoodsTextLimit) {
            return std::string(caption) + "太长（" + std::to_string(CharacterCount(out)) +
                   " 个字符，最多 " + std::to_string(kGoodsTextLimit) + " 个）";
        }
        // One line each: the names go on receipts and into one-line lists.
        if (out.find_first_of("\r\n\t") != std::string::npos)
            return std::string(caption) + "里有换行或制表符";
        return std::nullopt;
    }

    static std::optional<std::string> Amount(const sheets::SheetRow& row,
                                             const std::optional<std::size_t>& column,
                                             const char* caption, bool required, Money& out) {
        if (auto why = Uncomputed(row, column, caption))
            return why;
        const std::string text = Trimmed(CellOf(row, column));
        if (text.empty()) {
            if (required)
                return std::string(caption) + "是空的";
            // An empty optional amount becomes a default Money and is written. Only a missing
            // column leaves the stored price alone.
            out = Money();
            return std::nullopt;
        }
        std::optional<Money> amount = Money::Parse(text);
        if (!amount) {
            std::string shown = text.size() > 40 ? text.substr(0, 40) + "…" : text;
            return std::string(caption) + "“" + shown + "”不是金额";
        }
        out = *amount;
        return std::nullopt;
    }

    const GoodsSheetColumns& columns_;
    GoodsImportMode mode_;
    const GoodsFileKeys& keys_;
    const std::unordered_set<std::string>& idsInFile_;
    // Folded key mapped to the sheet line that claimed it, across every row this checker has seen.
    std::unordered_map<std::string, std::size_t> idLines_;
    std::unordered_map<std::string, std::size_t> barcodeLines_;
};

}  // namespace

// File problems come before row problems, and each row's reason is prefixed with its sheet line.
std::vector<std::string> GoodsImportCheck::ProblemLines() const {
    std::vector<std::string> lines = fileProblems;
    for (const RejectedRow& row : rejected)
        lines.push_back("第 " + std::to_string(row.line) + " 行：" + row.reason);
    return lines;
}

std::string GoodsImportCheck::UnusedColumnsLine() const {
    if (unusedColumns.empty())
        return {};
    std::string line = "未使用的列：";
    for (std::size_t i = 0; i < unusedColumns.size(); ++i)
        line += (i > 0 ? "、" : "") + unusedColumns[i];
    return line;
}

namespace {

// The named columns left out, then those with data under no heading.
std::vector<std::string> UnusedColumns(const sheets::Sheet& sheet, const FoundGoodsHeader& found) {
    std::vector<std::string> unused = found.header.unused;
    const GoodsSheetColumns& c = found.header.columns;
    const std::vector<std::string>& headings = sheet.rows[found.row].cells;
    // The width is that of the widest goods row, since data may run past the last heading.
    std::size_t width = 0;
    for (std::size_t i = found.row + 1; i < sheet.rows.size(); ++i)
        width = std::max(width, sheet.rows[i].cells.size());
    for (std::size_t column = 0; column < width; ++column) {
        // A named but unused column is already in header.unused. An unnamed one is reported only
        // when some goods row holds non-blank text in it, numbered from 1.
        const bool named = column < headings.size() && !Trimmed(headings[column]).empty();
        // Comparing with an empty optional gives false, so a missing column matches nothing.
        const bool used =
            column == c.goodsId || column == c.code || column == c.name || column == c.unit ||
            column == c.price || column == c.price1 ||
            std::find(c.barcodes.begin(), c.barcodes.end(), column) != c.barcodes.end();
        if (named || used)
            continue;
        for (std::size_t i = found.row + 1; i < sheet.rows.size(); ++i) {
            if (!Trimmed(CellOf(sheet.rows[i], column)).empty()) {
                unused.push_back("第 " + std::to_string(column + 1) + " 列（没有列名）");
                break;
            }
        }
    }
    return unused;
}

}  // namespace

GoodsImportCheck CheckGoodsImport(const sheets::Sheet& sheet, data::Connection& goods,
                                  GoodsImportMode mode) {
    GoodsImportCheck check;
    if (sheet.rows.empty()) {
        check.fileProblems.push_back("文件里没有表头，也没有商品");
        return check;
    }
    const FoundGoodsHeader found = FindGoodsHeader(sheet);
    const GoodsHeader& header = found.header;
    const std::size_t first = found.row + 1;  // the first row of goods
    // Header problems end the check before any row is read. The prefix names the sheet, when it
    // has a name, and the header's line.
    if (!header.problems.empty()) {
        const std::string where = (sheet.name.empty() ? "" : "工作表“" + sheet.name + "”") + "第 " +
                                  std::to_string(sheet.rows[found.row].line) + " 行（表头）：";
        for (const std::string& problem : header.problems)
            check.fileProblems.push_back(where + problem);
        return check;
    }
    // A file problem, so ApplyGoodsImport will refuse this check; the rest still runs and fills
    // the columns.
    if (sheet.rows.size() == first)
        check.fileProblems.push_back("文件里只有表头，没有商品");
    check.columns = header.columns;
    check.hasExtraBarcodeColumns = !header.columns.barcodes.empty();
    check.unusedColumns = UnusedColumns(sheet, found);

    GoodsFileKeys keys;
    std::unordered_set<std::string> idsInFile;
    // Replace needs no stored keys, since the goods file is emptied before writing.
    if (mode == GoodsImportMode::AddOrUpdate) {
        keys = ReadGoodsFileKeys(goods);
        // Only an article of the goods file can hold a barcode the file wants.
        if (!keys.barcodeOwner.empty())
            idsInFile.reserve(sheet.rows.size());
        // Filled only when some barcode has a stored owner, because KeptByAnother reads the set
        // only after finding one. Every goods row counts here, rejected or not, until the loop
        // below removes some.
        for (std::size_t i = first; !keys.barcodeOwner.empty() && i < sheet.rows.size(); ++i)
            idsInFile.insert(
                data::FoldCase(Trimmed(CellOf(sheet.rows[i], header.columns.goodsId))));
    }
    std::vector<std::size_t> rejectedRows;  // indexes into sheet.rows
    // Each pass starts from scratch with a new checker, because the id set it reads may have
    // shrunk.
    auto checkRows = [&] {
        check.valid.clear();
        check.rejected.clear();
        rejectedRows.clear();
        RowChecker checker(header.columns, mode, keys, idsInFile);
        checker.Expect(sheet.rows.size());
        check.valid.reserve(sheet.rows.size() - first);
        for (std::size_t i = first; i < sheet.rows.size(); ++i) {
            auto result = checker.Check(sheet.rows[i]);
            if (auto* reason = std::get_if<std::string>(&result)) {
                check.rejected.push_back({sheet.rows[i].line, std::move(*reason)});
                rejectedRows.push_back(i);
            } else {
                check.valid.push_back(std::move(std::get<ImportedGoods>(result)));
            }
        }
    };
    checkRows();
    // An article whose row is rejected is not rewritten and keeps its barcodes,
    // so no other row may take them: checked again without it until none is left.
    while (!idsInFile.empty() && !rejectedRows.empty()) {
        // An id that a valid row still writes stays in the set, even when a rejected duplicate of
        // it exists.
        std::unordered_set<std::string> written;
        for (const ImportedGoods& g : check.valid)
            written.insert(data::FoldCase(g.goodsId));
        bool dropped = false;
        for (std::size_t i : rejectedRows) {
            const std::string id =
                data::FoldCase(Trimmed(CellOf(sheet.rows[i], header.columns.goodsId)));
            // Example: the row for stored article A fails on its price, and a later row took one
            // of A's extra barcodes. Once A leaves the set, the next pass rejects that later row.
            // If that row was a stored article, its id may leave in turn.
            if (!written.contains(id) && idsInFile.erase(id) > 0)
                dropped = true;
        }
        // The set only shrinks, so the loop ends, and it stops as soon as a pass drops nothing
        // new.
        if (!dropped)
            break;
        checkRows();
    }
    return check;
}

GoodsImportResult ApplyGoodsImport(const GoodsImportCheck& check, data::Connection& goods,
                                   GoodsImportMode mode, DateTime today,
                                   const GoodsImportProgress& progress) {
    // Only file problems block the import; rejected rows are simply absent from check.valid.
    if (!check.fileProblems.empty())
        throw std::logic_error("a goods file that failed its check is not imported");
    GoodsImportResult result;
    // Everything below, the deletes included, is kept only if Commit is reached.
    data::Transaction transaction(goods);
    std::unordered_map<std::string, std::string> existing;
    if (mode == GoodsImportMode::Replace) {
        data::BulkStatement(goods, "delete from GoodsIDList").Run({});
        data::BulkStatement(goods, "delete from Goods").Run({});
    } else {
        // Folded id mapped to the stored spelling, which tells an update from an insert.
        existing = ReadGoodsFileKeys(goods).idOf;
    }
    data::BulkStatement insertGoods(
        goods,
        "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) values (?,?,?,?,?,?)");
    // Only the columns of the file are written over: a column it lacks binds
    // null and keeps the stored value.
    const bool hasCode = check.columns.code.has_value();
    // Name, unit and price1 are always written: they are required, so every valid row has them.
    const bool hasPrice = check.columns.price.has_value();
    data::BulkStatement updateGoods(goods,
                                    "update Goods set Code=coalesce(?, Code), GdsName=?, Unit=?, "
                                    "Price=coalesce(?, Price), Price1=? where GoodsID=?");
    data::BulkStatement dropBarcodes(goods, "delete from GoodsIDList where GoodsID=?");
    data::BulkStatement insertBarcode(
        goods, "insert into GoodsIDList (GoodsBarID, GoodsID, Type, Optime) values (?,?,0,?)");
    // Every barcode written by this import carries today's date without its time.
    const data::Value day(today.DateOnly());

    const std::size_t total = check.valid.size();
    for (std::size_t i = 0; i < total; ++i) {
        // Asked every 2000 articles with the share done. Answering false resets the counts and
        // returns before Commit.
        if (progress && i % 2000 == 0 && !progress(static_cast<double>(i) / total)) {
            result = {};
            result.cancelled = true;
            return result;  // the transaction rolls back
        }
        const ImportedGoods& g = check.valid[i];
        // A file id that differs from a stored one only in what FoldCase folds updates the stored
        // article.
        auto stored = existing.find(data::FoldCase(g.goodsId));
        const bool update = stored != existing.end();
        if (update) {
            // The stored spelling of the id stays, as every ticket line refers to it.
            updateGoods.Run({hasCode ? data::Value(g.code) : data::Value(), g.name, g.unit,
                             hasPrice ? data::Value(g.price) : data::Value(), g.price1,
                             stored->second});
            ++result.updated;
        } else {
            // In Replace mode every row lands here, since existing stays empty.
            insertGoods.Run({g.goodsId, g.code, g.name, g.unit, g.price, g.price1});
            ++result.added;
        }
        // Without extra barcode columns, an updated article keeps its stored extra barcodes.
        if (update && !check.hasExtraBarcodeColumns)
            continue;
        const std::string& id = update ? stored->second : g.goodsId;
        // Stored extra barcodes are replaced as a whole; a new article has none to drop.
        if (update)
            dropBarcodes.Run({id});
        for (const std::string& barcode : g.barcodes)
            insertBarcode.Run({barcode, id, day});
    }
    // A last chance to cancel, after every row is written but before anything is committed.
    if (progress && !progress(1.0)) {
        result = {};
        result.cancelled = true;
        return result;
    }
    transaction.Commit();
    return result;
}

}  // namespace pos
