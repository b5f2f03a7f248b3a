#pragma once

#include <filesystem>

#include "sheets/sheet_file.h"

namespace pos {

namespace data {
class Connection;
}

// The whole goods file as one sheet: the header, then one row per article in
// the goods file's order with its extra barcodes in the order they were
// written (as many 条码n columns as the article with the most has). Ids and
// barcodes are text, so leading zeros stay; amounts are numbers, exact.
sheets::NamedSheet GoodsSheet(data::Connection& goods);

// Writes GoodsSheet to the file; its ending chooses the format (".xlsx" or CSV,
// the latter in `encoding`). Returns the number of articles written. Throws
// sheets::SheetError, also for a GBK file of an article whose text GBK cannot
// hold, naming it: nothing is written then.
std::size_t ExportGoods(data::Connection& goods, const std::filesystem::path& file,
                        sheets::CsvEncoding encoding = sheets::CsvEncoding::Utf8);

}  // namespace pos
