#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox): one copy runs
# for a user's display, and a later start hands its documents to it.
#   download  a second start with a document, during a paced download, ends at
#             once with status 0; the running copy opens the document when
#             the download has ended (after the save-changes question);
#   front     a second start without documents brings the running copy, hidden
#             behind another window and minimized, to the front, and ends;
#   killed    after the running copy is killed with SIGKILL (its socket left
#             behind) the next start runs, and takes later starts' hand-overs;
#   clients   garbage, oversized hand-overs, a relative path and a client that
#             connects and says nothing leave the running copy answering;
#   together  two starts at the same moment leave one copy, three times over;
#   question  a start with a document while the quit's save question is open
#             ends with status 0; answered Don't Save, the quit gives way and
#             the document opens without a second question;
#   race      a start with a document racing Ctrl+Q, 50 times: whichever copy
#             runs on opens it, and no start ends with status 0 for a document
#             nobody opened;
#   many      a start with 300 documents (more than one hand-over holds): it
#             ends with status 0 and the running copy opens every one;
#   long      a runtime folder whose path leaves no room for the socket's
#             name: the private folder in the temporary folder serves, and a
#             later start hands over as usual.
# Usage: one_copy.sh CASE PATH_TO_VESK PATH_TO_VESK_ON_PORT PATH_TO_VESK_SIM
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
case=$1
isolate_run "$2"
export VESK=$vesk VESK_ON_PORT=$(realpath "$3") VESK_SIM=$(realpath "$4")
export DOC=$home/Alps.Vesk PREFS=$XDG_CONFIG_HOME/com.quarlit.Vesk.plist
# A document of one D100 waypoint: its name, position, an unused field and a
# blank comment.
{ printf '\x01\x00\x00\x00D100\x00\x01\x00\x3aALPS  '; head -c 12 /dev/zero; printf '%40s' ''; } >"$DOC"

# A client of the running copy's socket that speaks as the test says; ends
# with 0 when the copy answered as it should.
cat >"$home/client.py" <<'PY'
import socket, struct, sys
kind, path = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(60)
s.connect(path)
header = b"VESK-OPEN-1\n"
def frame(p): return struct.pack(">I", len(p)) + p
end = struct.pack(">I", 0)
def send(data):
    try:
        s.sendall(data)
    except (BrokenPipeError, ConnectionResetError):
        pass
def answer():
    data = b""
    try:
        while chunk := s.recv(16):
            data += chunk
    except ConnectionResetError:
        pass
    return data
if kind == "silent":
    print("connected", flush=True)
    sys.exit(0 if answer() == b"" else 1)
elif kind == "garbage":
    send(b"GET / HTTP/1.0\r\n\r\n" + bytes(range(256)) * 64)
elif kind == "long-path":
    send(header + frame(b"/" + b"x" * 5000) + end)
elif kind == "many-paths":
    send(header + frame(b"/a.Vesk") * 300 + end)
elif kind == "huge":
    send(header + b"".join(frame(b"/" + b"y" * 4000) for _ in range(80)) + end)
elif kind == "relative":
    send(header + frame(b"Alps.Vesk") + end)
    sys.exit(0 if answer() == b"\x06" else 1)
sys.exit(0 if answer() == b"" else 1)
PY

# Prints the name of each file opened in the folder given, once it watches.
cat >"$home/opened.py" <<'PY'
import ctypes, os, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(0)
IN_OPEN = 0x20
if fd < 0 or libc.inotify_add_watch(fd, sys.argv[1].encode(), IN_OPEN) < 0:
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
print("watching", flush=True)
while True:
    data = os.read(fd, 65536)
    at = 0
    while at < len(data):
        length = struct.unpack_from("iIII", data, at)[3]
        print(data[at + 16:at + 16 + length].rstrip(b"\0").decode(), flush=True)
        at += 16 + length
PY

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
fail() {
  echo "$1" >&2
  for log in vesk again a b; do [[ ! -s $HOME/$log.log ]] || { echo "-- $log.log:"; cat "$HOME/$log.log"; } >&2; done
  kill ${a:-} ${b:-} 2>/dev/null || true
  exit 1
}
title() { xdotool getwindowname "$vesk_window"; }
# The program's main windows shown, and its dialogs.
windows_of_type() {
  for w in $(xdotool search --onlyvisible --class vesk 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "= _NET_WM_WINDOW_TYPE_$1" && echo "$w"
  done
  return 0
}
one_main_window() { [[ $(windows_of_type NORMAL | wc -l) -eq 1 ]]; }
# The shown window of the program whose title is the document's name, if any.
window_titled() { xdotool search --onlyvisible --class vesk 2>/dev/null | while read -r w; do
  [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$1" ]] && echo "$w"; done; return 0; }
# Whether the recent documents in the preference file hold the document.
recent_holds() { grep -A9 '<key>RecentFiles</key>' "$PREFS" 2>/dev/null | grep -qF "<string>$1</string>"; }
# Starts the program again with the arguments given and waits for it to end;
# it must end with status 0, having shown nothing.
start_again() {
  QT_QPA_PLATFORM=xcb "$VESK" "$@" >"$HOME/again.log" 2>&1 &
  local again=$! status=0
  wait_until eval '! kill -0 $again 2>/dev/null' || { kill $again; fail "a second start ran on"; }
  wait $again || status=$?
  [[ $status -eq 0 ]] || { cat "$HOME/again.log" >&2; fail "a second start ended with status $status"; }
}

# The simulated receiver with the options given (waypoints alone, ending
# after one receive), the program on its line, and a click on Receive: its
# button's middle. The new document it starts is Untitled.
start_receive() {
  "$VESK_SIM" "$@" --routes 0 --sessions 2 >"$HOME/sim.out" 2>"$HOME/sim.err" &
  sim=$!
  wait_until test -s "$HOME/sim.out" || fail "the simulated receiver did not start"
  start_managed_vesk "$VESK_ON_PORT" "$(head -1 "$HOME/sim.out")"
  eval "$(xwininfo -id "$vesk_window" | awk '/Height:/{print "h="$2}')"
  xdotool mousemove --window "$vesk_window" 310 $((h - 312 + 171)) click 1
}
# Waits for the save-changes question; sets question to its window.
wait_for_question() {
  question=
  wait_until eval 'question=$(windows_of_type DIALOG); [[ -n $question ]]' || fail "no save-changes question"
}

case $1 in
download)
  start_receive --pace --waypoints 250
  wait_until eval '[[ $(title) == Untitled ]]' || fail "the download did not start"
  start_again "$DOC"
  [[ $(title) == Untitled && -z $(windows_of_type DIALOG) ]] || fail "the document was opened during the download"
  kill -0 $sim 2>/dev/null || fail "the download ended before the second start did"
  one_main_window || fail "a second main window came up"
  wait_until eval '! kill -0 $sim 2>/dev/null' || fail "the download did not end"
  # The received records are unsaved: the question comes first; Don't Save.
  wait_for_question
  timeout $x_wait xdotool windowactivate --sync "$question" key Tab space
  wait_until eval '[[ $(title) == Alps ]]' || fail "the document was not opened after the download: $(title)"
  quit_vesk
  ;;
front)
  start_managed_vesk "$VESK"
  xmessage -center "in front" &
  other=$!
  in_front=$(timeout $x_wait xdotool search --sync --onlyvisible --class xmessage | head -1)
  timeout $x_wait xdotool windowactivate --sync "$in_front"
  xdotool windowminimize --sync "$vesk_window"
  start_again
  front() {
    [[ $(xdotool getactivewindow 2>/dev/null) == "$vesk_window" ]] && xwininfo -id "$vesk_window" | grep -q IsViewable
  }
  wait_until front || fail "the running copy did not come to the front"
  one_main_window || fail "a second main window came up"
  kill $other
  quit_vesk
  ;;
killed)
  start_managed_vesk "$VESK"
  kill -KILL "$vesk_pid"
  wait "$vesk_pid" 2>/dev/null || true
  [[ -n $(find "$XDG_RUNTIME_DIR" -type s) ]] || fail "the killed copy left no socket behind"
  start_managed_vesk "$VESK"
  start_again
  one_main_window || fail "a second main window came up"
  quit_vesk
  ;;
clients)
  start_managed_vesk "$VESK"
  socket=$(find "$XDG_RUNTIME_DIR" -type s | head -1)
  [[ -n $socket ]] || fail "the running copy has no socket"
  python3 "$HOME/client.py" silent "$socket" >"$HOME/silent.out" &
  silent=$!
  wait_until grep -q connected "$HOME/silent.out" || fail "the silent client did not connect"
  for kind in garbage long-path many-paths huge relative; do
    python3 "$HOME/client.py" $kind "$socket" || fail "the running copy answered the $kind client wrongly"
  done
  # The silent client is still connected: the copy takes a hand-over all the
  # same. Had it taken the relative path, the failed open's message would
  # stand in front and hold this one.
  kill -0 $silent 2>/dev/null || fail "the silent client was dropped at once"
  start_again "$DOC"
  wait_until eval '[[ $(title) == Alps ]]' || fail "the document handed over was not opened: $(title)"
  [[ -z $(windows_of_type DIALOG) ]] || fail "a message came up"
  wait_until eval '! kill -0 $silent 2>/dev/null' || fail "the silent client was never dropped"
  wait $silent || fail "the silent client got an answer"
  quit_vesk
  ;;
together)
  start_window_manager
  for round in 1 2 3; do
    QT_QPA_PLATFORM=xcb "$VESK" >"$HOME/a.log" 2>&1 &
    a=$!
    QT_QPA_PLATFORM=xcb "$VESK" >"$HOME/b.log" 2>&1 &
    b=$!
    wait_until eval '! kill -0 $a 2>/dev/null || ! kill -0 $b 2>/dev/null' || fail "both copies ran on"
    if kill -0 $a 2>/dev/null; then ended=$b vesk_pid=$a; else ended=$a vesk_pid=$b; fi
    status=0
    wait $ended || status=$?
    [[ $status -eq 0 ]] || fail "the start that ended ended with status $status"
    vesk_window=$(timeout $x_wait xdotool search --sync --onlyvisible --class vesk | head -1)
    [[ -n $vesk_window ]] || fail "the copy that runs showed no window"
    kill -0 $vesk_pid 2>/dev/null || fail "no copy runs"
    one_main_window || fail "two main windows came up"
    timeout $x_wait xdotool windowactivate --sync "$vesk_window"
    quit_vesk
  done
  ;;
question)
  start_receive --waypoints 3
  wait_until eval '! kill -0 $sim 2>/dev/null' || fail "the download did not end"
  wait_until eval '[[ $(title) == Untitled ]]' || fail "nothing was received"
  timeout $x_wait xdotool windowfocus --sync "$vesk_window" key --clearmodifiers ctrl+q
  wait_for_question
  # The running copy takes the document while its question is open.
  start_again "$DOC"
  # Don't Save: the quit gives way to the document, which opens without a
  # second question.
  timeout $x_wait xdotool windowactivate --sync "$question" key Tab space
  wait_until eval '[[ $(title) == Alps ]]' || fail "the document was not opened"
  [[ -z $(windows_of_type DIALOG) ]] || fail "a question came again"
  one_main_window || fail "two main windows came up"
  quit_vesk
  ;;
race)
  start_window_manager
  for round in $(seq 50); do
    rm -f "$PREFS"
    start_vesk "$VESK"
    a=$vesk_pid
    timeout $x_wait xdotool windowactivate --sync "$vesk_window"
    # Ctrl+Q a millisecond later each round, from the start's own moment to
    # well after it has handed over: the race is run, not waited for.
    xdotool sleep "0.$(printf %03d $((round - 1)))" key --clearmodifiers ctrl+q 2>/dev/null &
    key=$!
    QT_QPA_PLATFORM=xcb "$VESK" "$DOC" >"$HOME/again.log" 2>&1 &
    b=$!
    wait $key || true
    # Both ended, or one copy runs on with the document.
    shown=
    wait_until eval 'shown=$(window_titled Alps); [[ -n $shown ]] || { ! kill -0 $a 2>/dev/null && ! kill -0 $b 2>/dev/null; }' ||
      fail "round $round: a copy runs on without the document"
    # The copy with the document quits, unless it already does.
    [[ -z $shown ]] || xdotool windowfocus --sync "$shown" key --clearmodifiers ctrl+q 2>/dev/null || true
    wait_until eval '! kill -0 $a 2>/dev/null && ! kill -0 $b 2>/dev/null' || fail "round $round: a copy runs on"
    status=0
    wait $b || status=$?
    wait $a || true
    [[ $status -eq 0 ]] || fail "round $round: the start ended with status $status"
    recent_holds "$DOC" || fail "round $round: the document was never opened"
  done
  ;;
many)
  mkdir "$HOME/many"
  docs=()
  for n in $(seq -w 300); do
    cp "$DOC" "$HOME/many/d$n.Vesk"
    docs+=("$HOME/many/d$n.Vesk")
  done
  python3 "$HOME/opened.py" "$HOME/many" >"$HOME/opened.out" 2>&1 &
  watcher=$!
  wait_until grep -q watching "$HOME/opened.out" || fail "the watcher did not start"
  start_managed_vesk "$VESK"
  start_again "${docs[@]}"
  one_main_window || fail "a second main window came up"
  opened() { sort -u "$HOME/opened.out" | grep -c '^d...\.Vesk$'; }
  wait_until eval '[[ $(opened) -eq 300 ]]' || fail "the running copy opened $(opened) of the 300 documents"
  wait_until eval '[[ $(title) == d300 ]]' || fail "the last document was not the last opened: $(title)"
  kill $watcher
  quit_vesk
  ;;
long)
  # The socket's path takes at most 107 bytes.
  export XDG_RUNTIME_DIR=$HOME/$(printf 'r%.0s' $(seq $((100 - ${#HOME})))) TMPDIR=$HOME/tmp
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
  start_managed_vesk "$VESK"
  [[ -n $(find "$TMPDIR/vesk-$(id -u)" -type s 2>/dev/null) ]] || fail "no socket in the private temporary folder"
  start_again "$DOC"
  wait_until eval '[[ $(title) == Alps ]]' || fail "the document handed over was not opened: $(title)"
  one_main_window || fail "a second main window came up"
  quit_vesk
  ;;
esac
RUN

run_in_x 1024x768x24 bash "$home/run.sh" "$case"
if [[ $case == download || $case == clients || $case == question || $case == long ]]; then
  grep -A2 '<key>RecentFiles</key>' "$PREFS" | grep -qF "<string>$DOC</string>" ||
    { echo "the document handed over is not among the recent documents:"; cat "$PREFS"; exit 1; }
fi
echo "one copy: $case"
