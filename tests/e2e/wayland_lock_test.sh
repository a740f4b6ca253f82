#!/usr/bin/env bash
# The real program on a native Wayland compositor (sway, headless), driven by a virtual
# keyboard, with and without a notification area (swaybar's StatusNotifierItem host):
#   wayland_lock_test.sh PROGRAM TOOL
# Without a notification area a lock leaves the window where it is, showing that it is
# locked, and only the user asks for the login from it; the idle lock leaves the keyboard to
# the program the user types in. With one, the window goes into it and the host's click is
# answered at once. A copied password's notice leaves the title when another program copies.
set -euo pipefail
export LC_ALL=C.UTF-8
# The program that wl_program starts.
export KAVELMARK
KAVELMARK="$(realpath "$1")"
tool="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=wayland_session.sh
. "$here/wayland_session.sh"
wl_require foot

password=geheim
main='^Kavelmark\*?( – .*)?$'
unlocked='^Kavelmark\*?$'
locked='^Kavelmark – gesperrt$'
login='^Kavelmark Login$'
started=$SECONDS

say() {
    echo "$((SECONDS - started)) s: $*"
}

# A password file made by the tool, and the idle lock after $1 seconds.
prepare() {
    mkdir -p "$WL_HOME/.config/Brenkholt"
    printf '[Config]\nLockAfter%%20(Sec)=%s\n' "$1" >"$WL_HOME/.config/Brenkholt/kavelmark.conf"
    wl_password_file "$tool" "$password"
}

# No login comes by itself within two seconds.
no_login() {
    wl_stays_away "$login" 20 || wl_fail "the login came by itself ($1)"
}

end_program() {
    wl_focus "$unlocked"
    wl_keys alt+e
    wl_ended
    wl_clean_log
}

say "without a notification area"
wl_start notray
prepare 5
wl_program
wl_log_in "$password"
wl_window "$unlocked" >/dev/null
wl_wait_focus "$unlocked"

say "the idle lock leaves the keyboard to the program typed in"
wl_as_user foot --title Notizen sh -c "cat >'$WL_HOME/typed'" >>"$WL_WORK/foot.log" 2>&1 &
WL_PIDS+=($!)
wl_wait_focus '^Notizen$'
wl_window "$locked" 150 >/dev/null
no_login "after the idle lock"
wl_wait_focus '^Notizen$' 1
wl_type "weiter"
wl_keys Return
for _ in $(seq 50); do
    grep -qx weiter "$WL_HOME/typed" 2>/dev/null && break
    sleep 0.1
done
grep -qx weiter "$WL_HOME/typed" || wl_fail "the keys typed after the lock went elsewhere: $(cat "$WL_HOME/typed")"
wl_shot idle-locked

say "the locked window asks for the password when the user presses Enter on it"
wl_focus "$locked"
wl_keys Return
wl_log_in falsch
wl_window '^ERROR$' >/dev/null
wl_keys Return
wl_gone '^ERROR$'
wl_window "$locked" >/dev/null
no_login "after a wrong password"
wl_focus "$locked"
wl_keys Return
wl_log_in "$password"
wl_window "$unlocked" >/dev/null
wl_wait_focus "$unlocked" 50

say "Ctrl+L leaves the window where it is"
wl_keys ctrl+l
wl_window "$locked" 50 >/dev/null
no_login "after Ctrl+L"
wl_wait_focus "$locked" 1
wl_keys Return
wl_log_in "$password"
wl_window "$unlocked" >/dev/null
end_program
wl_stop

say "with a notification area"
wl_start tray
prepare 0
wl_program
wl_log_in "$password"
wl_window "$unlocked" >/dev/null
wl_wait_focus "$unlocked"

say "a copied password's notice goes when another program copies"
wl_keys ctrl+c
wl_window '^Kavelmark – Password in der Zwischenablage' 50 >/dev/null
[ "$(wl_as_user wl-paste --no-newline)" = 'Geh31m!' ] || wl_fail "the password is not on the clipboard"
wl_as_user wl-copy --foreground "fremder Text" 2>>"$WL_WORK/wl-copy.log" &
WL_PIDS+=($!)
wl_window "$unlocked" 30 >/dev/null

wl_focus "$unlocked"
wl_keys ctrl+l
wl_gone "$main"
no_login "after Ctrl+L into the notification area"

say "the host's click is answered at once, and the login asks"
item="$(wl_as_user dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems | sed -n 's/^ *string "\(.*\)"$/\1/p' | head -1)"
[ -n "$item" ] || wl_fail "no icon in the notification area"
service="${item%%/*}"
path="/${item#*/}"
[ "$service" != "$item" ] || path=/StatusNotifierItem
wl_as_user dbus-send --session --print-reply --reply-timeout=3000 --dest="$service" "$path" \
    org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null 2>"$WL_WORK/activate.log" ||
    wl_fail "Activate was not answered: $(cat "$WL_WORK/activate.log")"
wl_log_in "$password"
wl_window "$unlocked" >/dev/null
wl_wait_focus "$unlocked" 50
end_program
wl_stop
say "ok"
