#include "data/jet_dialect.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

namespace pos::data {
namespace {

// The statement texts are read with a small scanner made of plain loops rather than regular
// expressions: the library's matcher recursed once per character, so a long statement ran out
// of stack. Every step below is bounded by the bytes it reads, and no step is retried from
// further back, so a translation takes time linear in the text's length.

// Blanks: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What whole words are made of, so that "from" is a keyword in "x from y" but not in "a_from y".
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// Name characters: word characters and every byte of a multi-byte UTF-8 character (Chinese
// names are written unquoted). Those bytes are not word characters, so in "商品from x" the
// word "from" still stands on its own.
bool IsNameChar(char c) {
    return IsWordChar(c) || static_cast<unsigned char>(c) >= 0x80;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A read position in a statement text. A step that does not find what it looks for leaves the
// position where it was.
class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

    std::size_t At() const { return at_; }
    bool AtEnd() const { return at_ == text_.size(); }
    std::string_view Rest() const { return text_.substr(at_); }

    // True when the character before the position is not a word character.
    bool AfterNonWord() const { return at_ == 0 || !IsWordChar(text_[at_ - 1]); }
    // True when the character at the position is not a word character.
    bool BeforeNonWord() const { return AtEnd() || !IsWordChar(text_[at_]); }

    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text_[at_]))
            ++at_;
    }
    // One blank or more.
    bool Blanks() {
        const std::size_t start = at_;
        SkipBlanks();
        return at_ > start;
    }
    bool Char(char c) {
        if (AtEnd() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    // `text` exactly, e.g. an operator.
    bool Symbol(std::string_view text) {
        if (text_.substr(at_, text.size()) != text)
            return false;
        at_ += text.size();
        return true;
    }
    // `word` (given in lower case) in any case, whatever follows it.
    bool Word(std::string_view word) {
        if (text_.size() - at_ < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (LowerAscii(text_[at_ + i]) != word[i])
                return false;
        }
        at_ += word.size();
        return true;
    }
    // `word` standing on its own: no word character on either side.
    bool WholeWord(std::string_view word) {
        const std::size_t start = at_;
        if (AfterNonWord() && Word(word) && BeforeNonWord())
            return true;
        at_ = start;
        return false;
    }
    // The longest run of name characters from here; empty when there is none.
    std::string_view Name() { return RunOf(IsNameChar); }
    // The longest run of letters, digits and underscores from here.
    std::string_view WordRun() { return RunOf(IsWordChar); }
    std::string_view Digits() { return RunOf(IsDigit); }

private:
    std::string_view RunOf(bool (*accepts)(char)) {
        const std::size_t start = at_;
        while (!AtEnd() && accepts(text_[at_]))
            ++at_;
        return text_.substr(start, at_ - start);
    }

    std::string_view text_;
    std::size_t at_;
};

std::string Lower(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

// Every name after from / join / into / update / table, left to right, repeats kept. A name is
// taken whole and the search goes on after it, so in "from into x" the table is "into", and a
// keyword inside a name taken ("from 商品from x") starts nothing.
std::vector<std::string> TableNames(std::string_view text) {
    static constexpr std::string_view kKeywords[] = {"from", "join", "into", "update", "table"};
    std::vector<std::string> tables;
    std::size_t at = 0;
    while (at < text.size()) {
        Cursor c(text, at);
        bool keyword = false;
        if (c.AfterNonWord()) {
            for (std::string_view k : kKeywords) {
                if (c.Word(k)) {
                    keyword = true;
                    break;
                }
            }
        }
        if (!keyword) {
            ++at;
            continue;
        }
        if (c.Blanks()) {
            std::string_view name = c.Name();
            if (!name.empty())
                tables.emplace_back(name);
        }
        // Nothing starts inside the keyword or the blanks after it.
        at = c.At();
    }
    return tables;
}

struct Comparison {
    std::string_view column;
    std::string_view parameter;
    std::size_t end = 0;
};

// Blanks, then ":p" with p made of letters, digits and underscores; p, or empty.
std::string_view Parameter(Cursor& c) {
    const Cursor start = c;
    c.SkipBlanks();
    if (c.Char(':')) {
        std::string_view name = c.WordRun();
        if (!name.empty())
            return name;
    }
    c = start;
    return {};
}

// "column <op> :p" for the run of name characters text[start, end): <op> is <=, >=, <>, =, <, >
// or the word like, blanks may stand around it, and a closing parenthesis may follow the column,
// as in "(a ) >= :p".
std::optional<Comparison> ComparisonAfter(std::string_view text, std::size_t start,
                                          std::size_t end) {
    static constexpr std::string_view kOperators[] = {"<=", ">=", "<>", "=", "<", ">"};
    Cursor c(text, end);
    c.SkipBlanks();
    if (c.Char(')'))
        c.SkipBlanks();
    bool isOperator = c.WholeWord("like");
    for (std::size_t i = 0; !isOperator && i < std::size(kOperators); ++i)
        isOperator = c.Symbol(kOperators[i]);
    if (isOperator) {
        std::string_view parameter = Parameter(c);
        if (!parameter.empty())
            return Comparison{text.substr(start, end - start), parameter, c.At()};
    }
    // "商品like :p": a run of name characters may end in the word like, which stands on its own
    // when a Chinese character comes before it, and the column is what precedes it.
    if (end - start > 4) {
        const std::size_t likeAt = end - 4;
        Cursor like(text, likeAt);
        if (!IsWordChar(text[likeAt - 1]) && like.WholeWord("like")) {
            std::string_view parameter = Parameter(like);
            if (!parameter.empty())
                return Comparison{text.substr(start, likeAt - start), parameter, like.At()};
        }
    }
    return std::nullopt;
}

// Parameter (lower case) -> the column it is compared with; a later comparison wins. The search
// goes on after each comparison found. A comparison starts where a run of name characters
// starts: one that fits from inside a run also fits from its start.
std::map<std::string, std::string> ParameterColumns(std::string_view text) {
    std::map<std::string, std::string> columns;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!IsNameChar(text[at])) {
            ++at;
            continue;
        }
        Cursor c(text, at);
        c.Name();
        if (std::optional<Comparison> found = ComparisonAfter(text, at, c.At())) {
            columns[Lower(found->parameter)] = std::string(found->column);
            at = found->end;
        } else {
            at = c.At();
        }
    }
    return columns;
}

struct SelectInto {
    std::optional<std::string_view> top;
    std::string_view target;
    std::string_view source;
};

// The whole text is "select [top N] * into Target from Source", then blanks and one ';' at most.
std::optional<SelectInto> MatchSelectInto(std::string_view text) {
    SelectInto into;
    Cursor c(text);
    c.SkipBlanks();
    if (!c.Word("select") || !c.Blanks())
        return std::nullopt;
    Cursor top = c;
    if (top.Word("top") && top.Blanks()) {
        std::string_view digits = top.Digits();
        if (!digits.empty() && top.Blanks()) {
            into.top = digits;
            c = top;
        }
    }
    if (!c.Char('*') || !c.Blanks() || !c.Word("into") || !c.Blanks())
        return std::nullopt;
    into.target = c.Name();
    if (into.target.empty() || !c.Blanks() || !c.Word("from") || !c.Blanks())
        return std::nullopt;
    into.source = c.Name();
    if (into.source.empty())
        return std::nullopt;
    c.SkipBlanks();
    c.Char(';');
    c.SkipBlanks();
    if (!c.AtEnd())
        return std::nullopt;
    return into;
}

// What follows "delete * from" and its blanks at the start of the text.
std::optional<std::string_view> AfterDeleteStarFrom(std::string_view text) {
    Cursor c(text);
    c.SkipBlanks();
    if (c.Word("delete") && c.Blanks() && c.Char('*') && c.Blanks() && c.Word("from") && c.Blanks())
        return c.Rest();
    return std::nullopt;
}

struct SelectTop {
    std::string_view count;
    std::string_view rest;  // after "select top N" and its blanks
};

std::optional<SelectTop> MatchSelectTop(std::string_view text) {
    Cursor c(text);
    c.SkipBlanks();
    if (!c.Word("select") || !c.Blanks() || !c.Word("top") || !c.Blanks())
        return std::nullopt;
    std::string_view count = c.Digits();
    if (count.empty() || !c.Blanks())
        return std::nullopt;
    return SelectTop{count, c.Rest()};
}

bool StartsWithSelect(std::string_view sql) {
    Cursor c(sql);
    c.SkipBlanks();
    return c.WholeWord("select");
}

struct OneTable {
    std::string_view table;
    std::string_view rest;  // blanks, or a where or order clause
};

// "select * from T" alone or followed by a where or order clause: the rows come from T alone,
// so they can be edited. A clause may go on over several lines.
std::optional<OneTable> MatchSelectStarFromOneTable(std::string_view sql) {
    Cursor c(sql);
    c.SkipBlanks();
    if (!c.Word("select") || !c.Blanks() || !c.Char('*') || !c.Blanks() || !c.Word("from") ||
        !c.Blanks())
        return std::nullopt;
    OneTable one;
    one.table = c.Name();
    if (one.table.empty())
        return std::nullopt;
    one.rest = c.Rest();
    if (!c.Blanks())
        return one.rest.empty() ? std::optional<OneTable>(one) : std::nullopt;
    if (c.AtEnd() || c.WholeWord("where") || c.WholeWord("order"))
        return one;
    return std::nullopt;
}

bool StartsWithDropTable(std::string_view sql) {
    Cursor c(sql);
    c.SkipBlanks();
    return c.Word("drop") && c.Blanks() && c.WholeWord("table");
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                          s.back() == '\r' || s.back() == ';')) {
        s.pop_back();
    }
    return s;
}

// The N of "top N" as a row limit. A count past what a long holds limits nothing, as no table
// has that many rows; it must not throw.
long TopCount(std::string_view digits) {
    long n = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec ==
        std::errc::result_out_of_range)
        return std::numeric_limits<long>::max();
    return n;
}

// The N of "top N" for a LIMIT clause, as written; SQLite refuses a limit past 64 bits, so such
// a count becomes the largest it takes.
std::string LimitText(std::string_view digits) {
    std::int64_t n = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec ==
        std::errc::result_out_of_range)
        return std::to_string(std::numeric_limits<std::int64_t>::max());
    return std::string(digits);
}

}  // namespace

TranslatedStatement TranslateJet(const std::string& text) {
    TranslatedStatement out;
    out.tables = TableNames(text);
    out.parameterColumns = ParameterColumns(text);

    if (std::optional<SelectInto> into = MatchSelectInto(text)) {
        out.kind = TranslatedStatement::Kind::SelectInto;
        out.intoTarget = into->target;
        out.intoSource = into->source;
        if (into->top)
            out.intoLimit = TopCount(*into->top);
        out.changesSchema = true;
        return out;
    }

    std::string sql = text;
    if (std::optional<std::string_view> rest = AfterDeleteStarFrom(sql)) {
        sql = "delete from " + std::string(*rest);
    }
    std::optional<std::string> limit;
    if (std::optional<SelectTop> top = MatchSelectTop(sql)) {
        limit = LimitText(top->count);
        sql = "select " + std::string(top->rest);
    }
    sql = TrimRight(std::move(sql));
    const bool isQuery = StartsWithSelect(sql);
    if (std::optional<OneTable> one = isQuery ? MatchSelectStarFromOneTable(sql) : std::nullopt) {
        out.editableTable = one->table;
        std::string editable = std::string("select rowid as ") + kRowIdColumn + ", * from ";
        editable.append(one->table).append(one->rest);
        sql = std::move(editable);
    }
    if (limit)
        sql += " limit " + *limit;
    out.sql = std::move(sql);
    out.kind = isQuery ? TranslatedStatement::Kind::Query : TranslatedStatement::Kind::Command;
    out.changesSchema = StartsWithDropTable(out.sql);
    return out;
}

}  // namespace pos::data
