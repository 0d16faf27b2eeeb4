// The engine's channel table: what a Mavo_SoundChannel id names.
//
// An id is (generation << 16) | index, index 1 to kMostChannels - 1 and generation 1 to
// 0x7FFF, so no id is 0 or the inert channel's 0x7FFFFFFF. A freed slot's next channel
// gets the next generation, so an old id never names a new channel. The table is static:
// making a channel allocates nothing beyond the channel itself.
#pragma once

#include <sonarium/mavo.h>

class CSoundHandler;

inline constexpr long kMostChannels = 4096;

namespace channel_table {

// Enters a channel; 0 when the table is full.
Mavo_SoundChannel Enter(CSoundHandler* channel);
// The live channel an id names, or null.
CSoundHandler* Find(Mavo_SoundChannel id);
// Frees the id's slot (the id names nothing from now on).
void Remove(Mavo_SoundChannel id);
// Takes out any live channel; null when none is left (module shut-down).
CSoundHandler* TakeAny();

} // namespace channel_table
