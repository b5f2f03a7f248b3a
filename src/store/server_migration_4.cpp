#include "store/server_migrations.h"

namespace pos::store {

// Tills log in as roles of their own, members of one group that owns nothing
// and may only call the store's functions; which till speaks is the login's,
// never a parameter. A ticket a till deletes stays, marked void, so nothing a
// till does can take a sale out of the store's record.
extern const char* const kServerMigration4 = R"sql(
-- The group every till's login belongs to. Role names are the cluster's,
-- so the database's name keeps two stores on one server apart.
create table if not exists store_access (
    tills_role name not null
);
do $$
declare
    v_role name := left(current_database(), 56) || '_tills';
begin
    if not exists (select 1 from store_access) then
        insert into store_access (tills_role) values (v_role);
    end if;
    select tills_role into v_role from store_access;
    if not exists (select 1 from pg_roles where rolname = v_role) then
        execute format('create role %I nologin', v_role);
    end if;
end $$;

-- Which till each login speaks for. A retired login may no longer send.
create table if not exists store_till_logins (
    login name primary key,
    till text not null,
    created_at timestamptz not null default now(),
    retired_at timestamptz
);
create index if not exists store_till_logins_till on store_till_logins (till);

alter table store_tickets add column if not exists voided_at timestamptz;
-- Tickets deleted before voids were kept are gone; their record of deletion stays.
create index if not exists store_ticket_deletions_at on store_ticket_deletions (at);

-- Tickets a till sent again because the server had lost them (restored from
-- an older backup).
alter table store_installations add column if not exists resent bigint not null default 0,
                                add column if not exists resent_at timestamptz;
)sql";

}  // namespace pos::store
