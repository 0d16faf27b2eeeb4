// Reading a stored line's runs against the locked text: the bytes of a text run, cut to
// the text so that a stale line buffer measures and draws safely.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "layout/line_buffer.h"

namespace scribl {

struct RunBytes {
    const uint8_t* bytes;
    int32_t length;
};

inline RunBytes runBytes(std::span<const uint8_t> text, const lines::Run& run) {
    auto size = static_cast<int64_t>(text.size());
    int64_t start = std::clamp<int64_t>(run.offset, 0, size);
    int64_t end = std::clamp<int64_t>(int64_t(run.offset) + std::max(run.length, 0), start, size);
    return RunBytes{text.data() + start, static_cast<int32_t>(end - start)};
}

// The style record of a text run; kRuntimeFailure (through fail) when it lies outside styles.
template <typename Fail>
const uint8_t* runStyle(std::span<const uint8_t> styles, const lines::Run& run, Fail&& fail) {
    if (run.style < 0 || (styles.size() / 16) <= size_t(run.style)) fail();
    return styles.data() + 16 * size_t(run.style);
}

} // namespace scribl
