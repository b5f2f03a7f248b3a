/*
 * Reads the workbook's shared string table by streaming its zip entry through an XML reader into a
 * handler that collects each <si> item's text, with RichText joining the pieces inside one item.
 * The running byte total and item count are checked against the sheet limits as each item closes,
 * so an oversized table stops the read early.
 */
#include "sheets/shared_strings.h"

#include "sheets/rich_text.h"
#include "sheets/sheet.h"
#include "sheets/sheet_builder.h"
#include "sheets/xml_reader.h"

namespace pos::sheets {
namespace {

class SharedStringsHandler : public XmlHandler {
public:
    void Start(std::string_view name, const char**) override {
        if (name == "si") {
            inItem_ = true;
            text_.Clear();
        } else if (inItem_) {
            text_.Start(name);
        }
    }
    void End(std::string_view name) override {
        if (name == "si" && inItem_) {
            inItem_ = false;
            std::string item = text_.Take();
            // bytes_ sums the text of all items so far: items of 300 MiB and then 250 MiB pass the
            // 512 MiB limit on the second and throw.
            bytes_ += item.size();
            // Cells share these, but each cell that uses one holds a copy:
            // the table itself stays within what a sheet may hold.
            if (bytes_ > kMaxTextBytes || strings_.size() >= kMaxCells)
                throw SheetError("这个 .xlsx 文件的文字表太大，不是商品或销售表格，不读它。");
            strings_.push_back(std::move(item));
        } else if (inItem_) {
            text_.End(name);
        }
    }
    void Text(std::string_view text) override {
        if (inItem_)
            text_.Text(text);
    }
    std::vector<std::string> Take() { return std::move(strings_); }

private:
    std::vector<std::string> strings_;
    RichText text_;
    bool inItem_ = false;
    std::size_t bytes_ = 0;
};

}  // namespace

std::vector<std::string> ReadSharedStrings(const ZipArchive& archive, const std::string& path,
                                           const std::function<void(std::size_t)>& onBytes) {
    // An empty path or a missing entry gives an empty table; an "s" cell then fails its index
    // check in WorksheetHandler.
    if (path.empty() || !archive.EntrySize(path))
        return {};
    SharedStringsHandler handler;
    XmlReader reader(handler, path);
    archive.Stream(path, [&](std::string_view bytes) {
        reader.Feed(bytes);
        onBytes(bytes.size());
    });
    reader.Finish();
    return handler.Take();
}

}  // namespace pos::sheets
