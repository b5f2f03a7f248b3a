#include "store/server_migrations.h"

namespace pos::store {

// Money is numeric(19,4) on the server; the till stores ten-thousandths, and
// its rows travel as JSON with those integers. Goods writers take one lock
// until they commit, so revisions are handed out in commit order and a till
// that has seen revision R never misses a smaller one committed later.
// The first schema, as the first tills of a store made it themselves.
extern const char* const kServerMigration1 = R"sql(

create table if not exists store_till_progress (
    till text primary key,
    last_entry bigint not null default 0,
    last_contact timestamptz
);

create table if not exists store_tickets (
    till text not null,
    ticket text not null,
    due numeric(19,4),
    paid numeric(19,4),
    change numeric(19,4),
    settled_at text collate "C",
    mark text,
    barcode text,
    code text,
    received_at timestamptz not null default clock_timestamp(),
    primary key (till, ticket)
);
create index if not exists store_tickets_settled_at on store_tickets (settled_at);

create table if not exists store_lines (
    till text not null,
    entry bigint not null,
    ticket text not null,
    seq text,
    goods_code text,
    name text,
    unit text,
    price numeric(19,4),
    quantity double precision,
    amount numeric(19,4),
    profit numeric(19,4),
    position integer not null default 0,
    primary key (till, entry, position)
);
create index if not exists store_lines_ticket on store_lines (till, ticket);

create sequence if not exists store_goods_revision;

create table if not exists store_goods (
    goods_key text primary key,
    goods_id text not null,
    code text,
    name text,
    unit text,
    price numeric(19,4),
    price1 numeric(19,4),
    deleted boolean not null default false,
    revision bigint not null default 0,
    changed_by text,
    changed_at timestamptz not null default now()
);
create index if not exists store_goods_by_revision on store_goods (revision);

create table if not exists store_barcodes (
    goods_key text not null,
    goods_id text not null,
    barcode text not null,
    type integer,
    optime text,
    position integer not null default 0
);
create index if not exists store_barcodes_goods on store_barcodes (goods_key);

create table if not exists store_goods_conflicts (
    goods_key text not null,
    overwritten jsonb not null,
    overwritten_by text,
    at timestamptz not null default now()
);

create or replace function store_fold(t text) returns text language sql immutable as
$$ select translate(t, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') $$;

create or replace function store_goods_stamp() returns trigger language plpgsql as $$
begin
    perform pg_advisory_xact_lock(730194602);
    new.goods_key := store_fold(new.goods_id);
    new.revision := nextval('store_goods_revision');
    new.changed_at := now();
    -- Who wrote it: the till whose articles pos-sync is putting, else someone at the server.
    new.changed_by := coalesce(nullif(current_setting('store.till', true), ''), 'server');
    perform pg_notify('store_goods', '');
    return new;
end $$;

create or replace function store_goods_deleted() returns trigger language plpgsql as $$
begin
    -- A deletion must reach the tills too: the article stays, marked deleted.
    update store_goods set deleted = true where goods_key = old.goods_key;
    delete from store_barcodes where goods_key = old.goods_key;
    return null;
end $$;

create or replace function store_barcodes_changed() returns trigger language plpgsql as $$
begin
    if pg_trigger_depth() = 1 then
        update store_goods set deleted = deleted
         where goods_key in (store_fold(coalesce(new.goods_id, old.goods_id)));
    end if;
    return null;
end $$;

create or replace function store_barcodes_stamp() returns trigger language plpgsql as $$
begin
    new.goods_key := store_fold(new.goods_id);
    return new;
end $$;

drop trigger if exists store_goods_stamp on store_goods;
create trigger store_goods_stamp before insert or update on store_goods
    for each row execute function store_goods_stamp();
drop trigger if exists store_goods_deleted on store_goods;
create trigger store_goods_deleted before delete on store_goods
    for each row execute function store_goods_deleted();
drop trigger if exists store_barcodes_stamp on store_barcodes;
create trigger store_barcodes_stamp before insert or update on store_barcodes
    for each row execute function store_barcodes_stamp();
drop trigger if exists store_barcodes_changed on store_barcodes;
create trigger store_barcodes_changed after insert or update or delete on store_barcodes
    for each row execute function store_barcodes_changed();

-- A till's outbox entries, in order. Entries not above the till's progress
-- were applied before and are skipped, so a batch sent twice counts once.
create or replace function store_apply_sales(p_till text, p_entries jsonb) returns bigint
language plpgsql as $$
declare
    v_last bigint;
    v_id bigint;
    e jsonb;
    r jsonb;
    h jsonb;
begin
    insert into store_till_progress (till) values (p_till) on conflict do nothing;
    select last_entry into v_last from store_till_progress where till = p_till for update;
    for e in select value from jsonb_array_elements(p_entries) order by (value->>'id')::bigint loop
        v_id := (e->>'id')::bigint;
        continue when v_id <= v_last;
        r := e->'row';
        if e->>'tbl' = 'ticket' then
            -- A settlement: the head and its lines as the till stored them,
            -- each a list of the values in the order of the till's columns.
            h := r;
            insert into store_tickets (till, ticket, due, paid, change, settled_at, mark, barcode, code)
            values (p_till, h->>0, (h->>1)::numeric / 10000, (h->>2)::numeric / 10000,
                    (h->>3)::numeric / 10000, h->>4, h->>5, h->>6, h->>7)
            on conflict (till, ticket) do update set
                due = excluded.due, paid = excluded.paid, change = excluded.change,
                settled_at = excluded.settled_at, mark = excluded.mark, barcode = excluded.barcode,
                code = excluded.code, received_at = clock_timestamp();
            insert into store_lines (till, entry, position, ticket, seq, goods_code, name, unit, price,
                                     quantity, amount, profit)
            select p_till, v_id, l.ordinality, l.value->>0, l.value->>1, l.value->>2, l.value->>3,
                   l.value->>4, (l.value->>5)::numeric / 10000, (l.value->>6)::double precision,
                   (l.value->>7)::numeric / 10000, (l.value->>8)::numeric / 10000
              from jsonb_array_elements(e->'lines') with ordinality l
            on conflict do nothing;
        elsif e->>'tbl' = 'maintick' and e->>'op' = 'insert' then
            insert into store_tickets (till, ticket, due, paid, change, settled_at, mark, barcode, code)
            values (p_till, r->>'发票编号', (r->>'应收')::numeric / 10000, (r->>'实收')::numeric / 10000,
                    (r->>'找零')::numeric / 10000, r->>'日期', r->>'发票标识', r->>'条形码', r->>'发票代码')
            on conflict (till, ticket) do update set
                due = excluded.due, paid = excluded.paid, change = excluded.change,
                settled_at = excluded.settled_at, mark = excluded.mark, barcode = excluded.barcode,
                code = excluded.code, received_at = clock_timestamp();
        elsif e->>'tbl' = 'maintick' then
            delete from store_tickets where till = p_till and ticket = r->>'发票编号';
        elsif e->>'tbl' = 'tick' and e->>'op' = 'insert' then
            insert into store_lines (till, entry, ticket, seq, goods_code, name, unit, price, quantity,
                                     amount, profit)
            values (p_till, v_id, r->>'发票编号', r->>'序号', r->>'商品编码', r->>'品名', r->>'单位',
                    (r->>'单价')::numeric / 10000, (r->>'数量')::double precision,
                    (r->>'金额')::numeric / 10000, (r->>'利润')::numeric / 10000)
            on conflict do nothing;
        elsif e->>'tbl' = 'tick' then
            delete from store_lines where ctid = (
                select ctid from store_lines
                 where till = p_till and ticket = r->>'发票编号'
                   and seq is not distinct from r->>'序号'
                   and goods_code is not distinct from r->>'商品编码'
                   and amount is not distinct from (r->>'金额')::numeric / 10000
                 order by entry limit 1);
        end if;
        v_last := v_id;
    end loop;
    update store_till_progress set last_entry = v_last, last_contact = now() where till = p_till;
    return v_last;
end $$;

-- store_put_goods, the goods a till sends, is made with the functions of
-- this version after every upgrade (server_functions.cpp).
)sql";

}  // namespace pos::store
