#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "common/money.h"

namespace pos::data {

class Connection;
struct PreparedStatement;

// One use of a prepared statement of plain SQLite text, kept by its
// connection per text so a statement run at every scan is prepared once.
// Parameters (?1, ?2, …) are bound by type in the forms the station's columns
// hold: money as whole ten-thousandths, date-times as "yyyy-MM-dd HH:mm:ss",
// booleans as 0/1. Columns are read by position in the type asked for, the way
// the station reads every stored form of it. The statement is reset when the
// use ends; a second use of the same text while one is open is a fault of the
// program (std::logic_error), as its rows would be lost midway.
class Statement {
public:
    Statement(Connection& connection, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    // Else a literal would take the bool overload.
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, Money amount);
    Statement& Bind(int index, double number);
    Statement& Bind(int index, std::int64_t number);
    Statement& Bind(int index, int number) { return Bind(index, std::int64_t{number}); }
    Statement& Bind(int index, DateTime at);
    Statement& Bind(int index, bool flag);
    Statement& BindNull(int index);

    // Moves to the next row: false once there is none. Throws DatabaseError.
    bool Step();
    // Runs to the end; the number of rows changed. Throws DatabaseError.
    int Run();

    bool IsNull(int column) const;
    std::string Text(int column) const;  // null: ""
    Money MoneyAt(int column) const;     // null: zero
    double Float(int column) const;      // null: 0
    std::int64_t Integer(int column) const;
    DateTime DateTimeAt(int column) const;
    bool Flag(int column) const;

private:
    PreparedStatement& prepared_;
    sqlite3_stmt* stmt_;
};

}  // namespace pos::data
