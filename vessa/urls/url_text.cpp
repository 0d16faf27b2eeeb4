// Text operations on URLs, over the grammar of url_parts.h.
#include "urls/url_text.h"

#include <cstring>
#include <memory>

#include "urls/url_parts.h"

namespace vessa::urls {

namespace {

// The output when it fits the kURLText-byte buffer of the tools, with room for the NUL.
std::optional<std::string> Bounded(std::string text) {
    if (text.size() >= kURLText) return std::nullopt;
    return text;
}

// Appends "%XX" for byte.
void AppendEscape(std::string& output, unsigned char byte) {
    output += '%';
    output += gHexa[byte >> 4];
    output += gHexa[byte & 0x0F];
}

// Escapes every byte whose class is not kept.
std::string Escaped(std::string_view text, unsigned char highestKeptClass) {
    std::string output;
    for (char character : text) {
        auto byte = static_cast<unsigned char>(character);
        unsigned char escapeClass = EscapeClass(byte);
        if (escapeClass != 0 && escapeClass <= highestKeptClass)
            output += character;
        else
            AppendEscape(output, byte);
        if (output.size() >= kURLText) break; // failed already
    }
    return output;
}

// The value of an escape's two digits. Digits and letters of either case count as
// hexadecimal; any other byte decodes by the same arithmetic, unchecked.
unsigned char DecodeEscape(unsigned char high, unsigned char low) {
    unsigned int first = high >= '0' && high <= '9' ? high - '0' : (high - 7u) & 0x0Fu;
    unsigned int second = low >= '0' && low <= '9'   ? low - '0'
                          : low >= 'a' && low <= 'f' ? low - 'a' + 10u
                                                     : low - 0x37u;
    return static_cast<unsigned char>((first * 16 + second) & 0xFF);
}

// Decodes text: each "%" escape as DecodeEscape says; `refuse` bytes end
// the decoding with no value, and so does an escape decoding to NUL when refuseNul.
std::optional<std::string> Decoded(std::string_view text, std::string_view refuse, bool refuseNul) {
    std::string output;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char character = text[index];
        if (character == '%') {
            if (index + 2 >= text.size()) break; // "%" or "%X" at the end writes nothing
            unsigned char byte = DecodeEscape(static_cast<unsigned char>(text[index + 1]),
                                              static_cast<unsigned char>(text[index + 2]));
            if (byte == 0 && refuseNul) return std::nullopt;
            output += static_cast<char>(byte);
            index += 2;
        } else if (refuse.find(character) != std::string_view::npos) {
            return std::nullopt;
        } else {
            output += character;
        }
        if (output.size() >= kURLText) return std::nullopt;
    }
    return output;
}

// Text up to its first NUL, as the tools see a C string.
std::string_view CString(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Removes the last "/" of path and everything after it; false when it holds none.
bool DropLastSegment(std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    path.erase(slash);
    return true;
}

} // namespace

std::optional<std::string> EscapeURL(std::string_view text) {
    return Bounded(Escaped(CString(text), 1));
}

std::optional<std::string> PathToURL(std::string_view path) {
    return Bounded("file://" + Escaped(CString(path), 2));
}

std::optional<std::string> UnescapeURLFragment(std::string_view text) {
    return Decoded(CString(text), {}, false);
}

std::optional<std::string> URLToPath(std::string_view url) {
    url = CString(url);
    static constexpr std::string_view kPrefix = "file://";
    if (url.size() < kPrefix.size()) return std::nullopt;
    for (std::size_t index = 0; index < kPrefix.size(); ++index)
        if (LowerCase(static_cast<unsigned char>(url[index])) != kPrefix[index]) return std::nullopt;
    // A NUL (even "%00") would end the path early: the file opened would not be the one
    // the URL names.
    return Decoded(url.substr(kPrefix.size()), "?#", true);
}

// The reference's own scheme or host wins; otherwise it takes the base's authority and,
// when relative, the base's folder with its leading dot segments resolved.
std::optional<std::string> MergeURL(std::string_view base, std::string_view reference) {
    auto baseParts = std::make_unique<URLParts>();
    auto parts = std::make_unique<URLParts>();
    if (!SplitURL(*baseParts, base) || !SplitURL(*parts, reference)) return std::nullopt;
    if (parts->scheme) return Bounded(FlatURL(*parts));
    parts->scheme = baseParts->scheme;
    if (parts->host) return Bounded(FlatURL(*parts));
    parts->user = baseParts->user;
    parts->password = baseParts->password;
    parts->host = baseParts->host;
    parts->port = baseParts->port;
    if (!parts->relativePath) return Bounded(FlatURL(*parts));

    std::string working = "/";
    if (baseParts->path) working += baseParts->path;
    DropLastSegment(working); // the base's last segment goes
    std::string_view relative = parts->relativePath;
    while (true) {
        if (relative.starts_with("./")) {
            relative.remove_prefix(2);
        } else if (relative == ".") {
            relative = {};
        } else if (relative.starts_with("../") || relative == "..") {
            if (!DropLastSegment(working)) break; // nothing left to climb: "../" stays
            relative.remove_prefix(relative.size() == 2 ? 2 : 3);
        } else {
            break;
        }
    }
    std::string merged = working + "/" + std::string(relative);
    parts->relativePath = merged.c_str();
    return Bounded(FlatURL(*parts));
}

// Shared scheme, host and leading path segments are dropped; every segment left in the
// base's path becomes one "../".
std::optional<std::string> RelativizeURL(std::string_view base, std::string_view url) {
    auto baseParts = std::make_unique<URLParts>();
    auto parts = std::make_unique<URLParts>();
    if (!SplitURL(*baseParts, base) || !SplitURL(*parts, url)) return std::nullopt;
    if (!baseParts->scheme || !baseParts->host || !baseParts->path || !parts->scheme ||
        std::strcmp(baseParts->scheme, parts->scheme) != 0)
        return Bounded(FlatURL(*parts));
    parts->scheme = nullptr;
    if (!parts->host || std::strcmp(parts->host, baseParts->host) != 0) return Bounded(FlatURL(*parts));
    parts->host = parts->user = parts->password = parts->port = nullptr;
    if (!parts->path) return Bounded(FlatURL(*parts));

    std::string_view basePath = baseParts->path, path = parts->path;
    while (true) {
        std::size_t baseSlash = basePath.find('/'), slash = path.find('/');
        if (baseSlash == std::string_view::npos || slash == std::string_view::npos ||
            basePath.substr(0, baseSlash) != path.substr(0, slash))
            break;
        basePath.remove_prefix(baseSlash + 1);
        path.remove_prefix(slash + 1);
    }
    std::string relative;
    for (char character : basePath)
        if (character == '/') relative += "../";
    relative += path;
    parts->path = nullptr;
    parts->relativePath = relative.c_str();
    return Bounded(FlatURL(*parts));
}

int CompareURL(std::string_view a, std::string_view b) {
    a = CString(a);
    b = CString(b);
    for (std::size_t index = 0; index < a.size() && index < b.size(); ++index) {
        int difference =
            LowerCase(static_cast<unsigned char>(a[index])) - LowerCase(static_cast<unsigned char>(b[index]));
        if (difference != 0) return difference;
    }
    if (a.size() > b.size()) return 1;
    if (a.size() < b.size()) return -1;
    return 0;
}

std::string RemoveExtension(std::string_view text) {
    text = CString(text);
    return std::string(text.substr(0, text.rfind('.')));
}

} // namespace vessa::urls
