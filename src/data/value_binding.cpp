/*
 * Moves Values between the program and SQLite statements. BindValue can first bring a value to a
 * column kind through ConvertToKind, then binds it in its stored form. ReadColumn turns a result
 * column back into a Value, either in a given kind or by SQLite's own storage type. Money travels
 * as an integer count of units, date-times as StorageText, and booleans as 0 or 1. Bind failures
 * become engine errors through ThrowEngineFailure.
 */
#include "data/value_binding.h"

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "data/database_error.h"
#include "data/sqlite_handle.h"

namespace pos::data {
namespace {

bool IsEmptyText(const Value& v) {
    const auto* s = std::get_if<std::string>(&v.Raw());
    // A text of spaces only, or an empty one, counts as empty; a value that is not text never
    // does.
    return s != nullptr && s->find_first_not_of(' ') == std::string::npos;
}

std::string ColumnText(sqlite3_stmt* stmt, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so embedded
    // zero bytes are kept; a null pointer gives an empty string.
    return p != nullptr ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
                        : std::string();
}

void Check(sqlite3_stmt* stmt, int rc) {
    if (rc != SQLITE_OK) {
        ThrowEngineFailure(sqlite3_db_handle(stmt), rc, sqlite3_errmsg(sqlite3_db_handle(stmt)),
                           sqlite3_sql(stmt));
    }
}

}  // namespace

Value ConvertToKind(const Value& value, ColumnKind kind) {
    if (value.IsNull())
        return value;
    // An empty or blank text bound for a non-text column becomes null before conversion, so "" in
    // a currency field binds NULL rather than failing to parse.
    if (kind != ColumnKind::Text && IsEmptyText(value))
        return Value();
    switch (kind) {
        case ColumnKind::Text:
            return Value(value.AsText());
        case ColumnKind::Currency:
            return Value(value.AsMoney());
        case ColumnKind::Float:
            return Value(value.AsFloat());
        case ColumnKind::Integer: {
            std::int64_t i = value.AsInteger();
            // Keeps integer columns within 32 bits: "3000000000" throws ConversionError instead of
            // being stored.
            if (i > INT32_MAX || i < INT32_MIN) {
                throw ConversionError("\"" + value.AsText() + "\" 超出整数范围");
            }
            return Value(static_cast<long long>(i));
        }
        case ColumnKind::DateTime:
            return Value(value.AsDateTime());
        case ColumnKind::Boolean:
            return Value(value.AsBool());
    }
    return value;
}

void BindValue(sqlite3_stmt* stmt, int index, const Value& original,
               std::optional<ColumnKind> kind) {
    Value value = kind ? ConvertToKind(original, *kind) : original;
    const auto& raw = value.Raw();
    if (std::holds_alternative<std::monostate>(raw)) {
        Check(stmt, sqlite3_bind_null(stmt, index));
    } else if (const auto* s = std::get_if<std::string>(&raw)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because value and text are
        // locals that end when BindValue returns.
        Check(stmt, sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()),
                                      SQLITE_TRANSIENT));
    } else if (const auto* m = std::get_if<Money>(&raw)) {
        // Money binds its raw units, the same integer that ReadColumn turns back into money with
        // Money::FromUnits.
        Check(stmt, sqlite3_bind_int64(stmt, index, m->Units()));
    } else if (const auto* d = std::get_if<double>(&raw)) {
        Check(stmt, sqlite3_bind_double(stmt, index, *d));
    } else if (const auto* i = std::get_if<std::int64_t>(&raw)) {
        Check(stmt, sqlite3_bind_int64(stmt, index, *i));
    } else if (const auto* t = std::get_if<DateTime>(&raw)) {
        std::string text = t->StorageText();
        Check(stmt, sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT));
    } else if (const auto* b = std::get_if<bool>(&raw)) {
        Check(stmt, sqlite3_bind_int(stmt, index, *b ? 1 : 0));
    }
}

Value ReadColumn(sqlite3_stmt* stmt, int i, std::optional<ColumnKind> kind) {
    int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL)
        return Value();
    // Without a kind the value follows SQLite's storage class, and anything that is neither
    // integer nor float comes back as text.
    if (!kind) {
        switch (type) {
            case SQLITE_INTEGER:
                return Value(static_cast<long long>(sqlite3_column_int64(stmt, i)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(stmt, i));
            default:
                return Value(ColumnText(stmt, i));
        }
    }
    switch (*kind) {
        case ColumnKind::Text:
            return Value(ColumnText(stmt, i));
        case ColumnKind::Currency:
            // Currency accepts three stored forms: integer units, a float rounded to the nearest
            // unit (1234.6 gives 1235 units), or text parsed by ToMoney.
            if (type == SQLITE_INTEGER)
                return Value(Money::FromUnits(sqlite3_column_int64(stmt, i)));
            if (type == SQLITE_FLOAT) {
                return Value(Money::FromUnits(std::llround(sqlite3_column_double(stmt, i))));
            }
            return Value(ToMoney(ColumnText(stmt, i)));
        case ColumnKind::Float:
            if (type == SQLITE_TEXT)
                return Value(ToFloat(ColumnText(stmt, i)));
            return Value(sqlite3_column_double(stmt, i));
        case ColumnKind::Integer:
            if (type == SQLITE_TEXT)
                return Value(static_cast<long long>(ToInteger(ColumnText(stmt, i))));
            return Value(static_cast<long long>(sqlite3_column_int64(stmt, i)));
        // The column is read as text whatever its storage, and anything DateTime::Parse rejects
        // throws.
        case ColumnKind::DateTime: {
            std::string text = ColumnText(stmt, i);
            auto t = DateTime::Parse(text);
            if (!t)
                throw ConversionError("\"" + text + "\" 不是有效的日期时间");
            return Value(*t);
        }
        case ColumnKind::Boolean:
            // Any non-zero integer reading is true; a text column goes through
            // sqlite3_column_int64's own conversion.
            return Value(sqlite3_column_int64(stmt, i) != 0);
    }
    return Value();
}

}  // namespace pos::data
