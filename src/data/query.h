#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace pos::data {

class Connection;
struct PreparedStatement;
struct ResultColumns;

// A query object as the windows use it: set the SQL text and named
// parameters, then Open() a result (held in memory, browsed with
// First/Next/Prior) or Exec() a statement. A result of "select * from T"
// can be appended to, edited and deleted from, row by row.
class Query {
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& GetConnection() const { return connection_; }

    void Close();
    void SetSql(std::string text);  // closes the query; parameters are kept by name
    const std::string& Sql() const { return sql_; }
    void SetParam(std::string_view name, Value value);
    void ClearParams() { params_.clear(); }

    // A result read a little at a time as the cursor moves, for lists that may
    // be long (every settled ticket): opening costs the first rows only.
    // RecordCount() and Last() read the rest. Set before Open().
    void SetFetchOnDemand(bool onDemand) { fetchOnDemand_ = onDemand; }

    void Open();
    // Runs a statement without a result; returns the number of rows changed.
    int Exec();

    State GetState() const { return state_; }
    bool IsOpen() const { return state_ != State::Inactive; }
    int RecordCount() const;
    bool IsEmpty() const { return rows_.empty(); }
    // Rows read so far; all of them unless reading on demand.
    int FetchedCount() const { return static_cast<int>(rows_.size()); }
    int RecNo() const { return rows_.empty() ? 0 : static_cast<int>(current_) + 1; }
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves to the 1-based row number.
    void MoveTo(int recNo);

    const std::vector<std::string>& FieldNames() const;
    bool HasField(std::string_view name) const;
    // The named field of the current row; a null value when there is no row.
    // Throws DatabaseError for a name the result does not have.
    const Value& FieldByName(std::string_view name) const;
    const Value& FieldAt(int column) const;
    // A field of a row already read (0-based, below FetchedCount()), without
    // moving the cursor: lists show the rows read so far this way.
    const Value& FieldOfRow(int row, std::string_view name) const;

    void Append();
    void Edit();
    void SetField(std::string_view name, Value value);
    void Post();
    void Cancel();
    // Deletes the current row from its table and from the result.
    void Delete();

private:
    int ColumnIndex(std::string_view name) const;
    void RequireOpen() const;
    // Reads up to n more rows of an on-demand result; false when none came.
    bool FetchMore(std::size_t n) const;
    void FetchAll() const;
    void ReadRow(const PreparedStatement& p) const;
    void RequireEditable() const;
    void BindParameters(PreparedStatement& p);

    Connection& connection_;
    std::string sql_;
    std::map<std::string, Value> params_;

    State state_ = State::Inactive;
    std::string table_;  // editable table, empty when read-only
    std::shared_ptr<const ResultColumns> columns_;
    // Read lazily by an on-demand result, hence mutable.
    mutable std::vector<std::vector<Value>> rows_;
    mutable std::vector<std::int64_t> rowIds_;
    mutable std::unique_ptr<PreparedStatement> pending_;  // rows still to read
    bool fetchOnDemand_ = false;
    std::size_t current_ = 0;
    bool eof_ = true;
    bool bof_ = true;

    std::vector<Value> editBuffer_;
    std::vector<bool> assigned_;
};

}  // namespace pos::data
