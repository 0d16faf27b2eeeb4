#!/bin/sh
# Checks the dynamic symbol table of the engine's shared library: the engine takes its
# memory from Platcore only, so it neither uses nor defines the global operator new or
# operator delete (mangled _Znw, _Zna, _Zdl, _Zda), and it exports no C++ symbol: its
# only exports are the 33 functions of the Mavo_ interface (beside the linker's marks).
# Usage: check_no_global_allocation.sh path/to/libsonarium.so
set -eu
library="$1"
symbols=$(nm -D "$library" | awk '{ print $NF }')
if [ -z "$symbols" ]; then
    echo "no dynamic symbols read from $library"
    exit 1
fi

status=0
allocation=$(printf '%s\n' "$symbols" | grep -E '^_Z(nw|na|dl|da)' || true)
if [ -n "$allocation" ]; then
    echo "global allocation operators referenced:"
    printf '%s\n' "$allocation"
    status=1
fi

exported=$(nm -D --defined-only "$library" | awk '{ print $NF }' | grep -E '^_Z' || true)
if [ -n "$exported" ]; then
    echo "C++ symbols exported:"
    printf '%s\n' "$exported"
    status=1
fi

functions=$(nm -D --defined-only "$library" | awk '$2 == "T" || $2 == "W" || $2 == "i" { print $3 }')
others=$(printf '%s\n' "$functions" | grep -v -E '^Mavo_' || true)
if [ -n "$others" ]; then
    echo "functions exported beside Mavo_:"
    printf '%s\n' "$others"
    status=1
fi
count=$(printf '%s\n' "$functions" | grep -c -E '^Mavo_' || true)
if [ "$count" -ne 33 ]; then
    echo "$count Mavo_ functions exported, not 33"
    status=1
fi
data=$(nm -D --defined-only "$library" | awk '$2 != "T" && $2 != "W" && $2 != "i" { print $3 }' |
    grep -v -E '^(_edata|_end|__bss_start|_init|_fini)$' || true)
if [ -n "$data" ]; then
    echo "data exported:"
    printf '%s\n' "$data"
    status=1
fi

echo "$(printf '%s\n' "$symbols" | wc -l) dynamic symbols checked"
exit $status
