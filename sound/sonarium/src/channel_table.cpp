// The engine's channel table (see the header).
#include "channel_table.h"

#include <cstdint>

namespace {

// Maps channel ids to live channels through a fixed array of slots. Enter fills the first free
// slot from index 1 on and packs its index and generation into the id; Find unpacks them and
// answers the channel only if the generation matches. Remove and TakeAny clear the pointer but
// keep the generation for the next Enter.
struct Slot {
    CSoundHandler* channel = nullptr;
    std::uint16_t generation = 0; // of the channel in the slot, or of the last one
};

Slot gSlots[kMostChannels];

long IndexOf(Mavo_SoundChannel id) {
    return static_cast<long>(static_cast<std::uint32_t>(id) & 0xFFFF);
}

std::uint16_t GenerationOf(Mavo_SoundChannel id) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) >> 16);
}

} // namespace

namespace channel_table {

Mavo_SoundChannel Enter(CSoundHandler* channel) {
    for (long index = 1; index < kMostChannels; ++index) {
        Slot& slot = gSlots[index];
        if (slot.channel != nullptr) continue;
        // Steps 0 to 1, 1 to 2 and 0x7FFF back to 1, so the id's top bit stays clear and the id is
        // positive.
        slot.generation = static_cast<std::uint16_t>(slot.generation % 0x7FFF + 1);
        slot.channel = channel;
        return static_cast<Mavo_SoundChannel>((std::uint32_t{slot.generation} << 16) | std::uint32_t(index));
    }
    return 0;
}

CSoundHandler* Find(Mavo_SoundChannel id) {
    const long index = IndexOf(id);
    if (id <= 0 || index <= 0 || index >= kMostChannels) return nullptr;
    const Slot& slot = gSlots[index];
    return slot.generation == GenerationOf(id) ? slot.channel : nullptr;
}

void Remove(Mavo_SoundChannel id) {
    if (Find(id) != nullptr) gSlots[IndexOf(id)].channel = nullptr;
}

CSoundHandler* TakeAny() {
    for (Slot& slot : gSlots) {
        if (slot.channel == nullptr) continue;
        CSoundHandler* channel = slot.channel;
        slot.channel = nullptr;
        return channel;
    }
    return nullptr;
}

} // namespace channel_table
