// The URL tools on arbitrary texts: the input is two texts, a base and a URL, split at its
// first NUL (the tools read C strings, so no text holds one). Besides running without a
// fault, the results must keep the tools' promises: splitting then rebuilding gives the
// URL back, nothing answers 1024 bytes or more, escaping and unescaping are inverses, a
// path made a file URL reads back as the path, and comparing is antisymmetric.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "urls/url_parts.h"
#include "urls/url_text.h"

namespace {

using namespace vessa::urls;

void require(bool promise) {
    if (!promise) __builtin_trap();
}

// An answer the tools may give: none, or less than 1024 bytes.
void requireBounded(const std::optional<std::string>& text) {
    require(!text || text->size() < kURLText);
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\0');
    std::string_view base = input.substr(0, cut);
    std::string_view url = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    url = url.substr(0, url.find('\0'));

    URLParts parts;
    if (SplitURL(parts, url)) require(FlatURL(parts) == url);

    requireBounded(MergeURL(base, url));
    requireBounded(RelativizeURL(base, url));
    requireBounded(UnescapeURLFragment(url));
    std::optional<std::string> path = URLToPath(url);
    requireBounded(path);
    require(!path || path->find('\0') == std::string::npos);

    std::optional<std::string> escaped = EscapeURL(url);
    requireBounded(escaped);
    if (escaped) require(UnescapeURLFragment(*escaped) == std::optional<std::string>(std::string(url)));
    std::optional<std::string> fileURL = PathToURL(url);
    requireBounded(fileURL);
    if (fileURL) require(URLToPath(*fileURL) == std::optional<std::string>(std::string(url)));

    require(sign(CompareURL(base, url)) == -sign(CompareURL(url, base)));
    require(RemoveExtension(url).size() <= url.size());
    return 0;
}
