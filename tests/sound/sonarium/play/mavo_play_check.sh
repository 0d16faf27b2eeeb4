#!/bin/sh
# Runs mavo_play on a sine made by sox, as a file and as a byte range inside a bigger
# file, onto SDL's disk driver; checks the events, the states seen and the sound's size.
# Usage: mavo_play_check.sh path/to/mavo_play
set -eu
play="$1"
work=$(mktemp -d /tmp/ostrel-mavo-play-XXXXXX)
trap 'rm -rf "$work"' EXIT
sox -D -n -r 44100 -c 2 -b 16 "$work/sine.wav" synth 2 sine 1000 vol 0.5
export SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=4

check() { # name, then mavo_play's arguments
    name="$1"
    shift
    export SDL_DISKAUDIOFILE="$work/$name.raw"
    "$play" "$@" > "$work/$name.log"
    for event in streamOpen streamReady begun streamDone finished; do
        grep -q "^$event" "$work/$name.log" || { echo "$name: no $event"; cat "$work/$name.log"; exit 1; }
    done
    grep -q 'status="Reading Finished"' "$work/$name.log" || { echo "$name: never Reading Finished"; exit 1; }
    # 2 s of 44100 Hz stereo 16-bit: 352800 bytes of sound, padded by silence at most.
    size=$(wc -c < "$work/$name.raw")
    [ "$size" -ge 352800 ] || { echo "$name: only $size bytes played"; exit 1; }
}

check file "$work/sine.wav"
head -c 777 /dev/urandom > "$work/archive.bin"
cat "$work/sine.wav" >> "$work/archive.bin"
head -c 999 /dev/urandom >> "$work/archive.bin"
check range --range 777 "$(wc -c < "$work/sine.wav")" "$work/archive.bin"
if "$play" "$work/missing.wav" > "$work/missing.log"; then
    echo "a missing file played"
    exit 1
fi
grep -q "^error -43 $work/missing.wav" "$work/missing.log" || { echo "missing: no error line"; exit 1; }
echo "mavo_play: file, range and missing file checked"
