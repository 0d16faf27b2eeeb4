// Symbol visibility of libqel's interface. The library builds with hidden visibility;
// only what carries QEL_API is exported to hosts and plug-ins.
#pragma once

#define QEL_API __attribute__((visibility("default")))
// On the declaration of a global used only inside the library: its code then reaches
// the global directly instead of through the global offset table.
#define QEL_INTERNAL __attribute__((visibility("hidden")))
