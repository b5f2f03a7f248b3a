#include "data/jet_dialect.h"

#include <charconv>
#include <limits>
#include <regex>

namespace pos::data {
namespace {

// Identifier bytes: ASCII letters, digits, underscore, and every byte of a
// multi-byte UTF-8 character (Chinese names are written unquoted).
const std::string kIdent = "[A-Za-z0-9_\\x80-\\xff]+";

const std::regex& DeleteStar() {
    static const std::regex re("^\\s*delete\\s+\\*\\s+from\\s+", std::regex::icase);
    return re;
}
const std::regex& SelectTop() {
    static const std::regex re("^\\s*select\\s+top\\s+([0-9]+)\\s+", std::regex::icase);
    return re;
}
const std::regex& SelectInto() {
    static const std::regex re("^\\s*select\\s+(top\\s+([0-9]+)\\s+)?\\*\\s+into\\s+(" + kIdent +
                                   ")\\s+from\\s+(" + kIdent + ")\\s*;?\\s*$",
                               std::regex::icase);
    return re;
}
const std::regex& SelectStarFromOneTable() {
    static const std::regex re(
        "^\\s*select\\s+\\*\\s+from\\s+(" + kIdent + ")(\\s+(where|order)\\b.*|\\s*)$",
        std::regex::icase);
    return re;
}
const std::regex& TableNames() {
    static const std::regex re("\\b(from|join|into|update|table)\\s+(" + kIdent + ")",
                               std::regex::icase);
    return re;
}
// "\s*(?:\)\s*)?" rather than "\s*\)?\s*": the same texts, but two blank runs
// side by side made a long run of blanks take quadratic time per name.
const std::regex& Comparisons() {
    static const std::regex re(
        "(" + kIdent + ")\\s*(?:\\)\\s*)?(<=|>=|<>|=|<|>|\\blike\\b)\\s*:([A-Za-z0-9_]+)",
        std::regex::icase);
    return re;
}
const std::regex& DropTable() {
    static const std::regex re("^\\s*drop\\s+table\\b", std::regex::icase);
    return re;
}
const std::regex& StartsWithSelect() {
    static const std::regex re("^\\s*select\\b", std::regex::icase);
    return re;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                          s.back() == '\r' || s.back() == ';')) {
        s.pop_back();
    }
    return s;
}

// The N of "top N" as a row limit. A count past what a long holds limits
// nothing, as no table has that many rows; it must not throw.
long TopCount(const std::string& digits) {
    long n = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec ==
        std::errc::result_out_of_range)
        return std::numeric_limits<long>::max();
    return n;
}

}  // namespace

TranslatedStatement TranslateJet(const std::string& text) {
    TranslatedStatement out;
    std::smatch m;

    for (auto it = std::sregex_iterator(text.begin(), text.end(), TableNames());
         it != std::sregex_iterator(); ++it) {
        out.tables.push_back((*it)[2].str());
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), Comparisons());
         it != std::sregex_iterator(); ++it) {
        out.parameterColumns[Lower((*it)[3].str())] = (*it)[1].str();
    }

    if (std::regex_match(text, m, SelectInto())) {
        out.kind = TranslatedStatement::Kind::SelectInto;
        out.intoTarget = m[3].str();
        out.intoSource = m[4].str();
        if (m[2].matched)
            out.intoLimit = TopCount(m[2].str());
        out.changesSchema = true;
        return out;
    }

    std::string sql = text;
    if (std::regex_search(sql, m, DeleteStar())) {
        sql = "delete from " + m.suffix().str();
    }
    std::optional<std::string> limit;
    if (std::regex_search(sql, m, SelectTop())) {
        limit = m[1].str();
        sql = "select " + m.suffix().str();
    }
    sql = TrimRight(sql);
    bool isQuery = std::regex_search(sql, StartsWithSelect());
    if (isQuery && std::regex_match(sql, m, SelectStarFromOneTable())) {
        out.editableTable = m[1].str();
        sql =
            std::string("select rowid as ") + kRowIdColumn + ", * from " + m[1].str() + m[2].str();
    }
    if (limit)
        sql += " limit " + *limit;
    out.sql = sql;
    out.kind = isQuery ? TranslatedStatement::Kind::Query : TranslatedStatement::Kind::Command;
    out.changesSchema = std::regex_search(sql, DropTable());
    return out;
}

}  // namespace pos::data
