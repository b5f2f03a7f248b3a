#include "store/server_migrations.h"

namespace pos::store {

// Tills get an identity: an installation (one station folder on one machine)
// speaks for a till code, and no other may until the administrator hands the
// code over. Each installation's outbox entries are remembered with a digest,
// so an entry sent again is known, and a till whose sales file went back in
// time (a restored copy) has its new entries applied although their numbers
// were used before. A ticket is never overwritten: a different one under a
// number the till already has on the server is kept aside.
// Every statement may run again: a till of the first version that connects
// makes its own schema again and marks it version 1, and `pos-store init`
// then takes it to this one once more. The functions that work on these
// tables are in server_functions.cpp, made anew after every upgrade.
extern const char* const kServerMigration2 = R"sql(
create table if not exists store_tills (
    till text primary key,
    installation uuid,             -- who speaks for the code; null: the next to ask takes it
    claimed_at timestamptz,
    handed_over boolean not null default false  -- by replace-till: the next one gets the tickets
);
insert into store_tills (till) select till from store_till_progress on conflict do nothing;

create table if not exists store_installations (
    installation uuid primary key,
    till text not null,
    state text not null default 'active',  -- active, refused (another holds the code), replaced
    last_entry bigint not null default 0,  -- highest outbox entry of its applied
    takeover_pending boolean not null default false,
    first_contact timestamptz not null default now(),
    last_contact timestamptz not null default now(),
    refusals bigint not null default 0,
    set_aside bigint not null default 0,
    waiting bigint not null default 0,     -- entries the till still holds, as it last said
    oldest_waiting timestamptz
);

create table if not exists store_applied (
    installation uuid not null,
    entry bigint not null,
    digest text not null,
    primary key (installation, entry)
);

alter table store_tickets add column if not exists installation uuid,
                          add column if not exists entry bigint;
-- Lines belong to their ticket, not to the entry number that brought them: a
-- till that went back in time uses numbers again.
alter table store_lines drop constraint if exists store_lines_pkey;
alter table store_lines add column if not exists line bigint generated always as identity primary key;
create index if not exists store_tickets_installation on store_tickets (installation, entry);

create table if not exists store_ticket_conflicts (
    till text not null,
    ticket text not null,
    installation uuid,
    entry bigint,
    head jsonb not null,
    lines jsonb,
    at timestamptz not null default now()
);

-- Tickets a till deleted (ticket browser, a span of the back office), so that
-- a till whose sales file went back to before the deletion deletes them again.
create table if not exists store_ticket_deletions (
    till text not null,
    ticket text not null,
    settled_at text collate "C",
    due numeric(19,4),
    installation uuid,
    entry bigint,
    at timestamptz not null default now()
);
create index if not exists store_ticket_deletions_installation on store_ticket_deletions (installation, entry);

drop function if exists store_apply_sales(text, jsonb);

-- Tills no longer make the schema, so this one is the administrator's.
drop table if exists store_till_progress;
)sql";

}  // namespace pos::store
