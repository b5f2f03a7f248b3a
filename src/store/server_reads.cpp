#include "store/server_migrations.h"

namespace pos::store {

// What a till (and the back office) reads from the store, each through a
// function: tills may not read the tables themselves. Made anew after every
// upgrade, with the functions tills write through.
extern const char* const kServerReads = R"sql(
-- The articles changed on the server after revision `p_after`, oldest first,
-- as the till stores them (money in ten-thousandths).
create or replace function store_changed_goods(p_after bigint, p_limit integer)
returns table (revision bigint, goods_key text, deleted boolean, goods text, barcodes text)
language sql stable as $$
select g.revision, g.goods_key, g.deleted,
       json_build_object('GoodsID', g.goods_id, 'Code', g.code, 'GdsName', g.name, 'Unit', g.unit,
                         'Price', (g.price * 10000)::bigint, 'Price1', (g.price1 * 10000)::bigint)::text,
       coalesce((select json_agg(json_build_object('GoodsBarID', b.barcode, 'GoodsID', b.goods_id,
                                                   'Type', b.type, 'Optime', b.optime)
                                 order by b.position)
                   from store_barcodes b where b.goods_key = g.goods_key), '[]'::json)::text
  from store_goods g where g.revision > p_after order by g.revision limit p_limit
$$;

-- The caller's tickets to bring back into its sales file: every one it
-- holds on the server (`p_all`, after a takeover), or those of the
-- installation's entries after `p_after`. Void tickets stay away.
create or replace function store_tickets_to_restore(p_till text, p_all boolean,
                                                    p_installation uuid, p_after bigint)
returns table (ticket text, head text, lines text)
language plpgsql stable as $$
begin
    p_till := store_caller_till(p_till);
    return query
    select t.ticket,
           jsonb_build_array(t.ticket, (t.due * 10000)::bigint, (t.paid * 10000)::bigint,
                             (t.change * 10000)::bigint, t.settled_at, t.mark, t.barcode,
                             t.code)::text,
           coalesce((select jsonb_agg(jsonb_build_array(l.ticket, l.seq, l.goods_code, l.name,
                                                        l.unit, (l.price * 10000)::bigint,
                                                        l.quantity, (l.amount * 10000)::bigint,
                                                        (l.profit * 10000)::bigint)
                                      order by l.position, l.line)
                       from store_lines l where l.till = t.till and l.ticket = t.ticket),
                    '[]')::text
      from store_tickets t
     where t.till = p_till and t.voided_at is null
       and (p_all or (t.installation = p_installation and t.entry > p_after))
     order by t.ticket;
end $$;

-- Tickets the caller's installation deleted after its entry `p_after`.
create or replace function store_deleted_since(p_till text, p_installation uuid, p_after bigint)
returns table (ticket text, settled_at text, due bigint)
language plpgsql stable as $$
begin
    p_till := store_caller_till(p_till);
    return query
    select d.ticket, d.settled_at::text, (d.due * 10000)::bigint from store_ticket_deletions d
     where d.till = p_till and d.installation = p_installation and d.entry > p_after
     order by d.entry;
end $$;

-- Every ticket number the store holds for the caller, void ones too.
create or replace function store_ticket_numbers(p_till text) returns setof text
language plpgsql stable as $$
begin
    p_till := store_caller_till(p_till);
    return query select t.ticket from store_tickets t where t.till = p_till;
end $$;

-- The caller found the store short of tickets it had sent (the server went
-- back to an older backup) and sends `p_count` of them again.
create or replace function store_note_resent(p_till text, p_installation uuid, p_count bigint)
returns void language plpgsql as $$
begin
    update store_installations s set resent = s.resent + p_count, resent_at = now()
     where s.installation = p_installation and s.till = store_caller_till(p_till);
end $$;

-- The store's figures over a span of settlement times: tickets, their sales,
-- and the quantities and profits of their lines. Void tickets do not count.
-- Planned for the bounds of each call (execute), as the bare statement is.
create or replace function store_sales_figures(p_from text, p_to text)
returns table (tickets bigint, sales text, quantity text, profit text)
language plpgsql stable as $$
begin
    return query execute $q$
    with tickets as (
        select till, ticket, due from store_tickets
         where settled_at >= $1 and settled_at <= $2 and voided_at is null)
    select (select count(*) from tickets),
           (select coalesce(sum(due), 0) from tickets)::text,
           coalesce(sum(l.quantity), 0)::text,
           coalesce(sum(l.profit), 0)::text
      from store_lines l join tickets t using (till, ticket)
    $q$ using p_from, p_to;
end $$;

-- The lines of the goods whose code and name match the patterns, on the
-- tickets of a span, summed; void tickets do not count.
create or replace function store_goods_figures(p_code text, p_name text, p_from text, p_to text)
returns table (lines bigint, amount text, quantity text, profit text)
language plpgsql stable as $$
begin
    return query execute $q$
    select count(*), coalesce(sum(l.amount), 0)::text, coalesce(sum(l.quantity), 0)::text,
           coalesce(sum(l.profit), 0)::text
      from store_tickets t join store_lines l using (till, ticket)
     where l.goods_code ilike $1 and l.name ilike $2
       and t.settled_at >= $3 and t.settled_at <= $4 and t.voided_at is null
    $q$ using p_code, p_name, p_from, p_to;
end $$;
)sql";

}  // namespace pos::store
