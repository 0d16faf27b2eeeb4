#!/bin/sh
# Checks the dynamic symbol table of the Platcore shared library: the OS_ interface is
# exported, nothing else is defined (the library must not export or replace the
# process's global operator new and operator delete).
# Usage: check_exports.sh path/to/libplatcore.so
set -eu
library="$1"
symbols=$(nm -D --defined-only "$library" | awk '{ print $NF }')

status=0
for required in OS_Block_AllocateClear OS_Block_Free OS_Kernel_Initialize OS_Timer_SetRate \
                OS_Time_Compare OS_Array_InsertInOrder OS_Queue_Enqueue OS_Handle_Resize \
                OS_FixedHeap_Allocate OS_CallBackQueue_Dequeue OS_Debug_ReportError; do
    if ! printf '%s\n' "$symbols" | grep -qx "$required"; then
        echo "missing export: $required"
        status=1
    fi
done

allocation=$(printf '%s\n' "$symbols" | grep -E '^_Z(nw|na|dl|da)' || true)
if [ -n "$allocation" ]; then
    echo "global allocation operators exported:"
    printf '%s\n' "$allocation"
    status=1
fi

others=$(printf '%s\n' "$symbols" | grep -v '^OS_' || true)
if [ -n "$others" ]; then
    echo "exports outside the OS_ interface:"
    printf '%s\n' "$others"
    status=1
fi

count=$(printf '%s\n' "$symbols" | grep -c '^OS_')
echo "$count OS_ functions exported"
exit $status
