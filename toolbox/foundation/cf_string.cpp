// CoreFoundation strings: UTF-8 text made from C strings and copied back out.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "foundation/cf_object.h"

using namespace toolbox::foundation;

namespace {

// The length of the UTF-8 sequence starting at text[at] (1 to 4), or 0 when it is not a
// well-formed, shortest-form sequence of a code point (surrogates excluded).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t point = 0;
    // Leads 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5
    // upwards would pass 10FFFF. The mask keeps the lead's payload bits.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, point = lead & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 82 and ends as 20AC
        // (hex).
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. E0 80 80 decodes to
    // 0, below 800 hex, so it is refused as overlong.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

bool IsUTF8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool IsASCII(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

// The text ends at its first zero byte. Bytes that do not fit the named encoding, or any encoding
// other than these two, give null, which is how every string made here holds valid UTF-8.
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (text == nullptr) return nullptr;
    const std::string_view bytes(text);
    const bool valid = encoding == kCFStringEncodingUTF8    ? IsUTF8(bytes)
                       : encoding == kCFStringEncodingASCII ? IsASCII(bytes)
                                                            : false;
    if (!valid) return nullptr;
    return MakeObject<CFStringObject>(std::string(bytes));
}

CFIndex CFStringGetLength(CFStringRef string) {
    const auto* object = As<CFStringObject>(string);
    if (object == nullptr) return 0;
    CFIndex units = 0;
    for (std::size_t at = 0; at < object->utf8.size();) {
        const std::size_t length = SequenceLength(object->utf8, at);
        assert(length != 0 && "strings hold valid UTF-8");
        // Length is in UTF-16 units, not bytes: a four-byte sequence lies above FFFF and takes a
        // surrogate pair. One-, three- and four-byte characters together are 8 bytes but 4 units.
        units += length == 4 ? 2 : 1;
        at += length;
    }
    return units;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding) {
    if (buffer == nullptr || size <= 0) return false;
    // Set first, so each later failure leaves an empty C string rather than old contents.
    buffer[0] = 0;
    const auto* object = As<CFStringObject>(string);
    if (object == nullptr) return false;
    const std::string& text = object->utf8;
    if (encoding != kCFStringEncodingUTF8 && !(encoding == kCFStringEncodingASCII && IsASCII(text)))
        return false;
    // The terminator must fit too: five bytes of text need a size of 6. Text that does not fit is
    // refused whole, never shortened.
    if (text.size() + 1 > static_cast<std::size_t>(size)) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Equal texts give the same pointer each time, from any thread, since lookup and insertion share
// one lock. The map owns the strings, and callers need not release them.
CFStringRef toolbox::foundation::ConstantString(const char* text) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<CFStringObject>, std::less<>> constants;
    std::lock_guard lock(mutex);
    auto found = constants.find(std::string_view(text));
    if (found == constants.end()) {
        assert(IsUTF8(text) && "constant strings are UTF-8");
        auto made = std::make_unique<CFStringObject>(text);
        // Marked before the pointer is handed out, so a CFRelease by a caller cannot delete an
        // object the map owns.
        made->immortal = true;
        found = constants.emplace(text, std::move(made)).first;
    }
    return found->second.get();
}
