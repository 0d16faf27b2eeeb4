// The system clipboard behind the 'TEXT' flavour while SDL's video subsystem runs, and the
// conversion between the system script's bytes and the UTF-8 the system clipboard holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolbox::scrap {

// True while the SDL video subsystem is initialised (the sdl display backend).
bool SystemClipboardLive();
// Publishes text (UTF-8) on the system clipboard; false when SDL refuses it.
bool PublishSystemText(const std::string& utf8);
// The system clipboard's text (UTF-8); nothing when it holds none.
std::optional<std::string> SystemText();

// Bytes in the encoding of script (a Script Manager code) to UTF-8; bytes the encoding
// cannot decode become U+FFFD. Scripts without a converter read as Mac Roman.
std::string ScriptBytesToUtf8(std::string_view bytes, int script);
// UTF-8 to the encoding of script; each character the encoding cannot express, and each
// byte of malformed UTF-8, becomes '?'.
std::string Utf8ToScriptBytes(std::string_view utf8, int script);

} // namespace toolbox::scrap
