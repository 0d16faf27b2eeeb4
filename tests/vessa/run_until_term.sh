#!/usr/bin/env bash
# Runs a program that waits for its user until SIGTERM: once it catches SIGTERM (its
# handler is installed) and is still running, it gets SIGTERM, and its exit status is this
# script's. A program that ends before then fails the check with its own status.
#   run_until_term.sh PROGRAM [ARGUMENT...]
set -u
"$@" &
pid=$!
for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; status=$?
        echo "run_until_term: $1 ended by itself with $status before SIGTERM" >&2
        exit $((status == 0 ? 1 : status))
    fi
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    if [[ -n "$caught" ]] && (( (16#$caught >> 14) & 1 )); then
        break
    fi
    sleep 0.1
done
# Let it reach its event loop, then ask it to quit as the system would.
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; status=$?
    echo "run_until_term: $1 ended by itself with $status before SIGTERM" >&2
    exit $((status == 0 ? 1 : status))
fi
kill -TERM "$pid"
wait "$pid"
