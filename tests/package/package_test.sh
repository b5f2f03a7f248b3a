#!/usr/bin/env bash
# The Debian package as a user gets it: builds it from BUILD_DIR with cpack,
# checks its control data and contents, unpacks it into a scratch root, sets up a
# station folder with the unpacked pos-setup and starts the unpacked station
# there without a screen. Exits 77 (skipped) when a station already runs on this
# machine, since the station's instance lock is one per machine.
#   usage: package_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: package_test.sh BUILD_DIR}
build=$(cd "$build" && pwd)
lock=/tmp/LXPosFF.lock
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pos-package-XXXXXX")
station_pid=

cleanup() {
    if [ -n "$station_pid" ] && kill -0 "$station_pid" 2>/dev/null; then
        kill -KILL "$station_pid" 2>/dev/null
        wait "$station_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "PACKAGE TEST FAILED: $*" >&2
    exit 1
}

# Lines the station wrote for message boxes: a Chinese caption, a colon, the text.
# Qt's own warnings begin in ASCII.
box_lines() {
    LC_ALL=C grep -aP '^[\x80-\xff][^:]*: ' "$1"
}

# --- build -------------------------------------------------------------------
[ -f "$build/CPackConfig.cmake" ] || fail "$build/CPackConfig.cmake is missing: configure the build first"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB did not build the package"
fi
debs=("$scratch"/out/pos-station_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one pos-station_*.deb in $scratch/out, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "built $(basename "$deb")"

# --- control data ------------------------------------------------------------
info=$(dpkg-deb -I "$deb") || fail "dpkg-deb -I cannot read $deb"
# Checks read here-strings: grep -q stops at its first match, and under pipefail
# an echo still writing into it would die of SIGPIPE and fail a right answer.
grep -qx ' Package: pos-station' <<<"$info" || fail "the package is not named pos-station:
$info"
grep -qx ' Section: misc' <<<"$info" || fail "the package's section is not misc:
$info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
[ -n "$depends" ] || fail "the package has no Depends line:
$info"
for needed in fonts-wqy-zenhei libc6 libqt6widgets6 libsqlite3-0; do
    # A dependency is a whole name, perhaps with a version: "libc6 (>= 2.34)".
    grep -qE "[ ,]$needed( \([^)]*\))?," <<<", $depends," ||
        fail "Depends lacks $needed (shlibdeps or the font): $depends"
done
# The description speaks both languages.
grep -q 'supermarket cashier station' <<<"$info" || fail "no English description"
grep -q '超市收银' <<<"$info" || fail "no Chinese description"

# --- contents ----------------------------------------------------------------
contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot list $deb"
for path in ./usr/bin/pos-station ./usr/bin/pos-setup ./usr/bin/pos-goods ./usr/bin/pos-sync ./usr/bin/pos-store \
    ./usr/lib/systemd/user/pos-sync@.service \
    ./usr/share/applications/pos-station.desktop \
    ./usr/share/icons/hicolor/scalable/apps/pos-station.svg; do
    awk '{print $6}' <<<"$contents" | grep -x -- "$path" >/dev/null || fail "the package does not hold $path:
$contents"
done

root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x could not unpack $deb"
desktop="$root/usr/share/applications/pos-station.desktop"
for line in 'Name=恒远税控POS' 'Exec=pos-station --folder "~/station"' 'Icon=pos-station' \
    'Terminal=false' 'Categories=Office;Finance;' 'Type=Application'; do
    grep -qxF -- "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
grep -q '^Comment=' "$desktop" || fail "the desktop entry has no Comment"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
else
    echo "note: desktop-file-validate is not installed; the desktop entry was only read"
fi
svg="$root/usr/share/icons/hicolor/scalable/apps/pos-station.svg"
grep -q '<svg' "$svg" || fail "the icon is not an SVG image"

# --- pos-setup from the package ----------------------------------------------
setup="$root/usr/bin/pos-setup"
station="$root/usr/bin/pos-station"
help=$("$setup" --help) || fail "pos-setup --help did not exit 0"
grep -q -- '--printer DEVICE' <<<"$help" || fail "pos-setup --help does not explain --printer:
$help"

store_help=$("$root/usr/bin/pos-store" --help) || fail "pos-store --help did not exit 0"
for command in init add-till retire-till tills voids replace-till; do
    grep -q "pos-store $command " <<<"$store_help" || fail "pos-store --help does not name $command:
$store_help"
done
"$root/usr/bin/pos-store" >/dev/null 2>&1 && fail "pos-store without a command exited 0"
sync_help=$("$root/usr/bin/pos-sync" --help) || fail "pos-sync --help did not exit 0"
grep -q -- '\[Store\]' <<<"$sync_help" || fail "pos-sync --help does not explain the store:
$sync_help"
unit="$root/usr/lib/systemd/user/pos-sync@.service"
for line in 'ExecStart=/usr/bin/pos-sync %f' 'NoNewPrivileges=yes' 'ProtectSystem=strict' \
    'ReadWritePaths=%f' 'PrivateTmp=yes' 'WantedBy=default.target'; do
    grep -qxF -- "$line" "$unit" || fail "the pos-sync user unit lacks the line $line"
done
grep -q '^User=' "$unit" && fail "the pos-sync user unit names a user: it runs as the folder's owner"
goods_help=$("$root/usr/bin/pos-goods" --help) || fail "pos-goods --help did not exit 0"
grep -q -- '--valid-rows-only' <<<"$goods_help" || fail "pos-goods --help does not explain its options:
$goods_help"

touch "$scratch/printer"  # stands in for /dev/usb/lp0
"$setup" "$scratch/station" --printer "$scratch/printer" >"$scratch/setup.log" 2>&1 ||
    fail "pos-setup could not create a station folder: $(cat "$scratch/setup.log")"
[ -L "$scratch/station/lpt1" ] || fail "lpt1 is not a symbolic link"
[ "$(readlink "$scratch/station/lpt1")" = "$scratch/printer" ] ||
    fail "lpt1 links to $(readlink "$scratch/station/lpt1"), not to $scratch/printer"
[ ! -e "$scratch/station/pos-station" ] || fail "pos-setup still copies the program into the folder"

# --- the station from the package, without a screen --------------------------
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# Becomes the station: call it in a subshell or in the background, so that the
# background job's pid is the station's own.
exec_station() {
    cd "$scratch/home" || exit 1
    exec env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen HOME="$scratch/home" \
        XDG_RUNTIME_DIR="$scratch/runtime" "$station" "$@"
}

# A folder with no station: an error on stderr that says how to make one, exit 1.
(exec_station --folder "$scratch/nothing") >"$scratch/nothing.out" 2>"$scratch/nothing.err"
status=$?
[ $status -eq 1 ] || fail "pos-station --folder $scratch/nothing exited $status, not 1:
$(cat "$scratch/nothing.err")"
for said in "没有收银站文件夹" "pos-setup $scratch/nothing --printer /dev/usb/lp0"; do
    grep -qF -- "$said" "$scratch/nothing.err" ||
        fail "pos-station --folder $scratch/nothing did not say how to create the folder ($said):
$(cat "$scratch/nothing.err")"
done
[ ! -e "$scratch/nothing" ] || fail "pos-station created $scratch/nothing"

if ! flock -n "$lock" true 2>/dev/null && [ -e "$lock" ]; then
    echo "skipped the start: a station is running on this machine (it holds $lock)"
    exit 77
fi
exec_station --folder "$scratch/station" >"$scratch/station.out" 2>"$scratch/station.err" &
station_pid=$!
sleep 8  # the splash alone takes about 4 seconds
if ! kill -0 "$station_pid" 2>/dev/null; then
    wait "$station_pid"
    status=$?
    station_pid=
    # A station started meanwhile elsewhere on this machine took the lock first:
    # ours ended at once, as a second copy does.
    if [ $status -eq 0 ] && ! flock -n "$lock" true 2>/dev/null; then
        echo "skipped the start: another station took $lock meanwhile"
        exit 77
    fi
    fail "the station ended (status $status) instead of waiting at the login window:
$(cat "$scratch/station.err")"
fi
[ "$(readlink "/proc/$station_pid/exe")" = "$station" ] ||
    fail "process $station_pid is not the unpacked station"
flock -n "$lock" true 2>/dev/null && fail "the running station does not hold the instance lock $lock"

boxes=$(box_lines "$scratch/station.err")
[ -z "$boxes" ] || fail "the station showed a message box instead of the login window:
$boxes"
echo "the unpacked station started in $scratch/station and reached the login window"
