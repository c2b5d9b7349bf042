# Sourced by the bench scripts that measure the player in a window: a private Xvfb on a display
# it picks itself, and the environment that sends the player there with no sound device and a
# private runtime folder.
#   start_private_display WORK   starts Xvfb (its pid in xvfb_pid) and makes WORK/run
start_private_display() {
  local work=$1 display_fd display_number
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 640x480x24 -nolisten tcp 2>/dev/null &
  xvfb_pid=$!
  read -r -t 10 -u "$display_fd" display_number
  export DISPLAY=":$display_number" SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/run"
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  mkdir -m 700 "$work/run"
}
