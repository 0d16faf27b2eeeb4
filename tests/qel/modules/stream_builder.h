// Hand-made compiled-module streams for tests: big-endian numbers, names and sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::testing {

// Appends bytes to one growing vector, and every method returns the builder, so a stream is
// written as a chain of calls in stream order. Wider numbers are split down to u1, high byte
// first: s4(0x01020304) appends 1, 2, 3, 4. Tags, counts and slots go in as given.
struct StreamBuilder {
    std::vector<uint8_t> bytes;

    StreamBuilder& u1(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    StreamBuilder& u2(uint32_t v) { return u1(v >> 8).u1(v); }
    StreamBuilder& s4(uint32_t v) { return u2(v >> 16).u2(v); }
    // The size goes into one byte, so text must stay under 256 bytes; longName has room for 65535.
    StreamBuilder& name(const std::string& text) {
        u1(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    StreamBuilder& longName(const std::string& text) {
        u2(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    StreamBuilder& raw(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    StreamBuilder& header(uint32_t slots, uint32_t mainSlot = 0) {
        bytes.insert(bytes.end(), {'Q', '4', '0', '1', 1});
        return u2(slots).u2(mainSlot);
    }
    StreamBuilder& section(uint32_t tag, uint32_t count) { return u1(tag).u2(count); }
    // The common head of a declaration: tag, level, slot, file -1, line -1, name.
    StreamBuilder& declaration(uint32_t tag, int level, uint32_t slot, const std::string& text) {
        // A level of -1 is written as the byte 255.
        return u1(tag).u1(static_cast<uint32_t>(level)).u2(slot).u2(0xFFFF).u2(0xFFFF).name(text);
    }
};

} // namespace qel::testing
