#!/usr/bin/env bash
# The programs keep their state in their objects, checked in what the compiler made of them: in
# the player's and the editor's libraries, no object may have writable storage (.bss, .data and
# their thread-local forms) except the one way in of each program, through which the platform's
# callbacks find the running program. A namespace-scope or function-local variable shows up here
# whether it is declared `extern`, `static` or in an anonymous namespace; so does a constant whose
# value is only made at start-up (write those as constexpr or const char* tables instead).
#
#   program_state_check.sh LIBRARY...
#
# Fails, naming each object, when a library has one that is not on the list of ways in.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: program_state_check.sh LIBRARY..."; exit 2; }

# The ways in: player::Program()'s player and the editor's current editor.
WAYS_IN='^(player::\(anonymous namespace\)::runningPlayer|editor::\(anonymous namespace\)::current)$'

found=0
for library in "$@"; do
  [ -f "$library" ] || { echo "no library $library"; exit 2; }
  # objdump -t: "ADDRESS FLAGS SECTION SIZE NAME"; objects (O) in writable data sections. The
  # compiler's own (exception tables' references, guard variables of the objects themselves, the
  # address sanitizer's one-definition markers of constant tables) are set aside: the object a
  # guard belongs to is listed by its own name.
  objects=$(objdump -tC "$library" |
    awk '$0 ~ / O / {
           for (i = 1; i <= NF; i++) if ($i == "O") break;
           section = $(i + 1);
           if (section !~ /^\.(bss|data|tbss|tdata)/ || section ~ /^\.data\.rel\.ro/) next;
           name = ""; for (j = i + 3; j <= NF; j++) name = name (j > i + 3 ? " " : "") $j;
           if (name ~ /^\.hidden / || name ~ /^guard variable for / || name ~ /^__odr_asan/) next;
           print name
         }' | sort -u)
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    if ! [[ "$name" =~ $WAYS_IN ]]; then
      echo "$(basename "$library"): $name"
      found=1
    fi
  done <<<"$objects"
done
if [ "$found" -ne 0 ]; then
  echo "program state: the objects above live outside their program's object (see above)"
  exit 1
fi
echo "program state: only the ways in hold state outside the programs' objects"
