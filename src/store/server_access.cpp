#include "store/server_migrations.h"

namespace pos::store {

// Who the session is: made before the functions that ask it.
extern const char* const kServerCallers = R"sql(
-- Whether the session's login is the store's administrator: the owner of the
-- store's tables or a member of it (a superuser is every role's member).
create or replace function store_is_administrator() returns boolean
language sql stable as $$
    select pg_has_role(session_user, (select c.relowner from pg_class c
                                       where c.oid = 'store_schema'::regclass), 'MEMBER')
$$;

-- The till the session speaks for. A till's login speaks for its own code
-- only, whatever it passes; the administrator may name any (`p_till`).
-- session_user, not current_user: inside these functions current_user is
-- their owner, and no till can change its session user.
create or replace function store_caller_till(p_till text) returns text
language plpgsql stable as $$
declare
    v_till text;
    v_retired timestamptz;
begin
    select l.till, l.retired_at into v_till, v_retired
      from store_till_logins l where l.login = session_user;
    if found then
        if v_retired is not null then
            raise exception '收银台 % 的登录 % 已被管理员停用', v_till, session_user
                using errcode = '42501';
        end if;
        if p_till is not null and p_till <> v_till then
            raise exception '登录 % 属于收银台 %，不能代表收银台 %', session_user, v_till, p_till
                using errcode = '42501';
        end if;
        return v_till;
    end if;
    if store_is_administrator() then
        return p_till;
    end if;
    raise exception '登录 % 不是本门店的收银台（请用 pos-store add-till 建立）', session_user
        using errcode = '42501';
end $$;

-- The schema's version, for whoever may call the store's functions.
create or replace function store_schema_version() returns integer
language sql stable as $$ select max(version) from store_schema $$;
)sql";

// Made after every function, so that each is covered.
extern const char* const kServerPrivileges = R"sql(
-- Who may do what. The schema is the administrator's; tills log in as roles
-- of the group in store_access, which owns nothing and may only call the
-- functions a till needs. Those run as their owner (security definer) with
-- a search path of the schema alone, so no till can slip objects of its own
-- before the store's.
do $do$
declare
    v_tills name := (select tills_role from store_access);
    v_schema name := current_schema();
    f record;
begin
    execute format('revoke all on database %I from public', current_database());
    execute format('grant connect on database %I to %I', current_database(), v_tills);
    execute format('revoke create on schema %I from public', v_schema);
    execute format('grant usage on schema %I to %I', v_schema, v_tills);
    execute format('revoke all on all tables in schema %I from public', v_schema);
    execute format('revoke all on all sequences in schema %I from public', v_schema);
    execute format('revoke all on all functions in schema %I from public', v_schema);
    execute format('alter default privileges in schema %I revoke execute on functions from public',
                   v_schema);
    for f in select p.oid::regprocedure as sig, p.proname
               from pg_proc p
              where p.pronamespace = v_schema::regnamespace and p.proname like 'store\_%' loop
        execute format('alter function %s set search_path = %I, pg_temp', f.sig, v_schema);
        if f.proname in ('store_schema_version', 'store_hello', 'store_takeover_done',
                         'store_apply_sales', 'store_put_goods', 'store_changed_goods',
                         'store_tickets_to_restore', 'store_deleted_since', 'store_ticket_numbers',
                         'store_note_resent', 'store_sales_figures', 'store_goods_figures') then
            execute format('alter function %s security definer', f.sig);
            execute format('grant execute on function %s to %I', f.sig, v_tills);
        end if;
    end loop;
end $do$;
)sql";

}  // namespace pos::store
