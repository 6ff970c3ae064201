# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the end-to-end scripts: a display of our own under Xvfb, the
# real program in a fresh run folder, screenshots and their pixels, and
# waiting for a condition. Source it after setting `game` and `assets`; it
# sets `work`, `window`, `game_pid`, and the client area's origin on the
# screen (`origin_x`, `origin_y`).
#
# The pixel work is the probe's (tests/e2e/probe.cpp, its path in
# $E2E_PROBE, which ctest sets). It works on PNG files, in the picture's own
# coordinates:
#   $probe shoot SECONDS FILE [QUESTION ARGS...]
#                                     the whole screen as it shows now, and
#                                     the answer to QUESTION FILE ARGS
#                                     (ended by SIGALRM after SECONDS)
#   $probe look SECONDS QUESTION ARGS...
#                                     the answer of the screen itself, only
#                                     what QUESTION asks about read
#   $probe size FILE                  "WxH"
#   $probe pixel FILE X Y             "r,g,b"
#   $probe region FILE X Y W H        a fingerprint of the rectangle
#   $probe colours FILE X Y W H       how many different colours it has
#   $probe runs FILE X Y W H          its pixels row by row as runs "count*RRGGBB ..."
#   $probe mean FILE X Y W H          its mean brightness (Rec. 709 luma), 0 to 1
#   $probe doubled FILE X Y W H       how many pixels differ from it redrawn in 2 x 2 blocks
#   $probe shows FILE X Y W H R,G,B   exit status 0 when some pixel has that colour, 1 when none
# (status 2 and a message for a rectangle off the picture). The shell
# functions below take a shot's name (the file $work/NAME.png) and
# client-area coordinates: shoot NAME; pixel, region, colours, runs, mean,
# doubled, shows NAME X Y [W H] [...]; marked NAME ROW.
#
# Waiting: `wait_for SECONDS WHAT COMMAND...` runs COMMAND (a function of
# the script may be one, and may set variables) every 50 ms, less often
# after the first half second or so, until it succeeds, leaving what it
# printed in `waited`; after SECONDS it fails the test with WHAT and that
# output. `equals NAME VALUE QUERY [ARGS]` and
# `differs NAME VALUE QUERY [ARGS]` shoot the screen into NAME and compare
# `QUERY NAME ARGS` with VALUE (`wait_for 20 "no trio" differs playing
# "$empty" well`); `now NAME QUERY [ARGS]` shoots and takes QUERY's status.
# NAME - keeps no shot, for a QUERY of one question (see ask).
# A fixed sleep is only for a test of time itself, with a comment saying so.
#
# A wait is a timeout for its condition, so that only a hang reaches it:
# each one is scaled by `wait_scale`, taken once as the script starts from
# how loaded the processors it may use are (nproc honours taskset and
# cpusets): 3 when they are idle, up to 12 when the load average is several
# times their number. E2E_WAIT_SCALE=N sets it. `scaled SECONDS` gives a
# timeout of a command so scaled.
#
# Parts: a long script is several tests, one for each of its parts (the
# PARTS of tests/CMakeLists.txt, the script's last argument, which the
# script puts in `part` before it sources this file). It names them with
# `parts NAME...` before any work, which fails at once for any other name;
# a NAME:REASON part needs root, and is skipped there for anyone else
# (`needs_root REASON`). Each is a function part_NAME (a dash as an
# underscore), and the script ends with `run_part`, which runs the one
# asked for and says PASS.
#
# Root: a part of a script that needs it (another user, a device node, a
# file of someone else's) begins with `needs_root REASON`; run as anyone
# else it ends there, skipped (exit 77, which ctest counts as a skip).
# `"${as_player[@]}" COMMAND...` runs a command as a player whom file
# permissions stop: as root, the unprivileged nobody; otherwise the user
# running it.

probe=${E2E_PROBE:?"set E2E_PROBE to the probe program (ctest does)"}
fill_run_dir=${E2E_FILL_RUN_DIR:?"set E2E_FILL_RUN_DIR to the build tool fill_run_dir (ctest does)"}
wait_scale=${E2E_WAIT_SCALE:-$(awk -v n="$(nproc)" '{ s = 3 + 3 * $1 / n; print (s > 12 ? 12 : s) }' /proc/loadavg)}
# scaled SECONDS: the timeout scaled, in seconds (a whole number).
scaled() { awk -v s="$1" -v f="$wait_scale" 'BEGIN { t = s * f; printf "%d", (t == int(t) ? t : int(t) + 1) }'; }

parts() {
    local entry
    for entry in "$@"; do
        [ "${entry%%:*}" = "${part:-}" ] || continue
        [ "$entry" = "${entry#*:}" ] || needs_root "${entry#*:}"
        return
    done
    fail "no part '${part:-}' (the parts: ${*%%:*})"
}
run_part() {
    "part_${part//-/_}"
    echo "PASS"
}

needs_root() {
    [ "$(id -u)" = 0 ] && return
    echo "SKIP: needs root: $*"
    exit 77
}
# As root, the rows of a player whom file permissions stop run as nobody,
# who must reach the build and the source: a clone in a folder that nobody
# may not enter (root's home, mode 700) is shown to them in a mount
# namespace of the script's own (see show_to_nobody), so that the build's
# absolute paths still hold. No folder's mode is changed.
nobody_needs=()
if [ "$(id -u)" = 0 ]; then
    # shellcheck disable=SC2154 # game is the sourcing script's
    nobody_needs=("$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")" "$(dirname "$game")" ${build:+"$build"})
    for path in "${nobody_needs[@]}"; do
        setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$path" && continue
        if [ -z "${E2E_OWN_MOUNTS:-}" ] && unshare --mount true 2>/dev/null; then
            E2E_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
        fi
        break
    done
fi
work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid="" window="" origin_x=0 origin_y=0 waited=""

# running PID: whether that process is one this script (or this subshell of
# it) started and it has not ended. Bash waits for its jobs as they end, and the kernel then gives
# their numbers to new processes, soon where they wrap at 32768 (pid_max
# on many machines, and in a fresh PID namespace the suite's thousands of
# processes wrap it): a signal for a process of ours that has gone must
# never reach another test's process that has its number now.
running() {
    local stat state parent
    [ -n "$1" ] && { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    read -r state parent _ <<<"${stat##*) }"
    { [ "$parent" = "$$" ] || [ "$parent" = "$BASHPID" ]; } && [ "$state" != Z ]
}
# signal SIGNAL PID: the signal to that process of ours; false once it has gone.
signal() { running "$2" && kill -"$1" "$2" 2>/dev/null; }

# stop PID...: ends those of our processes and waits for them, so that
# none outlives the test (SIGKILL for one still there after 5 s).
stop() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        signal TERM "$pid" || { wait "$pid" 2>/dev/null || true; continue; }
        for _ in $(seq 100); do running "$pid" || break; sleep 0.05; done
        signal KILL "$pid" || true
        wait "$pid" 2>/dev/null || true
    done
}
cleanup() {
    stop "$game_pid" "$wm_pid" "$xvfb_pid"
    [ -n "${KEEP_SHOTS:-}" ] && { cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null || true; }
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "  (the waits scaled by $wait_scale)" >&2
    [ -s "$work/game.log" ] && sed "s/^/  game: /" "$work/game.log" >&2
    # A display that refused or went away says why in its own log.
    [ -s "$work/xvfb.log" ] && tail -n 8 "$work/xvfb.log" | sed "s/^/  Xvfb: /" >&2
    exit 1
}
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
started_us=$(now_us)
# step WHAT: says what the script checks next, and how far in it is.
step() {
    local ms=$((($(now_us) - started_us) / 1000))
    printf -- '-- %s (at %d.%d s)\n' "$*" $((ms / 1000)) $((ms % 1000 / 100))
}

# The pause between two tries of a wait: a read that times out on a pipe
# no one writes to, since a sleep would be one more process each time. It
# is 50 ms for the first ten tries, then 100 ms, and 200 ms from the
# twentieth: most waits end within a few tries, and a long one (a slow
# intro, a loaded machine) then costs fewer screenshots.
exec {pause_fd}<> <(:)
wait_for() {
    local seconds what=$2 tries=0 pause=0.05
    seconds=$(scaled "$1")
    shift 2
    local deadline=$((${EPOCHREALTIME/[.,]/} + seconds * 1000000))
    until "$@" >"$work/waited" 2>&1; do
        if [ "${EPOCHREALTIME/[.,]/}" -ge "$deadline" ]; then
            waited=$(<"$work/waited")
            fail "$what (waited $seconds s)${waited:+: $waited}"
        fi
        read -r -t "$pause" -u "$pause_fd" _ || true
        tries=$((tries + 1))
        case $tries in
        10) pause=0.1 ;;
        20) pause=0.2 ;;
        esac
    done
    waited=$(<"$work/waited")
}

# start_display [WxHxD | Xvfb arguments...]: Xvfb on a free display
# number, with one screen of that size or as the arguments say. The number
# is asked for and the server takes its lock file, which servers starting
# side by side (and weston's XWayland) respect; with -displayfd it would
# take none, and two of them could share a number. -noreset: a server
# left by its last client would start over, and refuse whoever connects
# meanwhile (the next program, its window manager).
# shellcheck disable=SC2120 # the size is optional, and most take the default
start_display() {
    local args=(-screen 0 "${1:-1280x1024x24}") n
    [[ "${1:-}" =~ ^[0-9]+x ]] || [ $# -eq 0 ] || args=("$@")
    for n in $(seq $((100 + $$ % 500)) 700) $(seq 100 $((99 + $$ % 500))); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" "${args[@]}" -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        # shellcheck disable=SC2317,SC2329 # run by wait_for
        ours() { [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ] && xdpyinfo -display ":$n" >/dev/null 2>&1; }
        # shellcheck disable=SC2317,SC2329 # run by wait_for
        ready_or_gone() { ours || ! running "$xvfb_pid"; }
        wait_for 30 "Xvfb did not start on :$n" ready_or_gone
        if running "$xvfb_pid"; then
            export DISPLAY=":$n"
            unset QT_QPA_PLATFORM
            return
        fi
        wait "$xvfb_pid" || true # another server took the number first
    done
    fail "no free display number"
}

# stop_session: the program, the window manager and the display, ended.
stop_session() {
    stop "$game_pid" "$wm_pid" "$xvfb_pid"
    game_pid="" wm_pid="" xvfb_pid=""
}

# start_window_manager: openbox, decorating every window, as on a desktop.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for 30 "openbox did not start" wm_running
}

# fresh_run_dir: the pictures and the supplied settings file in $work/run,
# by the launcher's own rule, through the build's tool fill_run_dir.
# (A row may have taken the write permission away.)
fresh_run_dir() {
    chmod -R u+w "$work/run" 2>/dev/null || true
    rm -rf "$work/run" && mkdir "$work/run"
    # shellcheck disable=SC2154 # assets is the sourcing script's
    "$fill_run_dir" "$assets" "$work/run"
}

# launch [program [arguments]]: runs it in $work/run and waits for its window.
launch() {
    (cd "$work/run" && exec "${1:-$game}" "${@:2}") >"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    visible_window() {
        window=$(xdotool search --onlyvisible --name '^Vornels Dalgorin$' 2>/dev/null | head -n1) || true
        [ -n "$window" ]
    }
    wait_for 30 "no window appeared" visible_window
    find_origin
}

# wait_for_play: until the intro has handed over to the silver play screen.
wait_for_play() { wait_for 30 "the play screen did not appear" equals - 192,192,192 pixel 320 300; }

# start_game [program]: a fresh run folder, the program, the play screen.
# shellcheck disable=SC2120 # the program is optional, and most take the default
start_game() {
    fresh_run_dir
    launch "$@"
    wait_for_play
}

# The client area's top-left corner on the screen.
find_origin() {
    read -r origin_x origin_y <<<"$(xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
}

# The outer frame on the screen, as "left,top widthxheight": the client
# area and the frame extents the window manager gives (none without one).
frame_geometry() {
    local x y w h l=0 r=0 t=0 b=0 extents
    read -r x y w h <<<"$(xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
             END {print x, y, w, h}')"
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}
# frame_at GEOMETRY: whether the frame is there; prints where it is if not.
frame_at() {
    local at
    at=$(frame_geometry)
    [ "$at" = "$1" ] || { echo "the frame is at $at"; return 1; }
}

# box_open: whether an error box of the program's shows (a small window
# beside its main one); its id is left in `box`. main_window_shows: whether
# the main window does.
box=""
box_open() {
    local w
    box=""
    for w in $(xdotool search --onlyvisible --name '^Vornels Dalgorin$' 2>/dev/null); do
        [ "$(xwininfo -id "$w" | awk '/Height:/ {print $2}')" -lt 300 ] && box=$w
    done
    [ -n "$box" ]
}
main_window_shows() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Vornels Dalgorin$' 2>/dev/null); do
        [ "$(xwininfo -id "$w" | awk '/Height:/ {print $2}')" -ge 300 ] && return 0
    done
    return 1
}

# said TEXT: whether the program wrote TEXT on its output (game.log).
said() { grep -qF -- "$1" "$work/game.log"; }

# crlf LINE...: the lines as the settings file has them.
crlf() { printf '%s\r\n' "$@"; }

# The unprivileged user nobody, for a command, when the tests run as root,
# whom file permissions do not stop; as_player when the row needs only
# someone they stop.
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
as_player=()
# shellcheck disable=SC2034 # for the scripts that source this file
[ "$(id -u)" != 0 ] || as_player=("${as_nobody[@]}")

# show_to_nobody PATH...: each folder on the way to a PATH that nobody may
# not enter is covered, in this mount namespace, by a folder that anyone
# may enter and that holds only the ways on to the PATHs, each the folder
# itself bound there. The cover is made on a tmpfs in $work and moved into
# place, so that nothing stays mounted in $work for its removal.
show_to_nobody() {
    local path dir part other child children=() cover=$work/.cover
    for path in "$@"; do
        "${as_nobody[@]}" test -x "$path" && continue
        dir=""
        IFS=/ read -r -a parts <<<"${path#/}"
        for part in "${parts[@]}"; do
            if [ -n "$dir" ] && ! "${as_nobody[@]}" test -x "$dir"; then
                children=()
                for other in "$@"; do
                    [[ "$other/" == "$dir/"?* ]] || continue
                    child=${other#"$dir/"} && child=${child%%/*}
                    [[ " ${children[*]} " == *" $child "* ]] || children+=("$child")
                done
                mkdir "$cover"
                mount -t tmpfs -o mode=755,size=1m tmpfs "$cover"
                for child in "${children[@]}"; do
                    mkdir "$cover/$child"
                    mount --rbind "$dir/$child" "$cover/$child" ||
                        { umount -R "$cover"; fail "could not show $dir/$child to nobody"; }
                done
                mount --move "$cover" "$dir" || { umount -R "$cover"; fail "could not cover $dir for nobody"; }
                rmdir "$cover"
            fi
            dir=$dir/$part
        done
        "${as_nobody[@]}" test -x "$path" || fail "nobody, who runs the rows of another user, cannot reach $path"
    done
}
if [ ${#nobody_needs[@]} -gt 0 ]; then
    if [ -n "${E2E_OWN_MOUNTS:-}" ]; then
        show_to_nobody "${nobody_needs[@]}"
    else
        for path in "${nobody_needs[@]}"; do
            "${as_nobody[@]}" test -x "$path" ||
                echo "note: nobody cannot reach $path, and no mount namespace can be made to show it to them:" \
                    "the rows run as nobody fail" >&2
        done
    fi
fi

# gone: whether the program has ended.
gone() { ! running "$game_pid"; }

# expect_end WHAT: the program must end by itself; its exit status is left
# in end_status.
expect_end() {
    wait_for 30 "the program did not end: $1" gone
    end_status=0
    # shellcheck disable=SC2034 # for the scripts that source this file
    wait "$game_pid" || end_status=$?
    game_pid=""
}

shoot_timeout=$(scaled 20)
shoot() { "$probe" shoot "$shoot_timeout" "$work/$1.png"; }

# The probe's questions about shot $1, at client-area coordinates $2 $3.
# A shot that equals, differs or now takes (`unshot`, its file emptied) is
# taken by the first question about it: one run of the probe instead of
# two, and the picture not read back. That question may be in a subshell,
# so the file tells whether it has been.
# A shot named - is the screen itself, with nothing kept: the question
# reads only the pixels it asks about, anew each time.
unshot=""
ask() {
    local question=$1 shot=$2 x=$(($3 + origin_x)) y=$(($4 + origin_y))
    if [ "$shot" = - ]; then
        "$probe" look "$shoot_timeout" "$question" "$x" "$y" "${@:5}"
    elif [ "$shot" = "$unshot" ] && [ ! -s "$work/$shot.png" ]; then
        "$probe" shoot "$shoot_timeout" "$work/$shot.png" "$question" "$x" "$y" "${@:5}"
    else
        "$probe" "$question" "$work/$shot.png" "$x" "$y" "${@:5}"
    fi
}
pixel() { ask pixel "$@"; }     # shot x y: "r,g,b"
region() { ask region "$@"; }   # shot x y w h: a fingerprint
colours() { ask colours "$@"; } # shot x y w h: how many colours
runs() { ask runs "$@"; }       # shot x y w h: "count*RRGGBB" runs
mean() { ask mean "$@"; }       # shot x y w h: mean brightness
doubled() { ask doubled "$@"; } # shot x y w h: pixels unlike 2 x 2 blocks
shows() { ask shows "$@"; }     # shot x y w h r,g,b: whether the colour is there

expect_pixel() { # shot x y colour what
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) is $got, not $4"
}

# now SHOT QUERY [ARGS]: the screen shot now into SHOT, and the answer
# of QUERY SHOT ARGS (its exit status); for wait_for. The query's first
# question takes the shot.
now() {
    local status=0
    [ "$1" = - ] || : >"$work/$1.png"
    unshot=$1
    "$2" "$1" "${@:3}" || status=$?
    unshot=""
    return "$status"
}

# equals / differs SHOT VALUE QUERY [ARGS]: the screen shot now into SHOT,
# and whether QUERY SHOT ARGS gives VALUE, or something else; for wait_for.
equals() {
    local shot=$1 want=$2 got
    shift 2
    got=$(now "$shot" "$@") || return
    [ "$got" = "$want" ] || { echo "got $got, not $want"; return 1; }
}
differs() {
    local shot=$1 was=$2 got
    shift 2
    got=$(now "$shot" "$@") || return
    [ "$got" != "$was" ] || { echo "still $got"; return 1; }
}



# painted shot: whether the window shows a picture of its own: the intro's
# white or the play screen's silver in the client area's top left corner.
painted() {
    local p
    p=$(pixel "$1" 2 2)
    [ "$p" = 255,255,255 ] || [ "$p" = 192,192,192 ] || { echo "pixel (2, 2) is $p"; return 1; }
}

# marked shot row: whether the "$" of the best-score panel shows at that row.
marked() { shows "$1" 335 $((492 + 30 * $2 + 2)) 15 17 128,0,128; }

# Parts of the window in shot $1: the inside of the drawn well, button $2
# (1 START, 2 PAUSE/PLAY, 3 EXIT-ESC), the score line, "game over".
well() { region "$1" 74 32 192 768; }
button() { region "$1" 336 $((224 + 56 * ($2 - 1))) 153 41; }
score_line() { region "$1" 317 160 209 30; }
label5() { region "$1" 336 408 153 43; }
click_start() { xdotool mousemove $((origin_x + 336 + 70)) $((origin_y + 224 + 20)) click 1; }

# play_two_points: START clicked, the first trio enters (2 points), and Esc
# ends the game at the next tick; the game-over screen is left showing.
play_two_points() {
    shoot before_start
    local line over
    line=$(score_line before_start) over=$(label5 before_start)
    click_start
    wait_for 20 "the first trio's 2 points did not show" differs - "$line" score_line
    xdotool key Escape
    wait_for 20 "\"game over\" did not appear" differs - "$over" label5
}
