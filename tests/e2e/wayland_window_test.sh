#!/usr/bin/env bash
# The main window on a native Wayland compositor (sway, headless), in a tile of 480 logical
# pixels beside a terminal: it takes the tile's width instead of spilling out of it, and at
# its end it saves its size, but not the 0, 0 that Wayland reports as every window's position:
#   wayland_window_test.sh PROGRAM TOOL
set -euo pipefail
export LC_ALL=C.UTF-8
KAVELMARK="$(realpath "$1")"
tool="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$here/wayland_session.sh" ]; then
    echo "SKIP: the Wayland session library is not there"
    exit 77
fi
. "$here/wayland_session.sh"
wl_require foot

password=geheim
main='^Kavelmark\*?$'
tile=480
# The headless output's size (wayland_session.sh).
screen_width=1280
screen_height=800

# Width of the container and of its content, in the tree.
widths() {
    wl_tree | jq -r --argjson id "$1" '.. | objects | select(.id? == $id) | "\(.rect.width) \(.window_rect.width)"'
}

wl_start notray
wl_password_file "$tool" "$password"

wl_program
wl_log_in "$password"
id="$(wl_window "$main")"

# A terminal beside it: sway tiles the two side by side; then the program's tile is narrowed.
(cd "$WL_HOME" && wl_as_user foot --title=Nachbar sleep 3600 >/dev/null 2>&1) &
WL_PIDS+=($!)
wl_window '^Nachbar$' >/dev/null
wl_as_user swaymsg "[con_id=$id] resize set width $tile px" >/dev/null || wl_fail "sway resized nothing"
for _ in $(seq 50); do
    read -r rect content <<<"$(widths "$id")"
    [ "$rect" -eq "$tile" ] && break
    sleep 0.1
done
[ "$rect" -eq "$tile" ] || wl_fail "sway made the tile $rect px wide"
sleep 1
wl_shot narrow-tile

# The end saves the placement: the size the window had, which a window that cannot shrink to
# the tile keeps wider than the tile.
wl_focus "$main"
wl_keys alt+e
wl_ended
wl_clean_log
conf="$(ls "$WL_HOME"/.config/Brenkholt/*.conf)"
value() {
    sed -n '/^\[DlgPos_Kavelmark\]/,/^\[/p' "$conf" | sed -n "s/^$1=//p"
}
left="$(value Left)" top="$(value Top)" right="$(value Right)" bottom="$(value Bottom)"
[ -n "$left" ] && [ -n "$right" ] || wl_fail "no placement saved: $(cat "$conf")"
width=$((right - left)) height=$((bottom - top))
[ "$width" -le "$content" ] || wl_fail "saved width $width, the window had $content"
# Nothing was saved before: the position is the centred one a restore would choose, not 0, 0.
[ "$left" -eq $(((screen_width - width) / 2)) ] && [ "$top" -eq $(((screen_height - height) / 2)) ] ||
    wl_fail "saved position $left, $top for a window of $width x $height"
echo "ok"
