// The forward search of cMW_File (see stream_search.h).
#include "files/stream_search.h"

#include <algorithm>
#include <sys/types.h>

namespace merrow {

namespace {

// The file's bytes at any position, read a block at a time.
class BlockReader {
  public:
    BlockReader(FILE* stream, int64_t lookBack) : stream(stream), lookBack(lookBack) {}

    // The byte at position, or nothing beyond the end of the file (or when it cannot be read).
    std::optional<uint8_t> at(int64_t position) {
        if (position < base || position >= base + length) {
            if (!fill(position)) return std::nullopt;
        }
        return block[static_cast<std::size_t>(position - base)];
    }

  private:
    static constexpr int64_t kBlock = 1 << 16;

    // Reads a block holding position; the window may move back up to the pattern's length
    // from a later position, so the block starts that much before it where it can.
    bool fill(int64_t position) {
        base = position - std::min({position, lookBack, kBlock / 2});
        length = 0;
        if (fseeko(stream, static_cast<off_t>(base), SEEK_SET) != 0) return false;
        length = static_cast<int64_t>(fread(block.data(), 1, block.size(), stream));
        return position < base + length;
    }

    FILE* stream;
    int64_t lookBack;
    std::vector<uint8_t> block = std::vector<uint8_t>(kBlock);
    int64_t base = 0;
    int64_t length = 0;
};

constexpr ByteMap MakeIdentity() {
    ByteMap map{};
    for (int byte = 0; byte < 256; ++byte)
        map[byte] = static_cast<uint8_t>(byte);
    return map;
}

} // namespace

const ByteMap& identityMap() {
    static constexpr ByteMap identity = MakeIdentity();
    return identity;
}

SearchPattern prepareSearch(std::vector<uint8_t> bytes) {
    SearchPattern pattern{std::move(bytes), {}};
    auto n = static_cast<int32_t>(pattern.bytes.size());
    pattern.skip.fill(n);
    for (int32_t i = 0; i + 1 < n; ++i)
        pattern.skip[pattern.bytes[static_cast<std::size_t>(i)]] = n - 1 - i;
    return pattern;
}

SearchOutcome findForward(FILE* stream, const SearchPattern& pattern, const ByteMap& fold) {
    const int64_t m = static_cast<int64_t>(pattern.bytes.size()) - 1;
    const off_t start = ftello(stream);
    if (start < 0) return {std::nullopt, fseeko(stream, 0, SEEK_END) == 0 ? 0 : -1};
    BlockReader file(stream, m + 1);
    int64_t p = start + m; // file position of the byte compared next
    int64_t j = m;         // its index in the pattern
    while (j >= 0) {       // p >= 0 here: it falls below the window only with j
        std::optional<uint8_t> byte = file.at(p);
        if (!byte) break;
        uint8_t c = fold[*byte];
        if (c == pattern.bytes[static_cast<std::size_t>(j)]) {
            --p;
            --j;
            continue;
        }
        int64_t s = pattern.skip[c];
        p += std::max(s, m - j + 1);
        j = m;
    }
    if (j < 0) {
        int positioning = fseeko(stream, static_cast<off_t>(p + m + 2), SEEK_SET) == 0 ? 0 : -1;
        return {p + 1, positioning};
    }
    return {std::nullopt, fseeko(stream, 0, SEEK_END) == 0 ? 0 : -1};
}

} // namespace merrow
