// Result codes of the sound engine (0 is success). Other codes are system errors passed
// through, such as memFullErr (-108) when memory runs out.
#pragma once

constexpr long Mavo_ErrNoSoundTrack = -24005; // the header holds no movie, no sound track or no usable format
constexpr long Mavo_ErrQueueFull = -74005;    // a deferred-task ring already holds 400 handlers
constexpr long kEngineNoMemory = -108;        // memory for a buffer or a table could not be had
constexpr long kEngineBadArgument = -50;      // sizes that contradict each other
