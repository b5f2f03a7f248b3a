/*
 * Deletes the settled tickets that a caller's query selects, inside one Transaction: each found
 * header's lines are deleted by its ticket number, then the caller's delete removes the headers,
 * and only after that is the transaction committed.
 */
#include "data/ticket_deletion.h"

#include "data/query.h"
#include "data/transaction.h"

namespace pos::data {

int DeleteSettledTickets(Connection& sales, const std::string& selectHeaders,
                         const std::string& deleteHeaders,
                         const std::map<std::string, Value>& params) {
    Transaction transaction(sales);
    Query headers(sales);
    headers.SetSql(selectHeaders);
    for (const auto& [name, value] : params)
        headers.SetParam(name, value);
    headers.Open();
    Query lines(sales);
    lines.SetSql("delete from tick where 发票编号=:x");
    for (headers.First(); !headers.Eof(); headers.Next()) {
        lines.SetParam("x", headers.FieldByName("发票编号"));
        lines.Exec();
    }
    Query remove(sales);
    remove.SetSql(deleteHeaders);
    for (const auto& [name, value] : params)
        remove.SetParam(name, value);
    remove.Exec();
    // An exception before this point leaves the Transaction uncommitted, so its destructor rolls
    // back both the line and the header deletions.
    transaction.Commit();
    return headers.RecordCount();
}

}  // namespace pos::data
