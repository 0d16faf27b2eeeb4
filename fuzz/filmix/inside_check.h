// What the wired-action fuzz targets check of every text a scan reports: it lies inside
// the bytes scanned, and a message text is never empty.
#pragma once

#include "movies/wire_scan.h"

#include <cstdlib>

namespace fuzz_filmix {

class InsideCheck final : public filmix::movies::WireSink {
  public:
    InsideCheck(const unsigned char* data, std::size_t size) : begin_(data), end_(data + size) {}
    void NumberWire(std::int32_t, std::string_view text) override { Check(text); }
    void MessageWire(std::string_view text) override {
        if (text.empty()) std::abort();
        Check(text);
    }

  private:
    void Check(std::string_view text) const {
        const auto* first = reinterpret_cast<const unsigned char*>(text.data());
        if (!text.empty() && (first < begin_ || first + text.size() > end_)) std::abort();
    }
    const unsigned char* begin_;
    const unsigned char* end_;
};

} // namespace fuzz_filmix
