#include "sheets/csv_parser.h"

#include <new>
#include <string>

namespace pos::sheets {
namespace {

// libcsv drops spaces and tabs around unquoted fields unless told nothing is a space.
int NoSpace(unsigned char) {
    return 0;
}

// libcsv grows a field's buffer by this much at a time (its own 128 bytes
// copy a field of 1 MiB some 8000 times over, which took seconds).
constexpr std::size_t kFieldBufferStep = 64u << 10;

}  // namespace

CsvParser::CsvParser(char separator, std::size_t maxField, SheetBuilder& builder)
    : builder_(builder), maxField_(maxField) {
    if (csv_init(&parser_, 0) != 0)
        throw std::bad_alloc();
    csv_set_delim(&parser_, static_cast<unsigned char>(separator));
    csv_set_space_func(&parser_, NoSpace);
    csv_set_blk_size(&parser_, kFieldBufferStep);
}

CsvParser::~CsvParser() {
    csv_free(&parser_);
}

void CsvParser::OnField(void* text, std::size_t size, void* data) {
    auto* self = static_cast<CsvParser*>(data);
    if (self->failure_)
        return;
    try {
        if (!self->builder_.RowOpen())
            throw std::logic_error("a CSV field came outside a record");
        if (size > self->maxField_)
            self->RefuseLongField();
        self->builder_.AppendCell(text == nullptr ? std::string()
                                                  : std::string(static_cast<char*>(text), size));
    } catch (...) {
        self->failure_ = std::current_exception();
    }
}

void CsvParser::OnRecord(int, void* data) {
    auto* self = static_cast<CsvParser*>(data);
    if (self->failure_)
        return;
    try {
        self->builder_.EndRow(self->shareRead_);
    } catch (...) {
        self->failure_ = std::current_exception();
    }
}

void CsvParser::RefuseLongField() const {
    throw SheetError(LineMessage(builder_.RowLine(),
                                 "从这一行开始有一个超过 1 MiB 的格子，这不是商品或销售表格的内容。"
                                 "可能是某个双引号没有配对，请检查这一行。"));
}

void CsvParser::Rethrow() {
    if (failure_)
        std::rethrow_exception(failure_);
}

void CsvParser::Feed(std::string_view text, double shareRead) {
    shareRead_ = shareRead;
    const std::size_t parsed =
        csv_parse(&parser_, text.data(), text.size(), OnField, OnRecord, this);
    Rethrow();
    if (parsed != text.size())
        throw std::bad_alloc();  // the only failure libcsv has without strict mode
    // The field read so far, and perhaps its closing quote: past the limit
    // by more than that quote, the field is too long whatever follows.
    if (parser_.entry_pos > maxField_ + 1)
        RefuseLongField();
}

void CsvParser::Finish() {
    // A line break ends any record, except one inside a quoted field: that
    // tells a quote left open (libcsv tells it only in strict mode, which
    // would also refuse a quote inside an unquoted field).
    if (builder_.RowOpen())
        Feed("\n", 1.0);
    if (builder_.RowOpen()) {
        throw SheetError(LineMessage(builder_.RowLine(),
                                     "这一行开始的引号一直到文件末尾都没有配对的结束引号。"
                                     "请检查这一行的双引号。"));
    }
    csv_fini(&parser_, OnField, OnRecord, this);
    Rethrow();
}

}  // namespace pos::sheets
