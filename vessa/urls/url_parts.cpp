// Splitting a URL into its parts and rebuilding it.
#include "urls/url_parts.h"

#include <cstring>

namespace vessa::urls {

// 0x21 and 0x27-0x2A, 0x2D-0x2E, 0x30-0x39, 0x41-0x5A, 0x5F, 0x61-0x7A pass; 0x2F is the
// separator; the rest (controls, blank, the other marks, DEL) are escaped.
const unsigned char gEscape[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x10
    0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 2, // 0x20  ! ' ( ) * - . /
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, // 0x30  digits
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x40  A-O
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, // 0x50  P-Z _
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x60  a-o
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, // 0x70  p-z
};

const char gHexa[] = "0123456789ABCDEF";

namespace {

// Cuts text at the first `separator` byte; answers the text after it, or null.
char* CutAt(char* text, char separator) {
    char* found = std::strchr(text, separator);
    if (found == nullptr) return nullptr;
    *found = '\0';
    return found + 1;
}

} // namespace

// The steps run in a fixed order over one buffer: scheme, path, query, fragment, and the
// authority last, because the path search may cut the authority's end first.
void SplitURL(URLParts& parts) {
    char* text = parts.text;
    parts.scheme = parts.user = parts.password = parts.host = parts.port = nullptr;
    parts.path = parts.relativePath = parts.query = parts.fragment = nullptr;

    char* position = text;
    char* run = text;
    while (IsLetter(static_cast<unsigned char>(*run)))
        ++run;
    if (*run == ':') {
        *run = '\0';
        parts.scheme = text;
        position = run + 1;
    }

    char* authority = nullptr;
    if (position[0] == '/' && position[1] == '/') {
        authority = position + 2;
        if (char* path = CutAt(authority, '/')) {
            parts.path = path;
            position = path;
        } else {
            position = authority;
        }
    } else if (position[0] == '/') {
        parts.path = position + 1;
        position += 1;
    } else {
        parts.relativePath = position;
    }

    if (char* query = CutAt(position, '?')) {
        parts.query = query;
        position = query;
    }
    if (char* fragment = CutAt(position, '#')) parts.fragment = fragment;

    if (authority != nullptr) {
        char* hostPart = authority;
        if (char* afterAt = CutAt(authority, '@')) {
            parts.user = authority;
            parts.password = CutAt(authority, ':');
            hostPart = afterAt;
        }
        parts.host = hostPart;
        parts.port = CutAt(hostPart, ':');
    }
}

bool SplitURL(URLParts& parts, std::string_view url) {
    url = url.substr(0, url.find('\0'));
    if (url.size() >= kURLText) return false;
    if (!url.empty()) std::memcpy(parts.text, url.data(), url.size()); // an empty view may have no data
    parts.text[url.size()] = '\0';
    SplitURL(parts);
    return true;
}

std::string FlatURL(const URLParts& parts) {
    std::string url;
    if (parts.scheme) (url += parts.scheme) += ':';
    if (parts.host) {
        url += "//";
        if (parts.user) {
            url += parts.user;
            if (parts.password) (url += ':') += parts.password;
            url += '@';
        }
        url += parts.host;
        if (parts.port) (url += ':') += parts.port;
    }
    if (parts.relativePath)
        url += parts.relativePath;
    else if (parts.path)
        (url += '/') += parts.path;
    if (parts.query) (url += '?') += parts.query;
    if (parts.fragment) (url += '#') += parts.fragment;
    return url;
}

} // namespace vessa::urls
