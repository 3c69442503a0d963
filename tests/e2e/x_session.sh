# Helpers of the tests that run the real program under Xvfb, some with a
# window manager that frames its windows (openbox).

# Every wait is for a state; this bound is only a safety net, far beyond what
# a machine with every core busy takes, so that a broken run ends with a message.
x_wait=60

# Runs the command until it succeeds; fails once x_wait seconds have passed.
wait_until() {
  local end=$((SECONDS + x_wait))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# For a test script, with the program's path: sets vesk to its full path,
# makes a temporary home (removed at the exit) with a runtime folder of its
# own and no Wayland display, and exports X_SESSION, this file, for the runs
# inside run_in_x to source. A start hands its documents to a copy running for
# the same user and display, found in the runtime folder: a test's copies meet
# no other test's.
isolate_run() {
  vesk=$(realpath "$1")
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
  # No session bus: without an address Qt's menu bar would have D-Bus fork a
  # bus launcher for the display, which can hang a start that forks while its
  # other threads hold a lock (seen in the sanitizer build, with two starts at
  # once). An address that leads nowhere fails at once.
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-session-bus
  export X_SESSION=${BASH_SOURCE[0]}
}

# Runs a command under an X server of its own with one screen of that size
# (such as 1024x768x24). Xvfb picks a free display itself and says which once
# it takes connections, so X tests running side by side never share one
# (xvfb-run -a can hand two of them the same number). The server does not
# reset when its last client leaves: the window manager's first connection
# could come while it does.
run_in_x() {
  local screen=$1 file=$HOME/.x-display xvfb status=0
  shift
  : >"$file"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$file" 2>"$HOME/xvfb.log" &
  xvfb=$!
  wait_until eval '[[ -s $file ]] || ! kill -0 $xvfb 2>/dev/null' || true
  if [[ ! -s $file ]]; then
    echo "the X server did not start:" >&2
    cat "$HOME/xvfb.log" >&2
    kill $xvfb 2>/dev/null || true
    return 1
  fi
  DISPLAY=:$(head -1 "$file") XAUTHORITY= "$@" || status=$?
  kill $xvfb
  wait $xvfb 2>/dev/null || true
  return $status
}

# Starts the window manager and waits until it has taken the screen.
start_window_manager() {
  openbox --sm-disable >"$HOME/openbox.log" 2>&1 &
  local wm=$!
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_until eval 'wm_up || ! kill -0 $wm 2>/dev/null' && wm_up && return 0
  echo "the window manager did not start on $DISPLAY:" >&2
  cat "$HOME/openbox.log" >&2
  [[ ! -f $HOME/xvfb.log ]] || cat "$HOME/xvfb.log" >&2
  return 1
}

# Starts the program; sets vesk_pid, and vesk_window to its main window's id
# once that is shown.
start_vesk() {
  QT_QPA_PLATFORM=xcb "$@" >"$HOME/vesk.log" 2>&1 &
  vesk_pid=$!
  vesk_window=$(timeout $x_wait xdotool search --sync --onlyvisible --class vesk | head -1)
  [[ -n $vesk_window ]] || { echo "the program showed no window" >&2; return 1; }
}

# The window manager, then the program with its main window in front.
start_managed_vesk() {
  start_window_manager
  start_vesk "$@"
  timeout $x_wait xdotool windowactivate --sync "$vesk_window"
}

# A shown window of the program of the type given (DIALOG, NORMAL). A window
# that goes while it is looked at is passed over.
shown() {
  for w in $(xdotool search --onlyvisible --class vesk 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$1" && echo "$w" && return 0
  done
  return 1
}

# Waits for a message of the program (named in what is said when none comes)
# and closes it with Return.
close_message() {
  local message=
  wait_until eval 'message=$(shown DIALOG)' || { echo "no $1 message" >&2; return 1; }
  timeout $x_wait xdotool windowactivate --sync "$message" key Return
  wait_until eval '! shown DIALOG >/dev/null' || { echo "the $1 message did not close" >&2; return 1; }
}

# Waits for a menu of the main window to open; sets menu to its window.
open_menu() {
  menu=
  menu_shown() {
    for w in $(xdotool search --onlyvisible --class vesk); do
      [[ $w == "$vesk_window" ]] || menu=$w
    done
    [[ -n $menu ]]
  }
  wait_until menu_shown && return 0
  echo "the menu did not open" >&2
  return 1
}

# Quits through the menu shortcut and waits for the program to end.
quit_vesk() {
  timeout $x_wait xdotool windowfocus --sync "$vesk_window" key --clearmodifiers ctrl+q
  if ! wait_until eval '! kill -0 "$vesk_pid" 2>/dev/null'; then kill "$vesk_pid"; echo "the program did not quit" >&2; return 1; fi
  wait "$vesk_pid"
}
