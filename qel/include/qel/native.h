// Defining natives: the external methods of a module with natives (a host or a plug-in).
//
//   QEL_NATIVE(cApplicationToolGetTicksTime) { ... machine ... }
//
// defines the native and records its name in the binary's "qel_natives" section. The build
// compares that section with the natives the module stub declares and fails, naming them,
// when a declared native has no definition or a defined one no declaration, so the two can
// never drift apart. A record is a NUL-terminated name; the section holds nothing else.
#pragma once

#include "qel/machine.h"

#define QEL_NATIVE(name)                                                                                     \
    [[gnu::used, gnu::section("qel_natives")]] static const char qelNativeRecord_##name[] = #name;           \
    void name(qel::Machine* machine)
