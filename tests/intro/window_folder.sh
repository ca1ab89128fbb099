#!/bin/sh
# The window program's folder, as a person starts it from elsewhere:
# `zelpix FOLDER` reads ZELPIX.EXE in FOLDER (drive C:), a folder without
# it is refused with a message and exit status 2, and so is the working
# folder when none is given and it lacks the file.
#   window_folder.sh ZELPIX RELEASE_FOLDER
set -u
zelpix=$1 release=$2
fail() { echo "FAIL: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out=$(cd / && timeout -s TERM 2 "$zelpix" "$release" 2>&1)
echo "$out" | grep -q "Sound Blaster found at Address 220h, IRQ 7." || fail "no card message: $out"
echo "$out" | grep -q "corrupted" && fail "ZELPIX.EXE not found in the folder: $out"
out=$(cd / && "$zelpix" 2>&1)
status=$?
[ $status = 2 ] || fail "no ZELPIX.EXE in the working folder: exit status $status"
echo "$out" | grep -qF "zelpix: no ZELPIX.EXE in 'the working folder'" || fail "message: $out"
out=$("$zelpix" /proc/self 2>&1)
[ $? = 2 ] || fail "a folder without ZELPIX.EXE: $out"
echo "window folder passed"
