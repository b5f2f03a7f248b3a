#include "store/store_transfer.h"

#include "data/connection.h"
#include "data/transaction.h"
#include "store/pg_connection.h"
#include "store/till_rows.h"

namespace pos::store {
namespace {

// json() keeps the stored row a JSON object inside the array, not a string.
constexpr const char* kSalesBatch =
    "select count(*), max(id), json_group_array(json_object('id', id, 'tbl', tbl, 'op', op, "
    "'row', json(row), 'lines', json(lines))) from (select * from store_outbox order by id "
    "limit ?1)";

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

constexpr const char* kChangedGoods = R"sql(
select g.revision, g.goods_key, g.deleted,
       json_build_object('GoodsID', g.goods_id, 'Code', g.code, 'GdsName', g.name, 'Unit', g.unit,
                         'Price', (g.price * 10000)::bigint, 'Price1', (g.price1 * 10000)::bigint)::text,
       coalesce((select json_agg(json_build_object('GoodsBarID', b.barcode, 'GoodsID', b.goods_id,
                                                   'Type', b.type, 'Optime', b.optime)
                                 order by b.position)
                   from store_barcodes b where b.goods_key = g.goods_key), '[]'::json)::text
  from store_goods g where g.revision > $1::bigint order by g.revision limit $2::integer
)sql";

}  // namespace

int UploadSales(data::Connection& sales, PgConnection& pg, const std::string& till, int batch) {
    TillStatement read(sales.Handle(), kSalesBatch, {static_cast<long long>(batch)});
    read.Step();
    const int count = static_cast<int>(read.Integer(0));
    if (count == 0)
        return 0;
    const long long last = read.Integer(1);
    const std::string entries = read.Text(2);
    read.Reset();  // not across the server's call: the station commits meanwhile
    pg.Exec("select store_apply_sales($1, $2::jsonb)", {till, entries});
    // Only now: a crash before this leaves entries the server will skip.
    TillStatement(sales.Handle(), "delete from store_outbox where id <= ?1", {last}).Run();
    return count;
}

GoodsUpload UploadGoods(data::Connection& goods, PgConnection& pg, const std::string& till,
                        int batch) {
    GoodsUpload result;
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
    TillStatement(goods.Handle(), "delete from store_goods_outbox where id <= ?1", {last}).Run();
    return result;
}

long long AppliedGoodsRevision(data::Connection& goods) {
    TillStatement read(goods.Handle(),
                       "select value from store_state where name = 'goods_revision'");
    return read.Step() ? read.Integer(0) : 0;
}

int DownloadGoods(data::Connection& goods, PgConnection& pg, int batch) {
    const long long seen = AppliedGoodsRevision(goods);
    PgResult changed = pg.Exec(kChangedGoods, {std::to_string(seen), std::to_string(batch)});
    if (changed.Rows() == 0)
        return 0;
    sqlite3* db = goods.Handle();
    data::Transaction transaction(goods);
    for (int row = 0; row < changed.Rows(); ++row) {
        const std::string key = changed.Text(row, 1);
        TillStatement pending(db, "select 1 from store_goods_outbox where goods_key = ?1 limit 1",
                              {key});
        if (pending.Step())
            continue;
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
        TillStatement(db,
                      "insert into GoodsIDList (GoodsBarID, GoodsID, Type, Optime) select "
                      "value ->> '$.GoodsBarID', value ->> '$.GoodsID', value ->> '$.Type', "
                      "value ->> '$.Optime' from json_each(?1)",
                      {changed.Text(row, 4)})
            .Run();
    }
    TillStatement(db,
                  "insert into store_state (name, value) values ('goods_revision', ?1) "
                  "on conflict (name) do update set value = excluded.value",
                  {changed.Integer(changed.Rows() - 1, 0)})
        .Run();
    transaction.Commit();
    return changed.Rows();
}

Outboxes ReadOutboxes(data::Connection& goods, data::Connection& sales) {
    Outboxes result;
    TillStatement salesRead(sales.Handle(), "select count(*), min(at) from store_outbox");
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
