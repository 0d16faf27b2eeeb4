// A kernel with its basic classes and one machine (the model fixture), with helpers to
// put strings into the accumulator and read them back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../model/model_fixture.h"
#include "qel/text.h"
#include "text/string_conversions_internal.h"

namespace qel::testing {

class TextFixture : public ModelFixture {
  public:
    // accumulator = a STRING of exactly these bytes.
    void setString(std::string_view bytes) {
        fqFromString(machine, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // The bytes of the STRING in the accumulator.
    std::string accumulatorText() {
        auto bytes = text::accumulatorString(machine);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

// Bytes written as a string literal with escapes, for tables of encoded text.
inline std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

} // namespace qel::testing
