/*
 * Lists every till code with each installation that asked for it, and hands a code over to the
 * next one that asks. ListTills runs one query and copies its columns into TillRow by position, so
 * the select list and the reads below must stay in the same order; ReplaceTill leaves all the work
 * to the server function store_replace_till.
 */
#include "store/store_admin.h"

#include <cstdlib>

#include "store/pg_connection.h"

namespace pos::store {
namespace {

// The left join keeps a code no installation has asked for, shown as 待接替 when handed over and 空闲
// otherwise. Only the holder's row gets the ticket and void counts, the rest get 0; the holder
// sorts first, then the others by latest contact.
constexpr const char* kTills = R"sql(
select t.till, coalesce(i.installation::text, ''),
       case when i.installation is null then
                case when t.handed_over then '待接替' else '空闲' end
            when i.installation = t.installation then '在用'
            when i.state = 'replaced' then '已被接替'
            else '被拒绝' end,
       coalesce(to_char(i.last_contact, 'YYYY-MM-DD HH24:MI:SS'), ''),
       coalesce(i.last_entry, 0),
       case when i.installation = t.installation
            then (select count(*) from store_tickets k where k.till = t.till and k.voided_at is null)
            else 0 end,
       coalesce(i.refusals, 0), coalesce(i.set_aside, 0), coalesce(i.waiting, 0),
       case when i.waiting > 0 and i.oldest_waiting is not null
            then extract(epoch from now() - i.oldest_waiting) end,
       case when i.installation = t.installation
            then (select count(*) from store_tickets k
                   where k.till = t.till and k.voided_at is not null) else 0 end,
       coalesce(i.resent, 0), coalesce(to_char(i.resent_at, 'YYYY-MM-DD HH24:MI:SS'), '')
  from store_tills t
  left join store_installations i on i.till = t.till
 order by t.till, (i.installation = t.installation) desc nulls last, i.last_contact desc
)sql";

}  // namespace

std::vector<TillRow> ListTills(PgConnection& pg) {
    const PgResult r = pg.Exec(kTills);
    std::vector<TillRow> rows;
    for (int i = 0; i < r.Rows(); ++i) {
        TillRow row;
        row.till = r.Text(i, 0);
        row.installation = r.Text(i, 1);
        row.state = r.Text(i, 2);
        row.lastContact = r.Text(i, 3);
        row.lastEntry = r.Integer(i, 4);
        row.tickets = r.Integer(i, 5);
        row.refusals = r.Integer(i, 6);
        row.setAside = r.Integer(i, 7);
        row.waiting = r.Integer(i, 8);
        // Column 9 is null unless entries wait and their oldest time is known, and lagSeconds then
        // stays empty.
        if (!r.IsNull(i, 9))
            row.lagSeconds = std::strtod(r.Text(i, 9).c_str(), nullptr);
        row.voids = r.Integer(i, 10);
        row.resent = r.Integer(i, 11);
        row.resentAt = r.Text(i, 12);
        rows.push_back(row);
    }
    return rows;
}

bool ReplaceTill(PgConnection& pg, const std::string& till) {
    return pg.Exec("select store_replace_till($1)", {till}).Text(0, 0) == "t";
}

}  // namespace pos::store
