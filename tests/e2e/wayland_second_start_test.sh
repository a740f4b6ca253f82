#!/usr/bin/env bash
# A second start on a native Wayland compositor (sway, headless) while another program has
# the focus: it passes the activation token a launcher gave it to the running program, whose
# window comes forward with it. Without the token the compositor ignores the request.
#   wayland_second_start_test.sh PROGRAM TOOL ACTIVATION_TOKEN
set -euo pipefail
export LC_ALL=C.UTF-8
KAVELMARK="$(realpath "$1")"
tool="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wayland_session.sh"
wl_require foot
[ -x "${3:-}" ] || { echo "SKIP: no activation-token tool (libwayland-dev, wayland-protocols)"; exit 77; }
activation_token="$(realpath "$3")"

password=geheim
main='^Kavelmark\*?$'
neighbour='^Nachbar$'

# sway's default only marks the window urgent; a desktop that lets activation take the focus
# shows whether the request arrived.
WL_SWAY_CONFIG="focus_on_window_activation focus"
wl_start notray
wl_password_file "$tool" "$password"

wl_program
wl_log_in "$password"
wl_window "$main" >/dev/null
wl_wait_focus "$main"

(cd "$WL_HOME" && wl_as_user foot --title=Nachbar sleep 3600 >/dev/null 2>&1) &
WL_PIDS+=($!)
wl_window "$neighbour" >/dev/null
wl_focus "$neighbour"
wl_wait_focus "$neighbour"

token="$(wl_as_user "$activation_token")" || wl_fail "the compositor gave no activation token"
WL_EXTRA_ENV=(XDG_ACTIVATION_TOKEN="$token")
wl_second_start
WL_EXTRA_ENV=()
wl_wait_focus "$main" 50
wl_alive

wl_keys alt+e
wl_ended
wl_clean_log
echo "ok"
