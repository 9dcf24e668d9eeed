#!/bin/sh
# check-tool.sh TOOL ARGS...: runs the tool; a failing status or any
# warning or error it reports fails the check. Exit 77 (skipped) without
# the tool.
command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed: skipped"; exit 77; }
output=$("$@" 2>&1)
status=$?
echo "$output"
[ $status -eq 0 ] || exit 1
echo "$output" | grep -Eiq 'warning|error|^[WE]: ' && exit 1
exit 0
