// Text operations on URLs: escaping and unescaping, file URLs and paths, merging a
// reference with a base and the reverse, comparing, and cutting an extension.
//
// Each works on bytes, keeps no state, and answers no value (std::nullopt) where the URL
// tools raise: a URL to split of kURLText bytes or more, an output reaching kURLText
// bytes, or (for URLToPath) a text that is not a file URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vessa::urls {

// Every byte but class 1 as "%XX" ("/" too).
std::optional<std::string> EscapeURL(std::string_view text);
// "file://" and the path, bytes of classes 1 and 2 as they are, the others as "%XX".
std::optional<std::string> PathToURL(std::string_view path);
// Each "%" and the two bytes after it become one byte (letters of either case count as
// hexadecimal digits; other bytes decode silently by the same arithmetic); a "%" with
// fewer than two bytes after it ends the text.
std::optional<std::string> UnescapeURLFragment(std::string_view text);
// The path of a file URL ("file://" in any letter case): escapes decoded, a host kept as
// the path's start. No value for another URL, for "?" or "#" in it, or for an escape that
// decodes to a NUL byte, which would cut the path short.
std::optional<std::string> URLToPath(std::string_view url);
// The absolute URL of reference read against base.
std::optional<std::string> MergeURL(std::string_view base, std::string_view reference);
// url as a reference relative to base, as far as they share scheme, host and path.
std::optional<std::string> RelativizeURL(std::string_view base, std::string_view url);
// Bytewise order of a and b lower-cased: the first difference (a's byte minus b's), or 1,
// -1, 0 when one ends first or both end together.
int CompareURL(std::string_view a, std::string_view b);
// text cut at its last ".", wherever it stands.
std::string RemoveExtension(std::string_view text);

} // namespace vessa::urls
