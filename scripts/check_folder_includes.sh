#!/usr/bin/env bash
# Checks the includes between the folders of src: each folder (src/sale and
# src/sale/ui count as two) may include only folders of its own layer or below,
#   common → platform, sheets → data → store → ticket_core → sale, checkout, tickets, access,
#   backoffice → app, cashier
# and no folders may include each other in a circle. Prints every offending
# include and exits 1 if there is one; with -v, prints the folder graph too.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
[[ ${1:-} == -v ]] && verbose=1

layer() {
    case "${1%%/*}" in
        common) echo 0 ;;
        platform | sheets) echo 1 ;;
        data) echo 2 ;;
        store) echo 3 ;;
        ticket_core) echo 4 ;;
        sale | checkout | tickets | access | backoffice) echo 5 ;;
        app | cashier) echo 6 ;;
        *) echo 9 ;;
    esac
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
status=0

while IFS= read -r file; do
    from=$(dirname "${file#src/}")
    while IFS= read -r included; do
        to=$(dirname "$included")
        [[ -d src/$to ]] || continue  # a system or Qt header
        [[ $to == "$from" ]] && continue
        echo "$from $to" >>"$edges"
        if (($(layer "$to") > $(layer "$from"))); then
            echo "$file includes $included: $to is above $from" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

sort -u -o "$edges" "$edges"
if ((verbose)); then
    sed 's/ / → /' "$edges"
fi
# tsort names the folders of each circle it meets on its standard error.
if ! loops=$(tsort "$edges" 2>&1 >/dev/null) || [[ -n $loops ]]; then
    echo "folders that include each other in a circle:" >&2
    echo "$loops" | sed -n 's/^tsort: //p' >&2
    status=1
fi
exit $status
