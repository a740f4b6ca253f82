#!/usr/bin/env bash
# Two computers, each with a state folder of its own, share a password file through a real sync
# engine (Syncthing). While they are apart, a deletes entry X and b changes entry Y; the engine
# makes one save the file and the other a conflict copy on both sides. Each program then merges
# the copy against the version both last shared, which it kept across the restart: on both
# computers X stays deleted and Y changed, with one file and no copy left. Run twice, so that
# each side's save once becomes the copy.
#   sync_lineage_test.sh TOOL SESSION_DRIVER
set -euo pipefail
tool="$1"
driver="$2"
source "$(dirname "${BASH_SOURCE[0]}")/sync_folder.sh"

readonly secret=pw

# A run of the program on a side: login, copies merged, the edit if any, the end.
program() {
    local side="$1" log="$work/program-$side-$2.log"
    shift 2
    printf '%s\n' "$secret" | XDG_STATE_HOME="$work/state-$side" timeout 30 "$driver" "${dir[$side]}/s.Kavelmark" "$@" \
        2>"$log" || {
        cat "$log" >&2
        fail "the program on side $side ended with an error"
    }
}
description_of() {
    dump "$1" "$secret" | jq -r --arg name "$2" \
        '.records[] | select(startswith("_E__|_")) | split("_|_") | select(.[2] == $name) | .[3]'
}

start=$SECONDS
for round in 1 2; do
    step="round $round: set-up"
    rm -f "${dir[a]}"/s*.Kavelmark "${dir[b]}"/s*.Kavelmark
    rm -rf "$work/state-a" "$work/state-b"
    new_file "${dir[a]}/s.Kavelmark" "$secret" Basis
    add_entry "${dir[a]}/s.Kavelmark" "$secret" X
    add_entry "${dir[a]}/s.Kavelmark" "$secret" Y
    sync_both
    # Each program opens the file once: the version both computers share.
    program a "$round-open" start-and-end
    program b "$round-open" start-and-end
    sync_both

    step="round $round: edits made apart"
    pause_both
    first=a
    second=b
    [ "$round" = 1 ] || { first=b; second=a; }
    if [ "$first" = a ]; then
        program a "$round-edit" delete X
        sleep 1.1
        program b "$round-edit" change Y
    else
        program b "$round-edit" change Y
        sleep 1.1
        program a "$round-edit" delete X
    fi
    scan a
    scan b
    resume_both
    wait_for "a conflict copy of s.Kavelmark" some_conflict_copy s
    sync_both

    step="round $round: each program merges the copy"
    for pass in 1 2; do
        program a "$round-merge-$pass" start-and-end
        sync_both
        program b "$round-merge-$pass" start-and-end
        sync_both
        some_conflict_copy s || break
    done

    step="round $round: after the merges"
    for side in a b; do
        got="$(listing "${dir[$side]}" | paste -sd ' ')"
        [ "$got" = "s.Kavelmark" ] || fail "side $side holds <$got>"
        expect_entries "$side" s.Kavelmark "$secret" "Basis Y"
        [ "$(description_of "${dir[$side]}/s.Kavelmark" Y)" = "neu" ] || fail "side $side lost the change of Y"
    done
    cmp -s "${dir[a]}/s.Kavelmark" "${dir[b]}/s.Kavelmark" || fail "the two sides hold different files"
    echo "round $round: X deleted and Y changed on both sides ($first saved first)"
done
echo "took $((SECONDS - start)) s"
