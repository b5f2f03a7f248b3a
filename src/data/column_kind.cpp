#include "data/column_kind.h"

#include <strings.h>

#include <string>

namespace pos::data {
namespace {

struct Entry {
    const char* name;
    ColumnKind kind;
};
constexpr Entry kKinds[] = {
    {"TEXT", ColumnKind::Text},         {"CURRENCY", ColumnKind::Currency},
    {"FLOAT", ColumnKind::Float},       {"INTEGER", ColumnKind::Integer},
    {"DATETIME", ColumnKind::DateTime}, {"BOOLEAN", ColumnKind::Boolean},
};

}  // namespace

std::optional<ColumnKind> KindFromDeclaredType(std::string_view declaredType) {
    std::string type(declaredType);
    // A declaration may carry more words ("TEXT COLLATE NOCASE" is not a type,
    // but be lenient with "TEXT(50)" and the like).
    std::size_t end = type.find_first_of(" (");
    if (end != std::string::npos)
        type.resize(end);
    for (const auto& e : kKinds) {
        if (strcasecmp(type.c_str(), e.name) == 0)
            return e.kind;
    }
    return std::nullopt;
}

std::string_view DeclaredTypeOf(ColumnKind kind) {
    for (const auto& e : kKinds) {
        if (e.kind == kind)
            return e.name;
    }
    return "TEXT";
}

}  // namespace pos::data
