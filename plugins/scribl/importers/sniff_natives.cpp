// SNIFF of the importers: whether bytes begin like an HTML or an RTF document.
#include <cstring>
#include <string_view>

#include "buffers/byte_ranges.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace {

// The signatures: an HTML start tag in small letters, the start of an RTF group.
constexpr std::string_view kHtmlSignature = "<html";
constexpr std::string_view kRtfSignature = "{\\rt";

// SNIFF(bytes, count): true when count bytes at bytes begin with signature; fewer bytes
// than the signature answer false without being read.
void sniff(qel::Machine* machine, std::string_view signature) {
    qel::Value pointer = qel::fqArgument(machine, 1, qel::kTagPointer);
    int32_t count = scribl::integerArgument(machine, 2);
    scribl::ByteRange range = scribl::pointerRange(machine, pointer);
    scribl::requireRange(machine, 0, count, range.length);
    bool matches = static_cast<size_t>(count) >= signature.size() &&
                   std::memcmp(range.bytes, signature.data(), signature.size()) == 0;
    qel::fqAnswer(machine, qel::makeBoolean(matches));
}

} // namespace

QEL_NATIVE(oHTMLParserSniff) {
    sniff(machine, kHtmlSignature);
}

QEL_NATIVE(oRTFParserSniff) {
    sniff(machine, kRtfSignature);
}
