#include "store/server_migrations.h"

namespace pos::store {

// The functions tills call, as this version has them. Made anew after every
// upgrade of the schema (create or replace), so a migration changes tables
// and this text says what the functions do now.
extern const char* const kServerFunctions = R"sql(
-- Whether the stored ticket is the one in `head` and `lines` (the till's values
-- in column order): the same sale sent again, not another one under its number.
create or replace function store_ticket_same(p_till text, p_head jsonb, p_lines jsonb) returns boolean
language sql stable as $$
    select exists (
        select 1 from store_tickets t
         where t.till = p_till and t.ticket = p_head->>0
           and t.due is not distinct from (p_head->>1)::numeric / 10000
           and t.paid is not distinct from (p_head->>2)::numeric / 10000
           and t.change is not distinct from (p_head->>3)::numeric / 10000
           and t.settled_at is not distinct from p_head->>4)
       and (select coalesce(jsonb_agg(jsonb_build_array(seq, goods_code, amount)
                                      order by seq, goods_code, amount), '[]')
              from store_lines where till = p_till and ticket = p_head->>0)
         = (select coalesce(jsonb_agg(jsonb_build_array(l->>1, l->>2, (l->>7)::numeric / 10000)
                                      order by l->>1, l->>2, (l->>7)::numeric / 10000), '[]')
              from jsonb_array_elements(coalesce(p_lines, '[]')) l)
$$;

-- A till's greeting: which installation it is, what it still holds. Answers
-- whether it may speak for the code, the last entry of its the store applied,
-- the highest ticket number the store holds for the code, and whether it takes
-- the code over from a till it replaces (and so should get its tickets back).
create or replace function store_hello(p_till text, p_installation uuid, p_waiting bigint,
                            p_oldest double precision)
returns table (state text, last_entry bigint, ticket_high text, takeover boolean)
language plpgsql as $$
declare
    t store_tills;
    i store_installations;
begin
    p_till := store_caller_till(p_till);
    insert into store_tills (till) values (p_till) on conflict do nothing;
    select * into t from store_tills s where s.till = p_till for update;
    insert into store_installations (installation, till) values (p_installation, p_till)
        on conflict do nothing;
    -- Whatever the answer: when it spoke, and what it holds.
    update store_installations s set last_contact = now(), waiting = coalesce(p_waiting, s.waiting),
                                     oldest_waiting = to_timestamp(p_oldest)
     where s.installation = p_installation
    returning * into i;
    if i.state = 'replaced' and i.till = p_till then
        update store_installations s set refusals = s.refusals + 1
         where s.installation = p_installation;
        return query select 'replaced'::text, i.last_entry, null::text, false;
        return;
    end if;
    if t.installation is null then
        update store_tills s set installation = p_installation, claimed_at = now(),
                                 handed_over = false
         where s.till = p_till;
        update store_installations s set takeover_pending = s.takeover_pending or t.handed_over
         where s.installation = p_installation;
    elsif t.installation <> p_installation then
        update store_installations s set till = p_till, state = 'refused',
                                         refusals = s.refusals + 1
         where s.installation = p_installation;
        return query select 'refused'::text, i.last_entry, null::text, false;
        return;
    end if;
    update store_installations s set till = p_till, state = 'active'
     where s.installation = p_installation
    returning * into i;
    return query select 'ok'::text, i.last_entry,
        (select max(k.ticket) from store_tickets k where k.till = p_till), i.takeover_pending;
end $$;

-- The tickets taken over have reached the new till.
drop function if exists store_takeover_done(uuid);
create or replace function store_takeover_done(p_till text, p_installation uuid) returns void
language plpgsql as $$
begin
    update store_installations s set takeover_pending = false
     where s.installation = p_installation and s.till = store_caller_till(p_till);
end $$;

-- The administrator hands a till code to the next installation that asks:
-- the one holding it now is refused from then on.
create or replace function store_replace_till(p_till text) returns boolean language plpgsql as $$
declare
    v_old uuid;
begin
    select installation into v_old from store_tills where till = p_till for update;
    if not found then
        return false;
    end if;
    update store_installations set state = 'replaced' where installation = v_old;
    update store_tills set installation = null, handed_over = true, claimed_at = null
     where till = p_till;
    return true;
end $$;

-- A till's outbox entries, in order, from the installation that speaks for
-- the till. An entry whose number and digest were applied before is a resend
-- and skipped; a known number with another digest is a new entry of a till
-- whose sales file went back in time, and is applied.
create or replace function store_apply_sales(p_till text, p_installation uuid, p_entries jsonb,
                                  p_waiting bigint, p_oldest double precision)
returns table (state text, last_entry bigint, set_aside integer, ticket_high text)
language plpgsql as $$
declare
    v_holder uuid;
    v_last bigint;
    v_id bigint;
    v_digest text;
    v_prev text;
    v_set_aside integer := 0;
    v_settled_at text;
    v_due numeric;
    e jsonb;
    r jsonb;
    h jsonb;
begin
    p_till := store_caller_till(p_till);
    select s.installation into v_holder from store_tills s where s.till = p_till for update;
    if v_holder is distinct from p_installation then
        return query select 'refused'::text, 0::bigint, 0, null::text;
        return;
    end if;
    select s.last_entry into v_last from store_installations s
     where s.installation = p_installation for update;
    for e in select value from jsonb_array_elements(p_entries) order by (value->>'id')::bigint loop
        v_id := (e->>'id')::bigint;
        v_digest := md5((e - 'id')::text);
        select a.digest into v_prev from store_applied a
         where a.installation = p_installation and a.entry = v_id;
        continue when found and v_prev = v_digest;
        r := e->'row';
        if e->>'tbl' = 'ticket' or (e->>'tbl' = 'maintick' and e->>'op' = 'insert') then
            -- A settlement (values in column order, its lines with it), or a
            -- head written again by a change at the till (named columns).
            if e->>'tbl' = 'ticket' then
                h := r;
            else
                h := jsonb_build_array(r->'发票编号', r->'应收', r->'实收', r->'找零', r->'日期',
                                       r->'发票标识', r->'条形码', r->'发票代码');
            end if;
            if exists (select 1 from store_tickets k where k.till = p_till and k.ticket = h->>0) then
                if e->>'tbl' <> 'ticket' or not store_ticket_same(p_till, h, e->'lines') then
                    insert into store_ticket_conflicts (till, ticket, installation, entry, head, lines)
                    values (p_till, h->>0, p_installation, v_id, h, e->'lines');
                    v_set_aside := v_set_aside + 1;
                end if;
            else
                insert into store_tickets (till, ticket, due, paid, change, settled_at, mark,
                                           barcode, code, installation, entry)
                values (p_till, h->>0, (h->>1)::numeric / 10000, (h->>2)::numeric / 10000,
                        (h->>3)::numeric / 10000, h->>4, h->>5, h->>6, h->>7, p_installation, v_id);
                insert into store_lines (till, entry, position, ticket, seq, goods_code, name, unit,
                                         price, quantity, amount, profit)
                select p_till, v_id, l.ordinality, l.value->>0, l.value->>1, l.value->>2,
                       l.value->>3, l.value->>4, (l.value->>5)::numeric / 10000,
                       (l.value->>6)::double precision, (l.value->>7)::numeric / 10000,
                       (l.value->>8)::numeric / 10000
                  from jsonb_array_elements(coalesce(e->'lines', '[]')) with ordinality l;
            end if;
        elsif e->>'tbl' = 'maintick' then
            -- Only the ticket the till deleted, not another under its number.
            -- It stays, void: the store's record only grows. Its lines stay
            -- with it, and the line deletions that came ahead of it are done.
            update store_tickets k set voided_at = clock_timestamp()
             where k.till = p_till and k.ticket = r->>'发票编号' and k.voided_at is null
               and k.settled_at is not distinct from r->>'日期'
               and k.due is not distinct from (r->>'应收')::numeric / 10000
            returning k.settled_at, k.due into v_settled_at, v_due;
            if found then
                insert into store_ticket_deletions (till, ticket, settled_at, due, installation, entry)
                values (p_till, r->>'发票编号', v_settled_at, v_due, p_installation, v_id);
            end if;
            delete from store_line_deletions d where d.till = p_till and d.ticket = r->>'发票编号';
        elsif e->>'tbl' = 'tick' and e->>'op' = 'insert' then
            insert into store_lines (till, entry, ticket, seq, goods_code, name, unit, price, quantity,
                                     amount, profit)
            values (p_till, v_id, r->>'发票编号', r->>'序号', r->>'商品编码', r->>'品名', r->>'单位',
                    (r->>'单价')::numeric / 10000, (r->>'数量')::double precision,
                    (r->>'金额')::numeric / 10000, (r->>'利润')::numeric / 10000);
        elsif e->>'tbl' = 'tick' then
            -- A till deletes lines only with their ticket, which then stays
            -- void with its lines: a line deletion waits for the ticket's own,
            -- so a deletion sent in part (pos-sync stopped between batches,
            -- the sales file then put back to before it) leaves it whole.
            if exists (select 1 from store_tickets k
                        where k.till = p_till and k.ticket = r->>'发票编号') then
                insert into store_line_deletions (installation, entry, till, ticket, seq,
                                                  goods_code, amount)
                values (p_installation, v_id, p_till, r->>'发票编号', r->>'序号', r->>'商品编码',
                        (r->>'金额')::numeric / 10000)
                on conflict (installation, entry) do update
                    set till = excluded.till, ticket = excluded.ticket, seq = excluded.seq,
                        goods_code = excluded.goods_code, amount = excluded.amount;
            else
                delete from store_lines where ctid = (
                    select ctid from store_lines l
                     where l.till = p_till and l.ticket = r->>'发票编号'
                       and l.seq is not distinct from r->>'序号'
                       and l.goods_code is not distinct from r->>'商品编码'
                       and l.amount is not distinct from (r->>'金额')::numeric / 10000
                     order by l.entry limit 1);
            end if;
        end if;
        insert into store_applied (installation, entry, digest) values (p_installation, v_id, v_digest)
            on conflict (installation, entry) do update set digest = excluded.digest;
        v_last := greatest(v_last, v_id);
    end loop;
    update store_installations s
       set last_entry = v_last, last_contact = now(), set_aside = s.set_aside + v_set_aside,
           waiting = coalesce(p_waiting, s.waiting), oldest_waiting = to_timestamp(p_oldest)
     where s.installation = p_installation;
    return query select 'ok'::text, v_last, v_set_aside,
        (select max(k.ticket) from store_tickets k where k.till = p_till);
end $$;

-- Articles as a till sent them: each replaces the server's article with its
-- barcodes, or deletes it when the till has neither. A version some other
-- writer made after the till's base revision is kept in store_goods_conflicts.
create or replace function store_put_goods(p_till text, p_base bigint, p_docs jsonb) returns integer
language plpgsql as $$
declare
    d jsonb;
    g jsonb;
    v_key text;
    v_old store_goods;
    v_conflicts integer := 0;
begin
    p_till := store_caller_till(p_till);
    perform set_config('store.till', p_till, true);
    for d in select value from jsonb_array_elements(p_docs) with ordinality order by ordinality loop
        v_key := d->>'key';
        g := d->'goods';
        select * into v_old from store_goods where goods_key = v_key for update;
        if found and v_old.revision > p_base and v_old.changed_by is distinct from p_till then
            insert into store_goods_conflicts (goods_key, overwritten, overwritten_by)
            values (v_key, to_jsonb(v_old) || jsonb_build_object('barcodes',
                    (select coalesce(jsonb_agg(to_jsonb(b) order by b.position), '[]')
                       from store_barcodes b where b.goods_key = v_key)), p_till);
            v_conflicts := v_conflicts + 1;
        end if;
        if jsonb_typeof(g) is distinct from 'object' and jsonb_array_length(d->'barcodes') = 0 then
            if found then
                update store_goods set deleted = true where goods_key = v_key;
                delete from store_barcodes where goods_key = v_key;
            end if;
            continue;
        end if;
        insert into store_goods as s (goods_key, goods_id, code, name, unit, price, price1, deleted, changed_by)
        values (v_key, coalesce(g->>'GoodsID', d->'barcodes'->0->>'GoodsID'), g->>'Code', g->>'GdsName',
                g->>'Unit', (g->>'Price')::numeric / 10000, (g->>'Price1')::numeric / 10000,
                false, p_till)
        on conflict (goods_key) do update set
            goods_id = excluded.goods_id, code = excluded.code, name = excluded.name,
            unit = excluded.unit, price = excluded.price, price1 = excluded.price1,
            deleted = false, changed_by = p_till;
        delete from store_barcodes where goods_key = v_key;
        insert into store_barcodes (goods_key, goods_id, barcode, type, optime, position)
        select v_key, b.value->>'GoodsID', b.value->>'GoodsBarID', (b.value->>'Type')::integer,
               b.value->>'Optime', b.ordinality
          from jsonb_array_elements(d->'barcodes') with ordinality b;
    end loop;
    return v_conflicts;
end $$;
)sql";

}  // namespace pos::store
