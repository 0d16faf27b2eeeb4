// Symbol visibility of libqel's interface. The library builds with hidden visibility;
// only what carries QEL_API is exported to hosts and plug-ins.
#pragma once

#define QEL_API __attribute__((visibility("default")))
