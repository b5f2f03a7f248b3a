#include "store/server_migrations.h"

namespace pos::store {

// Line deletions wait for their ticket's deletion: a till deletes lines only
// with their ticket, and a deletion that reached the store in part (its
// outbox entries span two batches) must not leave a ticket short of lines
// should the till's sales file then go back to before it.
extern const char* const kServerMigration3 = R"sql(
create table if not exists store_line_deletions (
    installation uuid not null,
    entry bigint not null,
    till text not null,
    ticket text not null,
    seq text,
    goods_code text,
    amount numeric(19,4),
    primary key (installation, entry)
);
create index if not exists store_line_deletions_ticket on store_line_deletions (till, ticket);
)sql";

}  // namespace pos::store
