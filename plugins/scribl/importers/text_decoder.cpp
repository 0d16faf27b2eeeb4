// The decoder over iconv.
#include "importers/text_decoder.h"

#include <cerrno>

namespace scribl::importers {

namespace {

// Converts pieces of text to UTF-8 with one iconv handle, whose shift state lasts between decode
// calls, while carried_ keeps the bytes of an unfinished character until decode or finish uses
// them.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

TextDecoder::TextDecoder(const char* name) : converter_(iconv_open("UTF-8", name)) {}

TextDecoder::~TextDecoder() {
    if (!invalid()) iconv_close(converter_);
}

void TextDecoder::decode(std::string_view bytes, std::string& out) {
    if (invalid()) return;
    std::string input = carried_;
    input.append(bytes);
    carried_.clear();
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outAt = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter_, &in, &inLeft, &outAt, &outLeft);
        out.append(buffer, size_t(outAt - buffer));
        if (result != size_t(-1)) break;
        // The full buffer is already appended and iconv has moved in forward, so the loop resumes
        // where it stopped.
        if (errno == E2BIG) continue;
        if (errno == EINVAL) { // an incomplete character: wait for the rest
            carried_.assign(in, inLeft);
            break;
        }
        out.append(kReplacement); // EILSEQ: one byte the encoding does not have
        // Stepping over one byte guarantees progress and lets decoding pick up again at the next.
        ++in;
        --inLeft;
    }
}

void TextDecoder::finish(std::string& out) {
    if (invalid()) return;
    if (!carried_.empty()) out.append(kReplacement);
    carried_.clear();
    char buffer[64];
    char* outAt = buffer;
    size_t outLeft = sizeof buffer;
    // A null input makes iconv return to its initial shift state and write any output that needs.
    iconv(converter_, nullptr, nullptr, &outAt, &outLeft);
    out.append(buffer, size_t(outAt - buffer));
}

} // namespace scribl::importers
