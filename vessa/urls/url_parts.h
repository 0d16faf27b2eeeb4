// The URL grammar of the URL tools: a URL split into its nine parts and rebuilt from them,
// and the class table that says which bytes pass unescaped.
//
// URLParts keeps its own copy of the URL in `text` and cuts it in place: each separator
// found is overwritten by a NUL, and each part points at its first byte in `text`. So a
// part is a C string that is either absent (null) or present, possibly empty, and FlatURL
// treats the two differently: a present empty query still writes its "?". A setter may
// point a part at text of its own, which must outlive the record's use.
//
// Letters (for a scheme) and lower-casing are ASCII on unsigned bytes: a byte of 0x80 or
// above is never a letter and lower-cases to itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vessa::urls {

// Bytes of the text buffer: a URL holds at most kURLText - 1 bytes.
inline constexpr std::size_t kURLText = 1024;

struct URLParts {
    const char* scheme = nullptr;       // the letters before the first ":"
    const char* user = nullptr;         // user information before its ":"
    const char* password = nullptr;     // user information after its ":"
    const char* host = nullptr;         // the authority's host
    const char* port = nullptr;         // after the host's ":"
    const char* path = nullptr;         // an absolute path, without its leading "/"
    const char* relativePath = nullptr; // a path not starting with "/", only without authority
    const char* query = nullptr;        // after "?"
    const char* fragment = nullptr;     // after "#"
    char text[kURLText] = {};           // the URL, cut by NULs at the separators

    URLParts() = default;
    URLParts(const URLParts&) = delete; // the parts point into this record's own text
    URLParts& operator=(const URLParts&) = delete;
};

// The byte classes of the escaping operations, for bytes 0x00 to 0x7F (every byte from
// 0x80 up is class 0): 1 written as it is (ASCII letters, digits and ! ' ( ) * - . _),
// 2 the path separator "/", 0 written as "%" and two upper-case hexadecimal digits.
extern const unsigned char gEscape[128];
// The hexadecimal digits of an escape.
extern const char gHexa[];

// The class of a byte in gEscape.
inline unsigned char EscapeClass(unsigned char byte) {
    return byte < 0x80 ? gEscape[byte] : 0;
}

// ASCII letter test and lower-casing on unsigned bytes.
inline bool IsLetter(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}
inline unsigned char LowerCase(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Fills the parts of a record whose text holds the URL, cutting the text in place.
void SplitURL(URLParts& parts);
// Copies url (up to its first NUL) into the record and splits it; false, with the record
// untouched, when it holds kURLText bytes or more.
bool SplitURL(URLParts& parts, std::string_view url);
// The URL the parts describe. The result is not bounded: callers check its length.
std::string FlatURL(const URLParts& parts);

} // namespace vessa::urls
