# shellcheck shell=bash
# A native Wayland desktop for tests of the real program, sourced by a test script:
#   . wayland_session.sh
#   wl_require                  # exits 77 unless sway, wtype, grim, wl-clipboard, qt6-wayland, ...
#   wl_start tray|notray        # sway headless, with or without swaybar's notification area
#   wl_program ARGS...          # the program (KAVELMARK) as the desktop's user, in the background
#   wl_window 'TITLE REGEX'     # waits (bounded) for a visible window, prints its id
#   wl_keys ctrl+l Return       # keys, as the virtual keyboard types them
#   wl_type TEXT
#   wl_shot NAME                # a picture of the screen into $WL_WORK/NAME.png
#   wl_stop                     # ends everything started (also run on exit)
# WL_SWAY_CONFIG adds lines to sway's configuration; WL_EXTRA_ENV (an array of NAME=VALUE)
# adds to the environment of what runs as the desktop's user.
#
# sway refuses to run as root: the compositor, its bus and the program run as an unprivileged
# user id ($WL_USER, "nobody" unless set), with their own HOME ($WL_HOME), XDG_RUNTIME_DIR
# (0700) and a private session bus. One virtual keyboard stays on the seat for the whole
# session: each wtype call on its own adds and removes one, and the first key after it is lost.
# Every wait is bounded; every process started is ended by its id.

WL_USER="${WL_USER:-nobody}"
WL_LIBRARY="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# As the X11 tests: a sanitizer report ends the program at once; what the libraries under Qt
# keep for the life of the process is not a leak of ours (wayland_lsan.supp).
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:print_summary=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$WL_LIBRARY/wayland_lsan.supp"
WL_PIDS=()
WL_PROGRAM_PID=""

wl_fail() {
    echo "FAIL: $*" >&2
    echo "windows: $(wl_titles | tr '\n' '|')" >&2
    local log
    for log in "$WL_WORK"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; tail -50 "$log"; } >&2
    done
    exit 1
}

# Also requires the commands named.
wl_require() {
    local needed
    for needed in sway swaymsg swaybar wtype grim wl-copy wl-paste dbus-daemon dbus-send setpriv jq "$@"; do
        command -v "$needed" >/dev/null ||
            { echo "SKIP: $needed is not installed (bash scripts/install-deps --test)"; exit 77; }
    done
    if ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
        echo "SKIP: qt6-wayland is not installed (bash scripts/install-deps --test)"
        exit 77
    fi
    if [ "$(id -u)" -ne 0 ] && [ "$(id -un)" != "$WL_USER" ]; then
        # Without root there is no other user id to run as; the caller's own does.
        WL_USER="$(id -un)"
    fi
}

# Whether the deadline set by wl_deadline TENTHS has passed: every bound is one of time, not
# of tries, as a loaded machine makes each try slow.
wl_deadline() {
    WL_DEADLINE=$((${EPOCHREALTIME/./} / 1000 + $1 * 100))
}
wl_in_time() {
    ((${EPOCHREALTIME/./} / 1000 < WL_DEADLINE))
}

# Runs a command as the desktop's user, in its environment.
wl_as_user() {
    local run=()
    if [ "$(id -u)" -eq 0 ]; then
        run=(setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups)
    fi
    "${run[@]}" env -i PATH="$PATH" HOME="$WL_HOME" XDG_RUNTIME_DIR="$WL_RUNTIME" \
        XDG_CONFIG_HOME="$WL_HOME/.config" LC_ALL=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$WL_RUNTIME/bus" WAYLAND_DISPLAY=wayland-1 \
        SWAYSOCK="$WL_RUNTIME/sway.sock" QT_QPA_PLATFORM=wayland \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
        ${WL_EXTRA_ENV:+"${WL_EXTRA_ENV[@]}"} "$@"
}

# Starts sway headless (with swaybar's notification area for "tray"), its session bus and
# the virtual keyboard.
wl_start() {
    WL_WORK="$(mktemp -d)"
    chmod 755 "$WL_WORK"
    WL_HOME="$WL_WORK/home"
    WL_RUNTIME="$WL_WORK/runtime"
    WL_UID="$(id -u "$WL_USER")"
    WL_GID="$(id -g "$WL_USER")"
    mkdir -p "$WL_HOME/.config" "$WL_RUNTIME"
    chmod 700 "$WL_RUNTIME"
    {
        echo "xwayland disable"
        echo "output HEADLESS-1 resolution 1280x800"
        [ -z "${WL_SWAY_CONFIG:-}" ] || echo "$WL_SWAY_CONFIG"
        if [ "$1" = "tray" ]; then
            # swaybar holds the notification area (the StatusNotifierItem host).
            printf 'bar {\n    tray_output *\n    status_command sleep 3600\n}\n'
        fi
    } >"$WL_HOME/sway.config"
    chown -R "$WL_UID:$WL_GID" "$WL_HOME" "$WL_RUNTIME"
    trap wl_stop EXIT

    wl_as_user dbus-daemon --session --nofork --address="unix:path=$WL_RUNTIME/bus" >"$WL_WORK/dbus.log" 2>&1 &
    WL_PIDS+=($!)
    wl_deadline 100
    while wl_in_time; do
        [ -S "$WL_RUNTIME/bus" ] && break
        sleep 0.1
    done
    [ -S "$WL_RUNTIME/bus" ] || wl_fail "no session bus"
    wl_as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$WL_HOME/sway.config" >"$WL_WORK/sway.log" 2>&1 &
    WL_PIDS+=($!)
    wl_deadline 300
    while wl_in_time; do
        [ -S "$WL_RUNTIME/wayland-1" ] && wl_as_user swaymsg -t get_version >/dev/null 2>&1 && break
        sleep 0.1
    done
    wl_as_user swaymsg -t get_version >/dev/null 2>&1 || wl_fail "sway did not start"
    if [ "$1" = "tray" ]; then
        wl_deadline 300
        while wl_in_time; do
            wl_tray_host && break
            sleep 0.1
        done
        wl_tray_host || wl_fail "swaybar offers no notification area"
    fi
    wl_as_user wtype -s 3600000 >/dev/null 2>&1 &
    WL_PIDS+=($!)
    sleep 0.3
}

# Whether a StatusNotifierItem host is on the session bus.
wl_tray_host() {
    wl_as_user dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}

# A password file $WL_HOME/default.Kavelmark with one web login, made by the tool $1 under the
# password $2, for the desktop's user.
wl_password_file() {
    printf '%s\n%s\r\n%s\r\n' "$2" 'Group,Title,Username,Password,URL,Notes' \
        'Web-Site,Sparkasse,anna.mueller@example.org,Geh31m!,https://konto.sparkasse.example/login,Konto' |
        "$1" import --format csv "$WL_HOME/default.Kavelmark" >/dev/null 2>&1 || wl_fail "the tool made no file"
    chown -R "$WL_UID:$WL_GID" "$WL_HOME"
}

# Answers the login ("Kavelmark Login") with the password $1 once it has the focus.
wl_log_in() {
    wl_window '^Kavelmark Login$' >/dev/null
    wl_wait_focus '^Kavelmark Login$'
    wl_type "$1"
    wl_keys Return
}

# The program ($KAVELMARK) as the desktop's user, in its home; output into $WL_WORK/NAME.log.
wl_program() {
    (cd "$WL_HOME" && wl_as_user "$KAVELMARK" "$@" >>"$WL_WORK/kavelmark.log" 2>&1) &
    WL_PROGRAM_PID=$!
    WL_PIDS+=("$WL_PROGRAM_PID")
}

# A second start of the program, which hands over to the first and ends.
wl_second_start() {
    (cd "$WL_HOME" && wl_as_user timeout 60 "$KAVELMARK" "$@" >>"$WL_WORK/second.log" 2>&1) ||
        wl_fail "the second start failed"
}

wl_alive() {
    [ -z "$WL_PROGRAM_PID" ] || kill -0 "$WL_PROGRAM_PID" 2>/dev/null || wl_fail "the program ended"
}

wl_tree() {
    wl_as_user swaymsg -t get_tree 2>/dev/null
}

# The titles of the mapped windows, one a line.
wl_titles() {
    wl_tree | jq -r '.. | objects | select(.type? == "con" or .type? == "floating_con")
        | select(.pid? != null and .visible == true) | .name' 2>/dev/null
}

# The title of the window with the keyboard focus.
wl_focused() {
    wl_tree | jq -r '.. | objects | select(.focused? == true and .pid? != null) | .name' 2>/dev/null
}

# The id of a visible window whose title matches the regular expression (jq's), waiting at
# most $2 tenths of a second (300).
wl_window() {
    local id=""
    wl_deadline "${2:-300}"
    while wl_in_time; do
        id="$(wl_tree | jq -r --arg re "$1" '.. | objects | select(.pid? != null and .visible == true)
            | select(.name != null and (.name | test($re))) | .id' 2>/dev/null | head -1)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        wl_alive
        sleep 0.1
    done
    wl_fail "no window \"$1\""
}

# Waits (bounded as wl_window) until no visible window's title matches.
wl_gone() {
    wl_deadline "${2:-300}"
    while wl_in_time; do
        wl_titles | grep -qE "$1" || return 0
        wl_alive
        sleep 0.1
    done
    wl_fail "window \"$1\" stays"
}

# Whether no window matching the title shows up within $2 tenths of a second.
wl_stays_away() {
    wl_deadline "$2"
    while wl_in_time; do
        wl_titles | grep -qE "$1" && return 1
        sleep 0.1
    done
    return 0
}

# Waits until the window with the title matching $1 has the keyboard focus.
wl_wait_focus() {
    wl_deadline "${2:-300}"
    while wl_in_time; do
        wl_focused | grep -qE "$1" && return 0
        wl_alive
        sleep 0.1
    done
    wl_fail "the focus is on \"$(wl_focused)\", not on \"$1\""
}

# Gives the window with the title matching $1 the focus.
wl_focus() {
    local id
    id="$(wl_window "$1")"
    wl_as_user swaymsg "[con_id=$id] focus" >/dev/null || wl_fail "no focus for \"$1\""
    wl_wait_focus "$1"
    sleep 0.2
}

# Keys as wtype spells them, each a key name or modifier+key (ctrl, alt, shift, logo).
wl_keys() {
    local key args mods
    for key in "$@"; do
        args=()
        mods=()
        while [[ "$key" == ?*+* ]]; do
            args+=(-M "${key%%+*}")
            mods+=(-m "${key%%+*}")
            key="${key#*+}"
        done
        wl_as_user wtype "${args[@]}" -k "$key" "${mods[@]}" || wl_fail "wtype failed on $key"
        sleep 0.1
    done
}

wl_type() {
    wl_as_user wtype -d 20 -- "$1" || wl_fail "wtype failed"
    sleep 0.1
}

# A picture of the whole screen.
wl_shot() {
    wl_as_user grim "$WL_RUNTIME/shot.png" && cp "$WL_RUNTIME/shot.png" "$WL_WORK/$1.png"
}

# What the program said that it must not: a sanitizer's report or a warning of Qt.
wl_clean_log() {
    local bad
    bad="$(grep -hE 'QWidget|QObject|Qt:|qt\.|Warning|WARNING|warning|Sanitizer|runtime error|SUMMARY:' \
        "$WL_WORK"/kavelmark.log "$WL_WORK"/second.log 2>/dev/null || true)"
    [ -z "$bad" ] || wl_fail "the program said: $bad"
}

# Waits for the program to end; fails unless it ends within $1 tenths of a second (300).
wl_ended() {
    wl_deadline "${1:-300}"
    while wl_in_time; do
        kill -0 "$WL_PROGRAM_PID" 2>/dev/null || { wait "$WL_PROGRAM_PID" 2>/dev/null || true; WL_PROGRAM_PID=""; return 0; }
        sleep 0.1
    done
    wl_fail "the program did not end"
}

# Ends a process and everything it started, children first.
wl_kill_tree() {
    local child
    for child in $(pgrep -P "$1" 2>/dev/null); do
        wl_kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}

# Ends everything wl_start and wl_program started, by their ids, and removes the session.
wl_stop() {
    local pid
    for pid in "${WL_PIDS[@]}"; do
        wl_kill_tree "$pid"
    done
    wait 2>/dev/null || true
    WL_PIDS=()
    WL_PROGRAM_PID=""
    [ -n "${WL_WORK:-}" ] && [ -z "${WL_KEEP:-}" ] && rm -rf "$WL_WORK"
    WL_WORK=""
}
