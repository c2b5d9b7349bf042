#!/usr/bin/env bash
# The one input style, checked in the sources: keys reach actions through key tables (a row per
# key and press kind), never through a `switch` on key codes, and the pointer asks for actions or
# rows directly, never by making up key presses.
#
#   input_style_check.sh SOURCE_ROOT
#
# Fails, naming each place, when a checked folder has a `case` label that is a key code, a
# `switch` on a key, or a call that fakes a key press. Add a folder to FOLDERS once it passes.
set -euo pipefail
root=${1:?usage: input_style_check.sh SOURCE_ROOT}
FOLDERS=(editor platform/ui player)

# A case label naming a key: KEY_STAR, KEY_0 + 8, UP_BUTTON, LEFT_SOFT, ... (with or without fw::);
# not the event kinds KEY_DOWN and KEY_UP.
key_case='case[[:space:]]+(fw::)?(KEY_(STAR|HASH|[0-9])|[A-Z_]+_BUTTON|LEFT_SOFT|RIGHT_SOFT)\b'
# A switch whose subject is a key: switch (key), switch (message->key), switch (event.key).
key_switch='switch[[:space:]]*\([^)]*(\bkey\b|->key\b|\.key\b)'
# Ways to fake a key press: the platform's old pointer helper, and the usual helper names.
fake_press='\b(PressKeyFromPointer|PressKey|PressOn|DispatchKey)[[:space:]]*\('

found=0
for folder in "${FOLDERS[@]}"; do
  dir="$root/$folder"
  [ -d "$dir" ] || { echo "no folder $dir"; exit 2; }
  for pattern in "$key_case" "$key_switch" "$fake_press"; do
    if grep -rnE --include='*.cpp' --include='*.h' "$pattern" "$dir"; then found=1; fi
  done
done
if [ "$found" -ne 0 ]; then
  echo "input style: keys go through key tables and the pointer asks for actions (see above)"
  exit 1
fi
echo "input style: ${FOLDERS[*]} clean"
