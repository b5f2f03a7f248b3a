/*
 * Moves a till's waiting entries between its local SQLite files and the store's PostgreSQL server.
 * Sales go up in batches read from store_outbox and are removed locally only after the server
 * function answers "ok". Goods edits go up from store_goods_outbox as the articles stand now, and
 * server changes come down by revision into Goods and GoodsIDList. The goods revision kept in till
 * state ties both directions together: the upload sends it as the base it last saw, and the
 * download reads and advances it. Each local read is finished or reset before the server is
 * called, so the station's own writes are not held up meanwhile.
 */
#include "store/store_transfer.h"

#include "data/connection.h"
#include "data/transaction.h"
#include "store/pg_connection.h"
#include "store/till_identity.h"
#include "store/till_rows.h"
#include "store/till_store_tables.h"

namespace pos::store {
namespace {

// json() keeps the stored row a JSON object inside the array, not a string.
// With the batch: what stays waiting after it, for the store's list of tills.
constexpr const char* kSalesBatch = R"sql(
with batch as (select * from store_outbox where id <= ?2 order by id limit ?1)
select (select count(*) from batch), (select max(id) from batch),
       (select json_group_array(json_object('id', id, 'tbl', tbl, 'op', op, 'at', at,
                                            'row', json(row), 'lines', json(lines)))
          from batch),
       (select count(*) from store_outbox where id > (select max(id) from batch)),
       (select min(at) from store_outbox where id > (select max(id) from batch))
)sql";

// Collapses the first ?1 outbox entries to one item per goods key, ordered by each key's earliest
// entry, so an article edited three times goes up once. A key with no Goods row sends null goods
// and an empty barcode list. The second column is the highest entry id read, which the upload
// deletes up to, merged duplicates included.
constexpr const char* kGoodsBatch = R"sql(
with pending as (select id, goods_key from store_goods_outbox order by id limit ?1),
     keys as (select goods_key, min(id) as first from pending group by goods_key)
select (select count(*) from keys), (select max(id) from pending),
       json_group_array(json_object(
           'key', k.goods_key,
           'goods', json((select json_object('GoodsID', GoodsID, 'Code', Code, 'GdsName', GdsName,
                                             'Unit', Unit, 'Price', Price, 'Price1', Price1)
                            from Goods where GoodsID = k.goods_key order by rowid limit 1)),
           'barcodes', json((select json_group_array(json_object('GoodsBarID', GoodsBarID,
                                     'GoodsID', GoodsID, 'Type', Type, 'Optime', Optime))
                               from (select * from GoodsIDList where GoodsID = k.goods_key
                                      order by rowid)))))
  from (select * from keys order by first) as k
)sql";

// Columns are read by position below: 0 the revision, 1 the key, 2 the deleted flag compared with
// "t", 3 the goods JSON and 4 the barcode JSON. $1 is the revision already applied and $2 the
// batch size.
constexpr const char* kChangedGoods =
    "select revision, goods_key, deleted, goods, barcodes from store_changed_goods($1::bigint, "
    "$2::integer)";

}  // namespace

SalesUpload UploadSales(data::Connection& sales, PgConnection& pg, const std::string& till,
                        const TillIdentity& identity, int batch, long long upTo) {
    SalesUpload result;
    long long last = 0;
    std::string entries;
    PgParams waiting;
    {
        // Read and let go before the server is asked: a read left open keeps
        // its snapshot, and the deletion below would then fail at once as
        // soon as the station had stored something meanwhile.
        TillStatement read(sales.Handle(), kSalesBatch, {static_cast<long long>(batch), upTo});
        read.Step();
        result.sent = static_cast<int>(read.Integer(0));
        // An empty outbox returns at once without contacting the server.
        if (result.sent == 0)
            return result;
        // The batch's highest id; every entry up to it is deleted once the server confirms.
        last = read.Integer(1);
        entries = read.Text(2);
        // Both values go as text parameters; when nothing is left after the batch the count is 0
        // and the oldest time is sent as SQL null.
        waiting.push_back(std::to_string(read.Integer(3)));
        waiting.push_back(read.IsNull(4)
                              ? std::nullopt
                              : std::optional<std::string>(std::to_string(read.Real(4))));
    }
    const PgResult applied = pg.Exec(
        "select state, last_entry, set_aside, ticket_high from store_apply_sales($1, $2::uuid, "
        "$3::jsonb, $4::bigint, $5::double precision)",
        {till, identity.installation, entries, waiting[0], waiting[1]});
    // Any state but "ok" reports zero sent and leaves the outbox untouched, so the same entries go
    // up again in a later round.
    if (applied.Text(0, 0) != "ok") {
        result.refused = true;
        result.sent = 0;
        return result;
    }
    result.lastEntry = applied.Integer(0, 1);
    result.setAside = static_cast<int>(applied.Integer(0, 2));
    result.ticketHigh = applied.Text(0, 3);
    // Only now: a crash before this leaves entries the server knows again.
    data::Transaction transaction(sales);
    // Deleting, raising the floor and noting the confirmed entry commit together, so entries never
    // leave the outbox without the confirmation being recorded.
    TillStatement(sales.Handle(), "delete from store_outbox where id <= ?1", {last}).Run();
    RaiseOutboxFloor(sales, last);
    NoteConfirmedEntry(sales, result.lastEntry);
    transaction.Commit();
    return result;
}

WaitingHigh HighestWaiting(data::Connection& sales) {
    // coalesce gives 0 and an empty text when the outbox is empty; the ticket number is the first
    // element of each ticket entry's row.
    TillStatement read(sales.Handle(),
                       "select coalesce(max(id), 0), coalesce(max(case when tbl = 'ticket' then "
                       "row ->> '$[0]' end), '') from store_outbox");
    read.Step();
    return WaitingHigh{read.Integer(0), read.Text(1)};
}

GoodsUpload UploadGoods(data::Connection& goods, PgConnection& pg, const std::string& till,
                        int batch) {
    GoodsUpload result;
    // Sent as the base so the server can count articles this till overwrites without having seen
    // their newer server change; that count comes back as conflicts.
    const long long base = AppliedGoodsRevision(goods);
    TillStatement read(goods.Handle(), kGoodsBatch, {static_cast<long long>(batch)});
    read.Step();
    result.articles = static_cast<int>(read.Integer(0));
    if (result.articles == 0)
        return result;
    const long long last = read.Integer(1);
    const std::string articles = read.Text(2);
    read.Reset();  // not across the server's call: the station commits meanwhile
    PgResult put = pg.Exec("select store_put_goods($1, $2::bigint, $3::jsonb)",
                           {till, std::to_string(base), articles});
    result.conflicts = static_cast<int>(put.Integer(0, 0));
    // Entries the station adds beyond `last` stay for the next round.
    TillStatement(goods.Handle(), "delete from store_goods_outbox where id <= ?1", {last}).Run();
    return result;
}

long long AppliedGoodsRevision(data::Connection& goods) {
    return ReadTillStateNumber(goods, "goods_revision");
}

int DownloadGoods(data::Connection& goods, PgConnection& pg, int batch) {
    const long long seen = AppliedGoodsRevision(goods);
    PgResult changed = pg.Exec(kChangedGoods, {std::to_string(seen), std::to_string(batch)});
    if (changed.Rows() == 0)
        return 0;
    sqlite3* db = goods.Handle();
    data::Transaction transaction(goods);
    int applied = 0;
    // A held-back key stops the whole batch, not just that article, so the revision written covers
    // only the rows before it. Example: rows at revisions 41, 42, 43 with a pending local edit of
    // the key at 42 apply only 41, store 41, and the next download starts after 41 again.
    for (; applied < changed.Rows(); ++applied) {
        const int row = applied;
        const std::string key = changed.Text(row, 1);
        TillStatement pending(db, "select 1 from store_goods_outbox where goods_key = ?1 limit 1",
                              {key});
        // An article with an edit of this till still to go up: that edit goes
        // first. The revision seen stops short of this article, so the upload
        // knows it overwrites a change it never saw and keeps it aside.
        if (pending.Step())
            break;
        // Old rows go first so an article is replaced whole by key; a deleted article ends here
        // with nothing inserted.
        TillStatement(db, "delete from Goods where GoodsID = ?1", {key}).Run();
        TillStatement(db, "delete from GoodsIDList where GoodsID = ?1", {key}).Run();
        if (changed.Text(row, 2) == "t")
            continue;
        TillStatement(db,
                      "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) select "
                      "?1 ->> '$.GoodsID', ?1 ->> '$.Code', ?1 ->> '$.GdsName', ?1 ->> '$.Unit', "
                      "?1 ->> '$.Price', ?1 ->> '$.Price1'",
                      {changed.Text(row, 3)})
            .Run();
        // One GoodsIDList row per element of the barcode array.
        TillStatement(db,
                      "insert into GoodsIDList (GoodsBarID, GoodsID, Type, Optime) select "
                      "value ->> '$.GoodsBarID', value ->> '$.GoodsID', value ->> '$.Type', "
                      "value ->> '$.Optime' from json_each(?1)",
                      {changed.Text(row, 4)})
            .Run();
    }
    // When the very first row was held back, the revision stays as it was and nothing is
    // committed.
    if (applied == 0)
        return 0;
    // The revision of the last applied row, column 0.
    WriteTillState(goods, "goods_revision", changed.Integer(applied - 1, 0));
    transaction.Commit();
    return applied;
}

Outboxes ReadOutboxes(data::Connection& goods, data::Connection& sales) {
    Outboxes result;
    // The count adds store_settled to store_outbox, and the oldest time is the smaller minimum of
    // the two; it is null only when both are empty, leaving oldestSale unset.
    TillStatement salesRead(
        sales.Handle(),
        "select (select count(*) from store_outbox) + (select count(*) from store_settled), "
        "(select min(at) from (select min(at) as at from store_outbox union all "
        "select min(at) from store_settled))");
    salesRead.Step();
    result.salesEntries = salesRead.Integer(0);
    if (!salesRead.IsNull(1))
        result.oldestSale = salesRead.Real(1);
    TillStatement goodsRead(goods.Handle(), "select count(*) from store_goods_outbox");
    goodsRead.Step();
    result.goodsEntries = goodsRead.Integer(0);
    return result;
}

}  // namespace pos::store
