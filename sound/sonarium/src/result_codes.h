// Result codes of the sound engine (0 is success). Other codes are system errors passed
// through, such as memFullErr (-108) when memory runs out.
// The interface's own codes (Mavo_ErrNoSoundTrack, Mavo_ErrQueueFull...) are in its header.
#pragma once

#include <sonarium/mavo.h>

constexpr long kEngineNoMemory = -108;   // memory for a buffer or a table could not be had
constexpr long kEngineBadArgument = -50; // sizes that contradict each other
