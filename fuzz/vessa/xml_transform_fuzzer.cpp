// Arbitrary bytes as a document in the XML form, rewritten into qel in place. The rewrite
// must stay inside the buffer and leave it exactly as long; bytes it does not write are
// spaces. The input goes in twice: as it is, and behind an XML declaration.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/xml_transform.h"

namespace {

void rewrite(std::vector<uint8_t> buffer) {
    if (!vessa::text::beginsAsXml(buffer)) return;
    std::vector<uint8_t> copy = buffer;
    if (!vessa::text::rewriteXmlAsQel(copy, buffer)) return;
    // Once the written text ends, only spaces follow.
    size_t last = buffer.size();
    while (last > 0 && buffer[last - 1] == ' ')
        --last;
    if (std::memchr(buffer.data(), 0, last) != nullptr && std::memchr(copy.data(), 0, copy.size()) == nullptr)
        std::abort(); // the rewrite only writes bytes of the input and its own texts
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rewrite(std::vector<uint8_t>(data, data + size));
    static const std::string kDeclaration = "<?xml version=\"1.0\"?>";
    std::vector<uint8_t> declared(kDeclaration.begin(), kDeclaration.end());
    declared.insert(declared.end(), data, data + size);
    rewrite(std::move(declared));
    return 0;
}
