// Shared steps of the conversions between qel values and a native's text: finding the
// accumulator's STRING, and scratch space for text on its way into qel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "qel/machine.h"

namespace qel::text {

// The UTF-8 bytes (without the NUL) of the accumulator, which must be an instance of
// exactly the kernel's STRING class; raises kRuntimeFailure otherwise.
std::span<const uint8_t> accumulatorString(Machine* machine);

// Scratch bytes for a conversion into qel. The free low end of the machine's value stack
// (from stackLimit up) holds nothing and nothing pushes that far while a STRING is made,
// so text that fits goes there; larger text goes to a system buffer, whose failure
// raises kRuntimeFailure.
class ConversionScratch {
  public:
    ConversionScratch(Machine* machine, size_t bytes);
    std::span<uint8_t> bytes() const { return {data, size}; }

  private:
    struct Release {
        void operator()(uint8_t* buffer) const { std::free(buffer); }
    };
    std::unique_ptr<uint8_t, Release> owned; // the system buffer, when one was needed
    uint8_t* data;                           // start of the scratch bytes
    size_t size;                             // bytes of scratch
};

} // namespace qel::text
